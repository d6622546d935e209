// The data dictionary (output type 15, option Y): one entry per element, carrying its name, its
// content model and its attribute names, with empty fields that the user fills in by hand. With
// option M every end tag but that of ELEMENT is left out.
#include <string>

#include "diagnostics.h"
#include "functions.h"
#include "modular.h"
#include "skelmar.h"

namespace {

// A field holding a text on the start tag's line: <TAG>text</TAG>, or <TAG>text with -M.
void write_dd_field(const std::string& tag, const std::string& text) {
  std::string line = "<" + tag + ">" + text;
  if (!minimize) line += "</" + tag + ">";
  put_text(fd_out, line + "\n");
}

// A field left for the user: the start tag and the end tag on lines of their own.
void write_dd_blank_field(const std::string& tag) {
  put_text(fd_out, "<" + tag + ">\n");
  if (!minimize) put_text(fd_out, "</" + tag + ">\n");
}

// The model closed once: its last character, whatever it is, gives way to ")". An open model
// "(a,b," becomes "(a,b)", the leaf model "(#PCDATA)" stays as it is, and an empty group "("
// becomes ")". No keyword is put in place of a group and the line is never wrapped.
std::string build_dd_model(const element_node* element) {
  std::string model;
  create_content_model(element, model);
  if (!model.empty() && model[0] == '%') return model;  // a model given whole by a reference
  if (!model.empty()) model.pop_back();
  return model + ")";
}

void write_dd_attribs(const element_node* element) {
  bool any = false;
  for_each_attribute_of(element->name, [&](const attribute_node* attribute) {
    write_dd_field("ATTRIB", attribute->attr_name);
    any = true;
  });
  if (!any) write_dd_field("ATTRIB", "N/A");
}

void write_dd_entry(const element_node* element) {
  if (verbose) put_text(stdout, element->name + " \n");
  put_text(fd_out, "<ELEMENT>\n");
  write_dd_field("TAG", element->name);
  write_dd_blank_field("NAME");
  write_dd_blank_field("DESC");
  write_dd_blank_field("CONTENT");
  write_dd_field("MODEL", build_dd_model(element));
  write_dd_attribs(element);
  write_dd_blank_field("EXAMPLE");
  write_dd_blank_field("SEEALSO");
  put_text(fd_out, "</ELEMENT>\n");
}

// Every element line gets an entry, repeated ones included, except the content keywords
// (#PCDATA, CDATA, RCDATA, ANY, EMPTY, or an empty name), which show up in their parent's model.
void write_dd_elements() {
  for_each_element_line([](const element_node* element) {
    if (!validate_lookup_table(content_model_table, element->name)) write_dd_entry(element);
  });
}

}  // namespace

void write_dd() {
  put_text(fd_out, "<DATA-DICTIONARY>\n");
  write_dd_elements();
  put_text(fd_out, "</DATA-DICTIONARY>\n");
}
