// The <DECLARATIONS> section: lines copied into the DTD as they stand, so that a notation, an
// entity of a declared type or a short-reference map is declared before a model or an attribute
// default uses it. Lines under a switch are the entity part's (dtd/parameter_entities.cpp): there
// they keep their place among the entity declarations, which a text that a switch leaves out
// needs when a later declaration gives the same entity its default.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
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
  bool banner = false;
  marked_sections sections;  // a comment above a line may stand under switches of its own
  for (const declaration_line& line : declaration_lines) {
    if (is_switched_declaration(line)) continue;
    if (!banner) put_text(fd_out, "\n                <!-- DECLARATIONS -->\n");
    banner = true;
    write_comments_before(line.source, sections, fd_out);
    enter_switches(sections, no_switches, fd_out);
    write_declaration_line(line, fd_out);
  }
  leave_switches(sections, fd_out);
}

bool is_switched_declaration(const declaration_line& line) { return switches_at(line.source) != no_switches; }

void write_declaration_line(const declaration_line& line, std::FILE* stream) {
  mark_stream(stream, line.source);
  put_text(stream, line.text + "\n");
}

void reset_declarations() { declaration_lines.clear(); }

const std::vector<declaration_line>& read_declaration_lines() { return declaration_lines; }

void drop_declared_in(std::string_view text, std::vector<std::string>& names) {
  const std::vector<std::string> own = declared_parameter_entities(text);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [&](const std::string& name) {
                               return std::find(own.begin(), own.end(), name) != own.end();
                             }),
              names.end());
}

std::vector<std::string> declared_parameter_entities(std::string_view text) {
  std::vector<std::string> names;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  for (std::size_t at = text.find("<!ENTITY"); at != std::string_view::npos;
       at = text.find("<!ENTITY", at + 1)) {
    std::size_t from = at + 8;
    if (from >= text.size() || !blank(text[from])) continue;
    while (from < text.size() && blank(text[from])) ++from;
    if (from + 1 >= text.size() || text[from] != '%' || !blank(text[from + 1])) continue;
    ++from;
    while (from < text.size() && blank(text[from])) ++from;
    std::size_t end = from;
    while (end < text.size() && !blank(text[end]) && text[end] != '"' && text[end] != '\'' &&
           text[end] != '>')
      ++end;
    if (end > from) names.emplace_back(text.substr(from, end - from));
  }
  return names;
}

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
