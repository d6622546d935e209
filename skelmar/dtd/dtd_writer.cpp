// The skeleton DTD and the entity-only output.
#include <cstdint>
#include <cstdio>
#include <string>

#include "skelmar.h"

std::string attlist_elem;
std::int16_t attlist_open = 0;

namespace {

// An entity declaration longer than this (line end included) is broken into lines; on every line
// a blank, comma or bar in this column or later ends the line.
constexpr std::size_t entity_wrap = 70;

// Continuation lines of a broken entity declaration start with this many blanks.
constexpr std::size_t entity_indent = 24;

// Attribute rows: the indent before the name, and the fixed width of the declared value column.
constexpr std::size_t attribute_indent = 25;
constexpr long value_width = 15;

// Blanks that pad a name column; a column that comes out full still gets one blank, so that two
// fields never run together.
std::string column_blanks(long count) { return std::string(count > 0 ? count : 1, ' '); }

bool is_entity_break(char c) { return c == ' ' || c == ',' || c == '|'; }

}  // namespace

void write_skeleton_dtd() {
  if (SGML_declaration) write_default_decl();
  write_dtd_header();
  write_entities();
  write_elements();
  write_attributes();
}

void write_dtd_header() {
  if (!element0) return;
  put_text(fd_out, "<!DOCTYPE " + element0->name + "  [ \n");
  put_text(fd_out, "<!-- \n");
  put_text(fd_out, "     Skeleton DTD created by SKELMAR. \n\n");
  put_text(fd_out, "     CAUTION: This DTD probably needs editing before use!!!\n");
  put_text(fd_out, "-->\n");
}

void write_entities() {
  if (element0) {
    put_text(fd_out, "\n                <!-- ENTITIES    -->\n");
    put_text(fd_out, "<!ENTITY % doctype \"" + element0->name + "\"\t-- Document type GI -->\n\n");
  }
  for (const entity_node* entity = entity0; entity; entity = entity->next) build_entity_rec(entity);
}

void build_entity_rec(const entity_node* entity) {
  const bool parameter = entity->type == parameter_entity;
  long blanks = static_cast<long>(tag_width) + 6 - static_cast<long>(entity->name.size());
  if (parameter) blanks -= 2;
  out_buff = "<!ENTITY ";
  if (parameter) out_buff += "% ";
  out_buff += entity->name + column_blanks(blanks) + entity->text + " >\n";
  if (out_buff.size() <= entity_wrap) {
    put_text(fd_out, out_buff);
    return;
  }
  wrap_entity_rec();
}

// Writes the declaration in out_buff, ending a line after each blank, comma or bar that stands
// in the wrap column or later.
void wrap_entity_rec() {
  std::string line;
  for (char c : out_buff) {
    line += c;
    if (line.size() > entity_wrap && is_entity_break(c)) {
      put_text(fd_out, line + "\n");
      line.assign(entity_indent, ' ');
    }
  }
  put_text(fd_out, line);
}

void write_elements() {
  put_text(fd_out, "\n                <!-- ELEMENTS    -->\n");
  put_text(fd_out, "<!--      ELEMENTS       MIN  CONTENT -->\n");
  if (element0) element0->name = "%doctype;";
  for (element_node* element = element0; element; element = element->next)
    if (element->kind != 3) build_element_rec(element);
}

void write_attributes() {
  put_text(fd_out, "\n");
  put_text(fd_out, "                <!-- ATTRIBUTES  -->\n");
  put_text(fd_out, "<!--      ELEMENT        NAME         VALUE          DEFAULT -->\n");
  if (!attribute0) return;
  put_text(stdout, "\n");
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next)
    build_attrib_rec(attribute);
  put_text(fd_out, ">\n");
}

// One attribute row; a new element ends the open attribute-list declaration and starts its own.
void build_attrib_rec(const attribute_node* attribute) {
  if (attribute->elem_name != attlist_elem) {
    attlist_elem = attribute->elem_name;
    if (attlist_open) put_text(fd_out, ">\n");
    attlist_open = 1;
    put_text(fd_out, "<!ATTLIST " + attribute->elem_name + "\n");
  }
  const long name_width = static_cast<long>(tag_width) + 5;
  put_text(fd_out, std::string(attribute_indent, ' ') + attribute->attr_name +
                       column_blanks(name_width - static_cast<long>(attribute->attr_name.size())) +
                       attribute->decl_value +
                       column_blanks(value_width - static_cast<long>(attribute->decl_value.size())) +
                       attribute->default_value + "\n");
}

void exit_skelmar() {
  if (short_ref) {
    put_text(fd_out, "\n           <!-- Entities for Short References -->\n");
    put_text(fd_out, "<!ENTITY   ptag   STARTTAG \"p\"         -- Paragraph start-tag -->\n");
    put_text(fd_out, "<!SHORTREF docmap                      -- Map for general use --\n");
    put_text(fd_out, "\t\t  \"&#RS;&#RE;\" ptag    -- Blank line is <p> -->\n");
    put_text(fd_out, "<!USEMAP   docmap %doctype;>\n");
  }
  put_text(fd_out, "]>\n");
}
