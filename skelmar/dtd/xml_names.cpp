// The XML names of the elements and entities, and where in the description each name stands for
// the warnings about it.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "dtd/xml_places.h"
#include "dtd/xml_values.h"
#include "dtd/xml_writer.h"
#include "modular.h"

namespace {

std::unordered_map<std::string, std::string> element_names;  // description name, XML name
std::unordered_set<std::string> given_names;                  // the XML element names given

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Where a finding of a model lies: the child line whose text holds the place, or the element's
// own name for the model as a whole.
std::size_t model_source(std::size_t at, const std::vector<model_child>& children, const element_node* element) {
  if (at == whole_model) return name_source(element);
  const model_child* holder = nullptr;
  for (const model_child& child : children)
    if (child.offset <= at) holder = &child;
  if (!holder) return name_source(element);
  const element_node* child = holder->child;
  // The child's text in the model is its open parentheses, its name and the rest of its marks,
  // as the line has them; past those (a default separator, a ";") lies nothing of the line.
  const std::size_t written = std::min(at - holder->offset, child->cm.size() + child->name.size());
  return std::min(child->source + written, line_end(child->source));
}

}  // namespace

bool starts_with_percent(const std::string& name) { return !name.empty() && name[0] == '%'; }

bool is_xml_element(const element_node* element) {
  if (element->kind == child_only_element || element->kind == group_head_element) return false;
  if (element->name == "#PCDATA" || element->name == "EMPTY") return false;
  return !starts_with_percent(element->name);
}

const std::string& give_element_name(const std::string& name, std::size_t source) {
  auto known = element_names.find(name);
  if (known != element_names.end()) return known->second;
  std::string xml = is_xml_name(name) ? name : nearest_xml_name(name);
  const std::string nearest = xml;
  for (int n = 2; given_names.count(xml); ++n) xml = nearest + "_" + std::to_string(n);
  if (xml != name)
    warn_xml(source, quoted(name) + (nearest == name ? " is the XML name of another element" : " is not an XML name") +
                         ": written as " + xml);
  given_names.insert(xml);
  return element_names.emplace(name, xml).first->second;
}

std::string give_xml_name(const std::string& name, std::size_t source) {
  if (is_xml_name(name)) return name;
  const std::string xml = nearest_xml_name(name);
  warn_xml(source, quoted(name) + " is not an XML name: written as " + xml);
  return xml;
}

std::string give_entity_name(const std::string& name, std::size_t source) {
  if (is_xml_entity_name(name)) return name;
  const std::string xml = nearest_xml_entity_name(name);
  warn_xml(source, quoted(name) + (is_xml_name(name) ? " is no XML entity name, which has no colon" : " is not an XML name") +
                       ": written as " + xml);
  return xml;
}

void give_element_names() {
  if (has_groups()) {  // the elements of the groups' members in their places
    const std::vector<element_node*> lines = element_lines_in_order();
    element_names.reserve(lines.size());
    given_names.reserve(lines.size());
    for (const element_node* element : lines) {
      if (!is_xml_element(element)) continue;
      if (has_name_groups() && is_name_group(element)) {  // the elements it names, each its own
        for (const std::string& name : name_group_elements(element)) give_element_name(name, name_source(element));
        continue;
      }
      give_element_name(element->name, name_source(element));
    }
    return;
  }
  // Room for every name at once: growing the tables name by name rehashes them many times over.
  std::size_t elements = 0;
  for (const element_node* element = element0; element; element = element->next) ++elements;
  element_names.reserve(elements);
  given_names.reserve(elements);
  for (const element_node* element = element0; element; element = element->next)
    if (is_xml_element(element)) give_element_name(element->name, name_source(element));
}

std::string element_xml_name(const std::string& name) {
  auto known = element_names.find(name);
  return known == element_names.end() ? std::string() : known->second;
}

const std::string& declared_element_name(const std::string& name) { return element_names[name]; }

void add_model_warnings(const xml_content& content, const std::vector<model_child>& children,
                        const element_node* element) {
  for (const model_finding& finding : content.findings)
    warn_xml(model_source(finding.at, children, element), finding.text);
}

void reset_xml_names() {
  element_names.clear();
  given_names.clear();
}
