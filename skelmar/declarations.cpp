// The <DECLARATIONS> section: lines copied into the DTD as they stand, so that a notation, an
// entity of a declared type or a short-reference map is declared before a model or an attribute
// default uses it.
#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "dtd/line_writer.h"
#include "sections.h"
#include "skelmar.h"

namespace {

std::vector<declaration_line> declaration_lines;

}  // namespace

void load_declaration() { declaration_lines.push_back(declaration_line{in_buff, line_source}); }

void write_declarations() {
  if (declaration_lines.empty()) return;
  put_text(fd_out, "\n                <!-- DECLARATIONS -->\n");
  for (const declaration_line& line : declaration_lines) {
    mark_stream(fd_out, line.source);
    put_text(fd_out, line.text + "\n");
  }
}

void reset_declarations() { declaration_lines.clear(); }

const std::vector<declaration_line>& read_declaration_lines() { return declaration_lines; }
