// Name groups in the XML DTD: XML declares one element a declaration, so the declaration of a
// name group, <!ELEMENT (%heading;) ...>, becomes one declaration for each element it names, with
// the same model, and its attribute list one list for each, with a warning at the group's line.
#include <string>
#include <vector>

#include "dtd/xml_places.h"
#include "dtd/xml_writer.h"
#include "modular.h"

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    const std::string xml = element_xml_name(name);
    text += (text.empty() ? "" : ", ") + (xml.empty() ? name : xml);
  }
  return text;
}

}  // namespace

void write_name_group_declarations(const element_node* element,
                                   void (*write)(const element_node* element, const std::string& name)) {
  const std::vector<std::string>& names = name_group_elements(element);
  warn_xml(element->source, "XML has no name groups: " + element->name + " is declared for each of its elements, " +
                                joined(names));
  for (const std::string& name : names) write(element, declared_element_name(name));
}

const std::vector<std::string>* name_group_list_elements(const attribute_node* row) {
  if (!is_name_group_name(row->elem_name)) return nullptr;
  const std::vector<std::string>& names = name_group_elements_named(row->elem_name);
  warn_xml(attribute_list_source(row), "XML has no name groups: the attribute list of " + row->elem_name +
                                           " is declared for each of its elements, " + joined(names));
  return &names;
}
