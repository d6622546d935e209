// A model given whole by a reference ("p %Inline") in the XML DTD: the declaration is the
// reference alone, <!ELEMENT p %Inline;>, where the entity's text, read in, is a content model
// that XML takes as it stands (XML's mixed form, "(#PCDATA|%inline;)*", among them). Any other
// text is converted as a model that holds the reference is, with a warning.
#include <string>
#include <string_view>

#include "dtd/xml_writer.h"

namespace {

std::string_view unquoted(std::string_view text) {
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    text = text.substr(1, text.size() - 2);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

xml_declared_model xml_model_reference_content(const std::string& element, const std::string& reference) {
  const std::string entity = reference.substr(1, reference.size() - 2);
  const parameter_entity_entry* entry = find_parameter_entity(entity);
  std::string text;
  if (entry && entry->group)
    text = xml_group_model_text(entry->group);
  else if (entry && entry->entity)
    text = std::string(unquoted(entry->entity->text));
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
