// Quoted texts and comments that the description opens and never closes. The parser meets the
// end of such a text only where the DTD ends or where some later quote happens to close it, and
// its messages there are about lines that are not at fault: the checker tells the one place
// where the text opens instead.
#include <string>
#include <string_view>

#include "check/check.h"
#include "functions.h"
#include "places.h"
#include "sections.h"
#include "skelmar.h"

namespace {

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

const std::string_view markers[] = {"<ELEMENTS>", "<ATTRIBUTES>", "<ENTITIES>", "<MINIMIZATION>",
                                    "<DECLARATIONS>"};

// The first marker line that the text swallowed, said as "the <X> marker at line N", or "".
std::string swallowed_marker(const entity_node& entity) {
  const std::string_view text = description_bytes();
  std::size_t at = text.find('\n', entity.text_source);
  while (at != std::string_view::npos && at + 1 < text.size()) {
    const std::string_view line = text.substr(at + 1);
    for (std::string_view marker : markers)
      if (line.substr(0, marker.size()) == marker)
        return " (the " + std::string(marker) + " marker of line " +
               std::to_string(position_in_description(at + 1).line) + " among them)";
    at = text.find('\n', at + 1);
  }
  return "";
}

bool open_entity_text(open_text& found) {
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    if (entity_text_closed(entity->text)) continue;
    const char quote = entity->text.empty() ? '"' : entity->text[0];
    found.source = entity->text_source;
    found.text = "the quoted text of " + std::string(entity->type == parameter_entity ? "parameter entity " : "entity ") +
                 quoted(entity->name) + " is never closed: every line after it, to the end of the file, became its text" +
                 swallowed_marker(*entity) + "; end the text with " + std::string(1, quote);
    return true;
  }
  return false;
}

// Follows the quotes and comments of the section's lines, as they run on from line to line, and
// tells the one that is still open after the last line.
bool open_declaration_text(open_text& found) {
  bool in_declaration = false;
  bool in_comment = false;
  char quote = '\0';
  std::size_t opened = 0;      // where the open quote or comment begins
  std::size_t declaration = 0;  // where the declaration around it begins
  for (const declaration_line& line : read_declaration_lines()) {
    const std::string& text = line.text;
    // A line that begins a declaration while a quote or a comment is open: that one lacks its end.
    const std::size_t first = text.find_first_not_of(' ');
    if ((quote || in_comment) && first != std::string::npos && text.compare(first, 2, "<!") == 0) break;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const char c = text[at];
      const bool dashes = c == '-' && at + 1 < text.size() && text[at + 1] == '-';
      if (quote) {
        if (c == quote) quote = '\0';
      } else if (in_comment) {
        if (dashes) in_comment = false, ++at;
      } else if (c == '<' && at + 1 < text.size() && text[at + 1] == '!') {
        in_declaration = true;
        declaration = line.source + at;
        ++at;
      } else if (!in_declaration) {
      } else if (c == '"' || c == '\'') {
        quote = c;
        opened = line.source + at;
      } else if (dashes) {
        in_comment = true;
        opened = line.source + at;
        ++at;
      } else if (c == '>') {
        in_declaration = false;
      }
    }
  }
  if (quote) {
    found.source = opened;
    found.text = "this quoted text is never closed: the declarations after it became part of it; end it with " +
                 std::string(1, quote);
    return true;
  }
  if (in_comment) {
    const bool comment_declaration = opened == declaration + 2;
    found.source = comment_declaration ? declaration : opened;
    found.text = comment_declaration
                     ? "this comment is never closed: the declarations after it became part of it; end it with '-->'"
                     : "this comment inside a declaration is never closed: the declarations after it became part "
                       "of it; end it with '--'";
    return true;
  }
  return false;
}

// An attribute row's default that opens a quote and does not close it: a row's default is the
// rest of its line, so the DTD's quoted text runs on from there over the rows after it.
bool open_attribute_default(open_text& found) {
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next) {
    const std::string& value = attribute->default_value;
    if (value.empty() || (value[0] != '"' && value[0] != '\'') || entity_text_closed(value)) continue;
    std::size_t from = 0;  // a row with a default of its own is the only row of its line
    const attribute_places places = attribute_field_places(attribute, from);
    if (places.default_value == no_source) continue;
    found.source = places.default_value;
    found.text = "the quoted default of attribute " + quoted(attribute->attr_name) + " of " +
                 quoted(attribute->elem_name) +
                 " is not closed on its row: in the DTD its text runs on from this quote over the rows and "
                 "declarations after it, and what the parser says of them follows from it; end it with " +
                 std::string(1, value[0]);
    return true;
  }
  return false;
}

}  // namespace

bool entity_text_closed(const std::string& text) { return text.size() >= 2 && text.back() == text.front(); }

// Entities are declared before the lines of <DECLARATIONS>, and both before the attribute lists:
// an open entity text comes first, an open default last.
bool find_open_text(open_text& found) {
  return open_entity_text(found) || open_declaration_text(found) || open_attribute_default(found);
}
