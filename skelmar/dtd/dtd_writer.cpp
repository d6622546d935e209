// The skeleton DTD and the entity-only output.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "dtd/dtd_layout.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "places.h"
#include "sections.h"
#include "skelmar.h"

namespace {

line_writer declaration;  // reused from declaration to declaration, so that it keeps its room

void write_dtd_header() {
  if (!element0) return;
  mark_stream(fd_out, element0->source);
  put_text(fd_out, "<!DOCTYPE " + element0->name + "  [ \n");
  write_caution_comment(fd_out, "DTD", "");
}

// One entity declaration, under its description name: the name is marked as the description's
// own text, and so is the quoted text, piece by piece where it runs over lines.
void build_entity_rec(const entity_node* entity) {
  const entity_declaration written{entity->type == parameter_entity, entity->name, entity->text,
                                   entity->source, entity->text_source, mark_place::name};
  if (sources_wanted())  // each line of a text that runs over lines marked at its own place
    write_entity_declaration(declaration, written, fd_out,
                             stored_text_pieces(entity->text_source, entity->text));
  else
    write_entity_declaration(declaration, written, fd_out);
}

void write_elements() {
  write_elements_banner(fd_out, true);
  if (element0) element0->name = "%doctype;";
  for (element_node* element = element0; element; element = element->next)
    if (element->kind != child_only_element) build_element_rec(element);
}

// One attribute row, each field marked at its own word of the description line, where the line
// has it; from walks the names of an element line (see attribute_field_places).
void build_attrib_rec(attribute_lists& lists, const attribute_node* attribute, std::size_t& from) {
  attribute_row row{attribute->elem_name, attribute->attr_name, attribute->decl_value, attribute->default_value,
                    attribute->source, attribute->source, std::nullopt, std::nullopt, std::nullopt};
  if (sources_wanted()) {
    const attribute_places places = attribute_field_places(attribute, from);
    if (places.name != no_source) row.name_source = places.name;
    if (places.value != no_source) row.value_source = places.value;
    if (places.default_value != no_source) row.default_source = places.default_value;
  }
  write_attribute_row(lists, declaration, row, fd_out);
}

void write_attributes() {
  write_attributes_banner(fd_out);
  if (!attribute0) return;
  report(console_text, stdout, "\n");
  attribute_lists lists;
  std::size_t from = 0;
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next)
    build_attrib_rec(lists, attribute, from);
  end_attribute_lists(lists, fd_out);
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
    write_entities_banner(fd_out);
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

void reset_dtd_writer() { declaration = line_writer{}; }
