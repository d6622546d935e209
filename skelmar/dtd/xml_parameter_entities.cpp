// The parameter entities of the XML DTD: those of the "%" elements, whose models are converted
// when a model or a declaration first needs them, and those of the entity section, whose texts
// may be model groups that other models refer to.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dtd/xml_places.h"
#include "dtd/xml_values.h"
#include "dtd/xml_writer.h"

namespace {

// By the name in the description, without "%" and ";". Its nodes never move, so that a
// reference may point at an entry's model.
std::unordered_map<std::string, parameter_entity_entry> parameter_entities;
std::vector<std::string> percent_order;  // the "%" elements' entities, in outline order

std::string entity_name_of(const std::string& percent_name) {
  std::string name = percent_name.substr(1);
  if (!name.empty() && name.back() == ';') name.pop_back();
  return name;
}

bool has_children(const element_node* element) {
  return element->next && element->next->level > element->level;
}

// An entity of the entity section whose text is a model group of elements declared under their
// own names, and of references to entities declared under theirs whose texts are such groups
// (groups of <GROUPS> among them), stands for that group in the models that refer to it; so
// does one whose text is the members of such a group, as a group's members are (`colspec*,row+`
// in `(%hdft;)`). Any other text is taken as it stands, and models cannot use it. Read when a
// model first refers to it, once the groups are known.
bool read_text_model(parameter_entity_entry& entry, std::string_view text) {
  std::vector<model_finding> findings;
  parse_model(text, findings);
  if (!findings.empty()) return false;
  model_names own_names = xml_model_names;
  own_names.element = [](const std::string& name) {
    return element_xml_name(name) == name ? name : std::string();
  };
  // The text is written as it stands: a reference in it must name the entity as XML does.
  own_names.reference = [](const std::string& name) {
    const parameter_entity_entry* named = find_parameter_entity(name);
    return named && named->xml_name == name ? resolve_reference(name) : reference_target{};
  };
  xml_content content = convert_entity_group(entry.xml_name, text, own_names);
  if (!content.findings.empty() || content.text.empty()) return false;
  entry.content = std::move(content);
  entry.is_model = true;
  return true;
}

void read_entity_model(parameter_entity_entry& entry) {
  entry.state = pe_converting;
  std::string_view text = entry.entity->text;
  if (text.size() >= 2 && text.front() == text.back()) {
    text = text.substr(1, text.size() - 2);
    const std::size_t start = text.find_first_not_of(' ');
    if (start != std::string_view::npos && !(text[start] == '(' && read_text_model(entry, text)))
      read_text_model(entry, "(" + std::string(text) + ")");
  }
  entry.state = pe_converted;
}

}  // namespace

void convert_percent_element(parameter_entity_entry& entry) {
  entry.state = pe_converted;
  if (!has_children(entry.element)) return;  // its model would be the leaf's, and -G writes none
  entry.state = pe_converting;
  std::string model;
  create_content_model(entry.element, model);
  const std::vector<model_child> children = model_children();  // converting may build others
  entry.content = convert_entity_group(entry.xml_name, declared_content(model), xml_model_names);
  entry.is_model = !entry.content.text.empty();
  add_model_warnings(entry.content, children, entry.element);
  entry.state = pe_converted;
}

reference_target resolve_reference(const std::string& name) {
  reference_target target;
  auto found = parameter_entities.find(name);
  if (found == parameter_entities.end()) return target;
  parameter_entity_entry& entry = found->second;
  if (entry.element || entry.group) {
    if (entry.state == pe_converting) {
      target.recursive = true;
      return target;
    }
    if (entry.state == pe_waiting) entry.group ? convert_group(entry) : convert_percent_element(entry);
    target.declared = entry.is_model || entry.group;
    target.shared_group = entry.group != nullptr;
    target.expansion = entry.is_model ? &entry.content.model : nullptr;
    return target;
  }
  if (entry.state == pe_converting) {
    target.recursive = true;
    return target;
  }
  if (entry.state == pe_waiting && entry.entity) read_entity_model(entry);
  target.declared = true;
  target.expansion = entry.is_model ? &entry.content.model : nullptr;
  return target;
}

void collect_parameter_entities() {
  for (const element_node* element = element0; element; element = element->next) {
    if (!starts_with_percent(element->name) || element->kind == child_only_element) continue;
    if (is_group_reference(element)) continue;  // the group declares the entity
    const std::string name = entity_name_of(element->name);
    if (parameter_entities.count(name)) continue;
    parameter_entity_entry& entry = parameter_entities[name];
    entry.element = element;
    entry.xml_name = give_entity_name(name, name_source(element));
    percent_order.push_back(name);
  }
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    if (entity->type != parameter_entity) continue;
    auto found = parameter_entities.find(entity->name);
    if (found != parameter_entities.end()) {
      if (found->second.entity) continue;  // declared again under other switches: the first stays
      if (has_children(found->second.element)) continue;  // left out when it is written
      parameter_entities.erase(found);
    }
    parameter_entity_entry& entry = parameter_entities[entity->name];
    entry.entity = entity;
    entry.xml_name = give_entity_name(entity->name, entity->source);
  }
  for (const std::string& name : percent_order) {
    const parameter_entity_entry& entry = parameter_entities[name];
    if (entry.element && !has_children(entry.element))
      warn_xml(name_source(entry.element), entry.element->name + " has no child lines: no parameter entity %" +
                                               entry.xml_name + "; is declared");
  }
  if (has_groups() || has_attribute_sets()) collect_groups_and_sets();
  for (auto& [name, entry] : parameter_entities)
    if (entry.entity && entry.state == pe_waiting) read_entity_model(entry);
}

parameter_entity_entry& parameter_entity_named(const std::string& name) { return parameter_entities[name]; }

parameter_entity_entry* find_parameter_entity(const std::string& name) {
  auto found = parameter_entities.find(name);
  return found == parameter_entities.end() ? nullptr : &found->second;
}

const std::vector<std::string>& percent_entities() { return percent_order; }

void reset_parameter_entities() {
  parameter_entities.clear();
  percent_order.clear();
}
