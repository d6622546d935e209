// Warnings about a description that a run accepts and an SGML parser may accept too, but that
// are probably not what was meant: the shape of its lines, its markers and its options.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "functions.h"
#include "modular.h"
#include "sections.h"
#include "skelmar.h"

namespace {

const std::string_view markers[] = {"<ELEMENTS>", "<ATTRIBUTES>", "<ENTITIES>", "<MINIMIZATION>",
                                    "<DECLARATIONS>", "<GROUPS>"};

bool is_marker(std::string_view text) {
  for (std::string_view marker : markers)
    if (text.substr(0, marker.size()) == marker) return true;
  return is_switch_line(text);
}

// A line of <DECLARATIONS>, where a "<" begins text, not a marker.
bool is_declaration_text(std::size_t line_start) {
  for (const declaration_line& line : read_declaration_lines())
    if (line.source == line_start) return true;
  return false;
}

void warn(std::vector<finding>& out, std::size_t source, const std::string& text) {
  add_finding(out, finding_warning, source, text);
}

// The element section's lines (and those of <GROUPS>): odd indentation, an indented marker or
// comment. The records come in line order: line walks the line table on to each record's line.
void warn_element_line(std::vector<finding>& out, const element_node* element, std::size_t& line,
                       std::string_view bytes, const std::vector<std::size_t>& starts) {
  if (line >= starts.size() || starts[line] > element->source) line = 0;
  while (line + 1 < starts.size() && starts[line + 1] <= element->source) ++line;
  const std::size_t blanks = element->source - starts[line];
  std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : bytes.size();
  if (end > element->source && bytes[end - 1] == '\r') --end;
  const std::string_view text = bytes.substr(element->source, end > element->source ? end - element->source : 0);
  if (blanks % 2 == 1)
    warn(out, element->source,
         "indented by " + std::to_string(blanks) + (blanks == 1 ? " blank" : " blanks") + ", an odd number: the line counts as level " +
             std::to_string(element->level) + " (two blanks make one level)");
  if (blanks > 0 && !text.empty() && text[0] == '<' && is_marker(text))
    warn(out, element->source, "a section marker must start in the first column; indented, this line is an element");
  if (!text.empty() && text[0] == ';')
    warn(out, element->source, "a comment must start in the first column; indented, this line is an element named ';'");
}

void warn_element_lines(std::vector<finding>& out) {
  const std::string_view bytes = description_bytes();
  const std::vector<std::size_t>& starts = description_line_starts();
  std::size_t line = 0;
  for (const element_node* element = element0; element; element = element->next)
    if (!is_one_line_member(element)) warn_element_line(out, element, line, bytes, starts);
  line = 0;
  for (const element_node* element = group0; element; element = element->next)
    if (!is_one_line_member(element)) warn_element_line(out, element, line, bytes, starts);
}

// Marker lines that are none of the markers, and entity texts that ran over a marker line.
void warn_markers(std::vector<finding>& out) {
  const std::string_view text = description_bytes();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line[0] == '<' && !is_marker(line) && line.substr(0, 2) != "<!" && !is_declaration_text(at))
      warn(out, at, "'" + std::string(line.substr(0, line.find(' '))) +
                        "' is not a section marker: the lines after it go to the entity section");
    at = end + 1;
  }
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    // A text that is never closed is an error of the DTD, told where the text opens.
    if (type_output == type_dtd && !entity_text_closed(entity->text)) continue;
    for (std::string_view marker : markers) {
      if (entity->text.find(marker) == std::string::npos) continue;
      warn(out, entity->text_source, "the text of entity '" + entity->name + "' runs over the marker line " +
                                         std::string(marker) + ": its closing quote is missing or misplaced");
      break;
    }
  }
}

void warn_options(std::vector<finding>& out) {
  const std::size_t first = element0 ? element0->source : 0;
  if (default_separator.empty())
    warn(out, first, "the connector set with -S is empty: the names of children without marks run together "
                     "(the shell took the quotes of -S'|'? write \"-S'|'\")");
  if (short_ref && !lookup_element("p"))
    warn(out, first, "-P makes a blank line start a 'p' element, but the outline has no element 'p'");
}

}  // namespace

void add_description_warnings(std::vector<finding>& out) {
  warn_element_lines(out);
  warn_markers(out);
  warn_options(out);
}
