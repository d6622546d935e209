// Exceptions in the XML DTD. XML has no exceptions, so an element's are left out with a warning;
// but exceptions given by references alone, each to a parameter entity whose text is empty (a DTD
// written for both SGML and XML declares `%ubiq.inclusion;` empty for XML), keep the references
// after the model: the XML DTD is an external subset, where a reference may stand between the
// tokens of a declaration, and a customizer's text for the entity goes where the DTD put it.
#include <string>

#include "dtd/xml_writer.h"

std::string xml_exception_references(const element_node* element) {
  const std::string& text = element->inclusion;
  std::string kept;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (text[at] != '%') return "";
    std::string name = text.substr(at + 1, end - at - 1);
    if (!name.empty() && name.back() == ';') name.pop_back();
    if (name.empty()) return "";
    const std::string reference = xml_empty_entity_reference(name);
    if (reference.empty()) return "";
    kept += (kept.empty() ? "" : " ") + reference;
    at = end;
  }
  return kept;
}
