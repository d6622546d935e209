// The two sections for what the outline cannot say: <MINIMIZATION>, the omitted-tag minimization
// of single elements, and <DECLARATIONS>, lines copied into the DTD as they stand.
#ifndef SKELMAR_SECTIONS_H
#define SKELMAR_SECTIONS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct element_node;

// ---- <MINIMIZATION> (minimization.cpp) --------------------------------------------------------

// Keeps the line in in_buff, a line of the section, with its physical line number.
void load_minimization(unsigned long line);

// Once the whole description is read: gives each element that a good line names its field, and
// warns about every line that changes nothing and about names given again.
void resolve_minimization();

// The physical line of the section's first line; 0 when the section holds none.
unsigned long first_minimization_line();

// The physical lines of the section's lines, in their order.
std::vector<unsigned long> minimization_line_numbers();
// The fields that lines of the section gave, each with the line that gave it (the last one of an
// element named twice); in no order.
std::vector<std::pair<unsigned long, const std::string*>> given_minimizations();

// The minimization field of the element's declaration given by the section, or null.
const std::string* lookup_minimization(const element_node* element);

void reset_minimization();

// ---- <DECLARATIONS> (declarations.cpp) --------------------------------------------------------

// Keeps the line in in_buff, a line of the section, as it stands.
void load_declaration();

struct declaration_line {  // a line of the section as read
  std::string text;
  std::size_t source;  // description offset of the line
};

// The lines of the section that stand under no switch, under their banner, after the entity
// declarations; nothing when there is none.
void write_declarations();
// A line under a switch, which the entity part writes in its place among the declarations.
bool is_switched_declaration(const declaration_line& line);
void write_declaration_line(const declaration_line& line, std::FILE* stream);  // as it stands

void reset_declarations();

// The parameter entities that a text of the section declares, "<!ENTITY % name", in its order.
std::vector<std::string> declared_parameter_entities(std::string_view text);
// Takes out of `names` the parameter entities that `text` declares itself.
void drop_declared_in(std::string_view text, std::vector<std::string>& names);
const std::vector<declaration_line>& read_declaration_lines();  // for a check

// The names of the general entities whose declarations begin lines of the section, for the XML
// writer, whose defaults may refer to them.
std::vector<std::string> declared_general_entities();

#endif
