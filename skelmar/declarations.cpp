// The <DECLARATIONS> section: lines copied into the DTD as they stand, so that a notation, an
// entity of a declared type or a short-reference map is declared before a model or an attribute
// default uses it.
#include <cstdio>
#include <string>
#include <vector>

#include "sections.h"
#include "skelmar.h"

namespace {

std::vector<std::string> declaration_lines;

}  // namespace

void load_declaration() { declaration_lines.push_back(in_buff); }

void write_declarations() {
  if (declaration_lines.empty()) return;
  put_text(fd_out, "\n                <!-- DECLARATIONS -->\n");
  for (const std::string& line : declaration_lines) put_text(fd_out, line + "\n");
}

void reset_declarations() { declaration_lines.clear(); }
