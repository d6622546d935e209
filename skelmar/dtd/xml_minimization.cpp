// Minimization in the XML DTD. XML has no tag minimization, so the <MINIMIZATION> section is
// ignored, with one warning; but a line "para %ho" whose parameter entity has an empty text (as a
// DTD written for both SGML and XML declares it for XML) keeps its reference: the XML DTD is an
// external subset, where a reference may stand between the tokens of a declaration.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dtd/xml_places.h"
#include "dtd/xml_writer.h"
#include "modular.h"
#include "sections.h"

namespace {

// The field " %name; " of a line that names a parameter entity: the name; else empty.
std::string entity_of_field(const std::string& field) {
  if (field.size() < 5 || field.compare(0, 2, " %") != 0) return "";
  return field.substr(2, field.size() - 4);
}

// The reference that the field keeps in the XML DTD, "%name;" with the entity's XML name, where
// the entity's text is empty; else empty.
std::string kept_reference(const std::string* field) {
  if (!field) return "";
  const std::string name = entity_of_field(*field);
  if (name.empty()) return "";
  return xml_empty_entity_reference(name);
}

}  // namespace

std::string xml_empty_entity_reference(const std::string& name) {
  const parameter_entity_entry* entry = find_parameter_entity(name);
  if (!entry) return "";
  const bool empty = entry->entity ? unquoted(entry->entity->text).empty()
                                   : entry->group && group_text(entry->group).empty();
  if (!empty) return "";
  return "%" + (entry->xml_name.empty() ? name : entry->xml_name) + ";";
}

std::string xml_minimization_reference(const element_node* element) {
  return kept_reference(lookup_minimization(element));
}

void warn_about_xml_minimization() {
  const unsigned long first = first_minimization_line();
  if (!first) return;
  std::vector<unsigned long> kept;
  for (const auto& [line, field] : given_minimizations())
    if (!kept_reference(field).empty()) kept.push_back(line);
  if (kept.empty()) {
    warn_xml_line(first, 1, "XML has no tag minimization: the <MINIMIZATION> section is ignored");
    return;
  }
  std::sort(kept.begin(), kept.end());
  for (unsigned long line : minimization_line_numbers())
    if (!std::binary_search(kept.begin(), kept.end(), line)) {
      warn_xml_line(line, 1,
                    "XML has no tag minimization: the <MINIMIZATION> section is ignored, but for its references "
                    "to parameter entities whose text is empty");
      return;
    }
}
