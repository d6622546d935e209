// The skeleton DTD and the entity-only output.
#include <cstdint>
#include <cstdio>
#include <string>

#include "diagnostics.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "sections.h"
#include "skelmar.h"

namespace {

// An entity declaration is broken into lines: on every line a blank, comma or bar in this column
// (counted from 0) or later ends the line, so a declaration of at most this many characters, its
// line end included, stays on one line.
constexpr std::size_t entity_wrap = 70;

// Continuation lines of a broken entity declaration start with this many blanks.
constexpr std::size_t entity_indent = 24;

constexpr wrap_rule entity_rule{entity_wrap, entity_indent, " ,|"};

// Attribute rows: the indent before the name, and the fixed width of the declared value column.
constexpr std::size_t attribute_indent = 25;
constexpr long value_width = 15;

// A name column that comes out full still gets one blank, so that two fields never run together.
constexpr std::size_t least_gap = 1;

std::string attlist_elem;  // element of the attribute row written last
std::int16_t attlist_open = 0;  // 1 once an attribute-list declaration has been started
line_writer declaration;  // reused from declaration to declaration, so that it keeps its room

void write_dtd_header() {
  if (!element0) return;
  mark_stream(fd_out, element0->source);
  put_text(fd_out, "<!DOCTYPE " + element0->name + "  [ \n");
  put_text(fd_out, "<!-- \n");
  put_text(fd_out, "     Skeleton DTD created by SKELMAR. \n\n");
  put_text(fd_out, "     CAUTION: This DTD probably needs editing before use!!!\n");
  put_text(fd_out, "-->\n");
}

// One entity declaration, its lines ended after each blank, comma or bar that stands in the wrap
// column or later.
void build_entity_rec(const entity_node* entity) {
  const bool parameter = entity->type == parameter_entity;
  start_declaration(declaration);
  start_wrap(declaration, entity_rule);
  put_piece(declaration, "<!ENTITY ");
  if (parameter) put_piece(declaration, "% ");
  mark_source(declaration, entity->source);
  put_piece(declaration, entity->name);
  // The "% " counts as part of the name column.
  pad_field(declaration, entity->name.size() + (parameter ? 2 : 0), static_cast<long>(tag_width) + 6,
            least_gap);
  mark_source(declaration, entity->text_source);
  put_piece(declaration, entity->text);
  put_piece(declaration, " >\n");
  end_wrap(declaration);
  write_declaration(declaration, fd_out);
}

void write_elements() {
  put_text(fd_out, "\n                <!-- ELEMENTS    -->\n");
  put_text(fd_out, "<!--      ELEMENTS       MIN  CONTENT -->\n");
  if (element0) element0->name = "%doctype;";
  for (element_node* element = element0; element; element = element->next)
    if (element->kind != child_only_element) build_element_rec(element);
}

// While a source map is kept: what comes next is the word as the description line at line has
// it, at or after from (which then moves past it); no new mark when the line lacks the word.
void mark_word(std::size_t line, std::string_view word, std::size_t& from) {
  if (!sources_wanted() || word.empty()) return;
  const std::string_view text = description_bytes();
  const std::size_t end = text.find('\n', line);
  const std::size_t at = text.substr(0, end).find(word, from < line ? line : from);
  if (at == std::string_view::npos) return;
  mark_source(declaration, at);
  from = at + word.size();
}

// One attribute row; a new element ends the open attribute-list declaration and starts its own.
void build_attrib_rec(const attribute_node* attribute) {
  if (attribute->elem_name != attlist_elem) {
    attlist_elem = attribute->elem_name;
    if (attlist_open) put_text(fd_out, ">\n");
    attlist_open = 1;
    mark_stream(fd_out, attribute->source);
    put_text(fd_out, "<!ATTLIST " + attribute->elem_name + "\n");
  }
  start_declaration(declaration);
  mark_source(declaration, attribute->source);
  put_blanks(declaration, attribute_indent);
  std::size_t from = attribute->source;  // each field marked at its word of the line
  mark_word(attribute->source, attribute->attr_name, from);
  put_field(declaration, attribute->attr_name, static_cast<long>(tag_width) + 5, least_gap);
  mark_word(attribute->source, attribute->decl_value, from);
  put_field(declaration, attribute->decl_value, value_width, least_gap);
  mark_word(attribute->source, attribute->default_value, from);
  put_piece(declaration, attribute->default_value);
  put_piece(declaration, "\n");
  write_declaration(declaration, fd_out);
}

void write_attributes() {
  put_text(fd_out, "\n");
  put_text(fd_out, "                <!-- ATTRIBUTES  -->\n");
  put_text(fd_out, "<!--      ELEMENT        NAME         VALUE          DEFAULT -->\n");
  if (!attribute0) return;
  report(console_text, stdout, "\n");
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next)
    build_attrib_rec(attribute);
  put_text(fd_out, ">\n");
}

}  // namespace

void write_skeleton_dtd() {
  if (SGML_declaration) write_default_decl();
  write_dtd_header();
  write_entities();
  write_elements();
  write_attributes();
}

void write_entities() {
  if (element0) {
    mark_stream(fd_out, element0->source);
    put_text(fd_out, "\n                <!-- ENTITIES    -->\n");
    put_text(fd_out, "<!ENTITY % doctype \"" + element0->name + "\"\t-- Document type GI -->\n\n");
  }
  for (const entity_node* entity = entity0; entity; entity = entity->next) build_entity_rec(entity);
  write_declarations();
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

void reset_dtd_writer() {
  attlist_elem.clear();
  attlist_open = 0;
  declaration = line_writer{};
}
