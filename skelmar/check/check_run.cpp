// --check: the description is loaded as a run loads it, with every diagnostic of the run taken
// as a finding at the description line, and column, that it is about; then the warnings about
// the description itself, and the findings of the checker of the chosen output. Nothing is
// written but the findings, in line order.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "diagnostics.h"
#include "functions.h"
#include "places.h"
#include "skelmar.h"

namespace {

std::vector<finding> findings;

void reset_check() { findings.clear(); }

}  // namespace

int run_check(output_checker check_output) {
  reset_check();
  take_diagnostics_as_findings(&findings);
  bool whole = true;
  try {
    open_input();
    load_whole_description();
  } catch (const run_end&) {  // its finding is made
    whole = false;
  }
  add_pending_findings();
  if (whole) add_description_warnings(findings);
  if (whole) add_lost_line_findings(findings);
  if (whole && check_output) check_output(findings);
  take_diagnostics_as_findings(nullptr);
  print_findings(stderr, file_in, findings);
  const int status = has_error(findings) ? 1 : 0;
  reset_check();
  return status;
}
