// <MINIMIZATION>: the omitted-tag minimization of every declared element, in declaration order;
// none for an XML DTD.
#include <string>

#include "description.h"

void write_minimization_section(const dtd_model& model, std::string& out) {
  if (model.xml) return;  // XML has no omitted tags, and skelmar --xml no use for the section
  bool any = false;
  for (const std::string& name : model.element_order) {
    const element_decl& element = model.elements.at(name);
    if (!element.declared) continue;
    if (!any) out += "<MINIMIZATION>\n";
    any = true;
    if (!element.omit_given) write_note(name, "declared without minimization; written as - -");
    out += name + (element.omit_start ? " O" : " -") + (element.omit_end ? " O" : " -") + "\n";
  }
}
