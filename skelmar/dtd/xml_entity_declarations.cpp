// The entity declarations of the XML DTD: the "%" elements' parameter entities first, then the
// entity section's, each parameter entity declared before the first declaration that refers to it.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dtd/dtd_layout.h"
#include "dtd/xml_places.h"
#include "dtd/xml_values.h"
#include "dtd/xml_writer.h"
#include "sections.h"

namespace {

// General entities that an attribute default may refer to: declared, with no "<" in their text.
std::unordered_set<std::string> general_entities;

bool is_declared_parameter_entity(std::string_view name) {
  const parameter_entity_entry* entry = find_parameter_entity(std::string(name));
  return entry && entry->declared;
}

}  // namespace

// source and value_source: where the declaration and its text come from in the description. The
// XML name may differ from the description's, so the mark covers the whole declaration.
void put_entity_declaration(bool parameter, const std::string& name, const std::string& value, std::size_t source,
                            std::size_t value_source) {
  const entity_declaration entity{parameter, name, value, source, value_source, mark_place::keyword};
  write_entity_declaration(xml_declaration, entity, fd_out);
}

void write_entity(const entity_node* entity, const std::string& xml_name) {
  const xml_value value = xml_entity_value(entity->text, is_declared_parameter_entity);
  if (!value.finding.empty()) warn_xml(entity->text_source, value.finding);
  put_entity_declaration(entity->type == parameter_entity, xml_name, value.text, entity->source, entity->text_source);
  if (entity->type != parameter_entity && value.text.find('<') == std::string::npos)
    general_entities.insert(xml_name);
}

// The names of the parameter entities that a literal refers to.
std::vector<std::string> literal_references(std::string_view text) {
  std::vector<std::string> names;
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    const std::size_t end = text.find(';', at + 1);
    if (end == std::string_view::npos) break;
    const std::string name(text.substr(at + 1, end - at - 1));
    if (is_xml_name(name)) names.push_back(name);
  }
  return names;
}

namespace {

// Declares first the parameter entities that text refers to, so that each is declared before use.
void write_references(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (parameter_entity_entry* entry = find_parameter_entity(name)) write_parameter_entity(*entry);
}

}  // namespace

void write_parameter_entity(parameter_entity_entry& entry) {
  if (entry.written) return;
  entry.written = true;
  if (entry.element) {
    if (entry.state == pe_waiting) convert_percent_element(entry);
    if (!entry.is_model) return;
    write_references(entry.content.references);
    const std::size_t source = name_source(entry.element);
    put_entity_declaration(true, entry.xml_name, "\"" + entry.content.text + "\"", source, source);
    entry.declared = true;
    return;
  }
  if (!entry.entity) return;  // a group or an attribute set: the modular writer declares it
  write_references(literal_references(entry.entity->text));
  write_entity(entry.entity, entry.xml_name);
  entry.declared = true;
}

void write_xml_entity_declarations() {
  if (element0) write_entities_banner(fd_out);
  if (has_modular_forms())
    write_xml_modular_entities();
  else
    write_xml_entity_lines();
  write_declarations();
  // The general entities that <DECLARATIONS> declares may stand in the defaults that follow.
  for (const std::string& name : declared_general_entities()) general_entities.insert(name);
}

void write_xml_entity_lines() {
  for (const std::string& name : percent_entities())
    if (parameter_entity_named(name).element) write_parameter_entity(parameter_entity_named(name));
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    if (entity->type != parameter_entity) {
      write_references(literal_references(entity->text));
      write_entity(entity, give_entity_name(entity->name, entity->source));
      continue;
    }
    parameter_entity_entry& entry = parameter_entity_named(entity->name);
    if (entry.entity == entity) {
      write_parameter_entity(entry);
      continue;
    }
    warn_xml(entity->source, "the parameter entity %" + entity->name + "; is declared by the element " +
                                 entry.element->name + ": this declaration is left out");
  }
}

bool is_default_entity(std::string_view name) { return general_entities.count(std::string(name)) > 0; }

void reset_entity_declarations() { general_entities.clear(); }
