// A declared content given by a reference: an element line without children whose text after
// the name is "%name", where "%name" is an entity line whose text is a declared content keyword
// (CDATA, RCDATA, EMPTY, ANY), as "style %StyleSheet" with %StyleSheet "CDATA": the reference is
// the element's whole model, <!ELEMENT style - - %StyleSheet;>. Before, such a text was the
// element's exceptions, which the SGML parser refused for a keyword. The entity lines are looked
// up in the stored lines the first time a line asks, so that a description without such a line
// pays nothing.
#include <string>
#include <string_view>
#include <unordered_map>

#include "functions.h"
#include "modular.h"
#include "skelmar.h"

namespace {

bool looked = false;
bool in_entities = false;
std::unordered_map<std::string, std::string> first_texts;  // entity line name -> its text unquoted

void note_entity_line(std::string_view line) {
  if (!line.empty() && line[0] == '<') {
    if (is_switch_line(line) || is_comment_line(line)) return;
    in_entities = line.substr(0, 10) == "<ENTITIES>";
    return;
  }
  if (!in_entities || line.size() < 2 || line[0] != '%') return;
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return;
  std::string_view name = line.substr(1, blank - 1);
  if (!name.empty() && name.back() == ';') name.remove_suffix(1);
  std::string_view rest = line.substr(blank);
  while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return;
  const std::size_t close = rest.find(rest[0], 1);
  if (close == std::string_view::npos) return;
  first_texts.emplace(std::string(name), std::string(unquoted(rest.substr(0, close + 1))));
}

}  // namespace

namespace {

const std::string* entity_line_text(std::string_view reference) {
  if (reference.size() < 2 || reference[0] != '%') return nullptr;
  reference.remove_prefix(1);
  if (!reference.empty() && reference.back() == ';') reference.remove_suffix(1);
  if (!looked) {
    looked = true;
    in_entities = false;
    visit_stored_lines(note_entity_line);
  }
  auto found = first_texts.find(std::string(reference));
  return found == first_texts.end() ? nullptr : &found->second;
}

}  // namespace

bool names_empty_entity(std::string_view reference) {
  const std::string* text = entity_line_text(reference);
  return text && *text == "EMPTY";
}

bool names_declared_content_entity(std::string_view reference) {
  const std::string* text = entity_line_text(reference);
  return text && (*text == "CDATA" || *text == "RCDATA" || *text == "EMPTY" || *text == "ANY");
}

void reset_declared_content_references() {
  looked = false;
  in_entities = false;
  first_texts.clear();
}
