// <ATTRIBUTES>: a block per element, one indented line per attribute with its declared value
// and its default as a DTD writes them.
#include <string>

#include "description.h"

void write_attribute_section(const dtd_model& model, std::string& out) {
  if (model.attribute_order.empty()) return;
  out += "<ATTRIBUTES>\n";
  for (const std::string& element : model.attribute_order) {
    auto found = model.attributes.find(element);
    if (found == model.attributes.end() || found->second.empty()) continue;
    out += element;
    out += '\n';
    for (const attribute_decl& attribute : found->second) {
      out += "  ";
      out += attribute.name;
      out += ' ';
      out += attribute.declared_value;
      out += ' ';
      out += attribute.default_value;
      out += '\n';
    }
  }
}
