// The <DECLARATIONS> section: lines copied into the DTD as they stand, so that a notation, an
// entity of a declared type or a short-reference map is declared before a model or an attribute
// default uses it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "dtd/line_writer.h"
#include "modular.h"
#include "sections.h"
#include "skelmar.h"

namespace {

std::vector<declaration_line> declaration_lines;

}  // namespace

void load_declaration() { declaration_lines.push_back(declaration_line{in_buff, line_source}); }

void write_declarations() {
  if (declaration_lines.empty()) return;
  put_text(fd_out, "\n                <!-- DECLARATIONS -->\n");
  marked_sections sections;
  for (const declaration_line& line : declaration_lines) {
    write_comments_before(line.source, sections, fd_out);
    enter_switches(sections, switches_at(line.source), fd_out);
    mark_stream(fd_out, line.source);
    put_text(fd_out, line.text + "\n");
  }
  leave_switches(sections, fd_out);
}

void reset_declarations() { declaration_lines.clear(); }

const std::vector<declaration_line>& read_declaration_lines() { return declaration_lines; }

std::vector<std::string> declared_general_entities() {
  std::vector<std::string> names;
  for (const declaration_line& line : declaration_lines) {
    const std::string& text = line.text;
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos || text.compare(at, 8, "<!ENTITY") != 0) continue;
    at = text.find_first_not_of(' ', at + 8);
    if (at == std::string::npos || at == 0 || text[at - 1] != ' ' || text[at] == '%') continue;
    const std::size_t end = std::min(text.find_first_of(" >", at), text.size());
    names.push_back(text.substr(at, end - at));
  }
  return names;
}
