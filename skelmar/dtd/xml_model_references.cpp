// A model given whole by a reference to a group ("p %Inline") in the XML DTD: the declaration is
// the reference alone, <!ELEMENT p %Inline;>, where the group's text, read in, is a content model
// that XML takes as it stands (XML's mixed form, "(#PCDATA|%inline;)*", among them). Any other
// text is converted as a model that holds the reference is, with a warning.
#include <string>

#include "dtd/xml_writer.h"
#include "modular.h"

xml_declared_model xml_model_reference_content(const std::string& element, const std::string& reference) {
  const std::string entity = reference.substr(1, reference.size() - 2);
  const parameter_entity_entry* entry = find_parameter_entity(entity);
  std::string text;
  if (entry && entry->group) text = xml_group_model_text(entry->group);
  if (entry && !entry->group && entry->entity) {  // an entity line whose text is a declared content
    const std::string keyword(unquoted(entry->entity->text));
    xml_content content = convert_element_content(element, keyword, xml_model_names);
    if (content.findings.empty())  // EMPTY and ANY: XML takes the reference
      return xml_declared_model{"%" + (entry->xml_name.empty() ? entity : entry->xml_name) + ";", std::move(content)};
    std::string written = content.text;
    return xml_declared_model{written, std::move(content)};
  }
  if (!text.empty()) {
    xml_content alone = convert_element_content(element, text, xml_model_names);
    if (alone.findings.empty() && alone.text == text)
      return xml_declared_model{"%" + (entry->xml_name.empty() ? entity : entry->xml_name) + ";", std::move(alone)};
  }
  xml_content content = convert_element_content(element, reference, xml_model_names);
  content.findings.push_back(model_finding{whole_model, "the text of " + reference +
                                                            " is no content model of XML as it stands: the "
                                                            "content of " + element + " is written as " +
                                                            content.text});
  std::string written = content.text;
  return xml_declared_model{written, std::move(content)};
}
