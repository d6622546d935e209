// A model given whole by a reference: an element line without children whose text after the
// marks begins with "%name", the name of a group of <GROUPS> ("p %Inline"), declares the element
// with the model "%Inline;", the group's text being a whole model, as "(#PCDATA|%inline;)*".
// Before, such a text was the element's exceptions, which a group's text cannot be, so no
// description meant anything by it; a reference to an entity line stays an exception, as
// "%ubiq.inclusion" whose text is "+(...)". What follows the reference is the exceptions.
#include <string>
#include <string_view>
#include <unordered_map>

#include "declaration_line_comments.h"
#include "functions.h"
#include "modular.h"
#include "skelmar.h"

namespace {

struct given_model {
  std::string reference;  // "%name;"
  std::size_t source;     // description offset of "%name" on the line
};

std::unordered_map<const element_node*, given_model> given_models;

bool ends_name(char c) { return c == ' ' || c == ';'; }

}  // namespace

bool take_model_reference(element_node* record) {
  const std::string& text = record->inclusion;
  if (text.size() < 2 || text[0] != '%' || text[1] == ' ' || text[1] == ';') return false;
  if (record->name.empty() || record->name[0] == '%' || record->name[0] == '#') return false;
  if (children_follow(record->level)) return false;  // the children give the model, as before
  std::size_t end = 1;
  while (end < text.size() && !ends_name(text[end])) ++end;
  const std::string_view reference = std::string_view(text).substr(0, end);
  if (!names_group_line(reference) && !names_declared_content_entity(reference)) return false;  // exceptions
  const std::size_t source = said_line_end(record->source) - text.size();
  given_model given{text.substr(0, end) + ";", source};
  if (end < text.size() && text[end] == ';') ++end;
  while (end < text.size() && text[end] == ' ') ++end;
  record->inclusion.erase(0, end);  // the exceptions after it, if any
  given_models[record] = std::move(given);
  return true;
}

bool has_model_references() { return !given_models.empty(); }

const std::string* model_reference(const element_node* element) {
  if (given_models.empty()) return nullptr;
  auto found = given_models.find(element);
  return found == given_models.end() ? nullptr : &found->second.reference;
}

std::size_t model_reference_source(const element_node* element) {
  auto found = given_models.find(element);
  return found == given_models.end() ? no_source : found->second.source;
}

void reset_model_references() { given_models.clear(); }
