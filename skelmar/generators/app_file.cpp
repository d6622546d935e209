// The Q-Runner application skeleton (output type 11, option A): a string variable for every
// element and every attribute, and a start-tag and an end-tag definition for every element.
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "functions.h"
#include "modular.h"
#include "skelmar.h"

namespace {

// The comment box at the top of the file; every line is 50 characters wide.
constexpr std::string_view app_header[] = {
    "( FILE:                                          )\n",
    "( This skeleton .APP file was created by SKELMAR.)\n",
    "( It is a starting point with all of the         )\n",
    "( elements and attributes defined via SKELMAR.   )\n",
    "( If you also build your DTD via SKELMAR, this   )\n",
    "( .APP file is the starting point for Q-Runner   )\n",
    "( applications for that DTD.                     )\n",
    "(                                                )\n",
};

constexpr bool header_is_boxed() {
  for (std::string_view line : app_header)
    if (line.size() != 51 || line.front() != '(' || line[49] != ')') return false;
  return true;
}
static_assert(header_is_boxed(), "every header line is 50 characters between parentheses");

void write_app_line(const std::string& line) { put_text(fd_out, line); }

void write_element_var(const element_node* element) {
  write_app_line("256 string " + element->name + " \n");
}

void write_attrib_v(const attribute_node* attribute) {
  write_app_line("256 string " + attribute->elem_name + "." + attribute->attr_name + "\n");
}

void write_start_def(const element_node* element) {
  write_app_line(": <" + element->name + "> \t\t" + element->name + " read_into  ;\n");
}

void write_end_def(const element_node* element) {
  write_app_line(": </" + element->name + "> \n");
  write_app_line("\t" + element->name + " display cr  ;\n");
}

void write_app_header() {
  write_app_line("\n");
  for (std::string_view line : app_header) write_app_line(std::string(line));
}

void write_app_vars() {
  write_app_line("\n(        Variables for the elements. )\n");
  for_each_element_line([](const element_node* element) {
    if (element->kind != child_only_element) write_element_var(element);
  });
}

// A row that refers to an attribute set stands for the set's attributes, under its element.
void write_attrib_vars_of(const attribute_node* attribute) {
  if (is_attribute_set_row(attribute)) return;
  if (attribute_set_reference(attribute).empty()) {
    write_attrib_v(attribute);
    return;
  }
  for (const attribute_node* each : expand_attribute_sets({attribute}))
    write_app_line("256 string " + attribute->elem_name + "." + each->attr_name + "\n");
}

void write_attrib_vars() {
  write_app_line("(       Write Attribute variables    )\n");
  if (!attribute0) return;
  put_text(stdout, "\n");  // one empty line on the console, not in the file
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next)
    write_attrib_vars_of(attribute);
}

void write_app_defs() {
  write_app_line("\n(        Starting processing for the elements. )\n");
  for_each_element_line([](const element_node* element) {
    if (element->kind == child_only_element) return;
    write_start_def(element);
    write_end_def(element);
  });
}

}  // namespace

void write_app_file() {
  write_app_header();
  write_app_vars();
  write_attrib_vars();
  write_app_defs();
}
