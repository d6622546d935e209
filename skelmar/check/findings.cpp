// The findings of a check, printed in the form compilers use, so that editors can jump to them.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "check/check.h"
#include "sections.h"

namespace {

const char* level_word(finding_level level) { return level == finding_error ? "error" : "warning"; }

bool comes_before(const finding& a, const finding& b) {
  if (a.line != b.line) return a.line < b.line;
  return a.column < b.column;
}

}  // namespace

void print_findings(std::FILE* stream, const std::string& file, std::vector<finding> findings) {
  std::stable_sort(findings.begin(), findings.end(), comes_before);
  std::string out;
  for (const finding& each : findings)
    out += format_finding(file, each.line, each.column, level_word(each.level), each.text);
  std::fwrite(out.data(), 1, out.size(), stream);
}

bool has_error(const std::vector<finding>& findings) {
  for (const finding& each : findings)
    if (each.level == finding_error) return true;
  return false;
}
