// The skeleton DTD and the entity-only output.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "dtd/dtd_layout.h"
#include "dtd/line_writer.h"
#include "functions.h"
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
// own text.
void build_entity_rec(const entity_node* entity) {
  write_entity_declaration(declaration,
                           entity_declaration{entity->type == parameter_entity, entity->name, entity->text,
                                              entity->source, entity->text_source, mark_place::name},
                           fd_out);
}

void write_elements() {
  write_elements_banner(fd_out, true);
  if (element0) element0->name = "%doctype;";
  for (element_node* element = element0; element; element = element->next)
    if (element->kind != child_only_element) build_element_rec(element);
}

// While a source map is kept: the place of the word on the description line at line, at or
// after from (which then moves past it); none when the line lacks the word.
std::optional<std::size_t> word_place(std::size_t line, std::string_view word, std::size_t& from) {
  if (!sources_wanted() || word.empty()) return std::nullopt;
  const std::string_view text = description_bytes();
  const std::size_t end = text.find('\n', line);
  const std::size_t at = text.substr(0, end).find(word, from < line ? line : from);
  if (at == std::string_view::npos) return std::nullopt;
  from = at + word.size();
  return at;
}

// One attribute row, each field marked at its word of the description line.
void build_attrib_rec(attribute_lists& lists, const attribute_node* attribute) {
  attribute_row row{attribute->elem_name, attribute->attr_name, attribute->decl_value, attribute->default_value,
                    attribute->source, attribute->source, std::nullopt, std::nullopt, std::nullopt};
  std::size_t from = attribute->source;
  row.name_source = word_place(attribute->source, attribute->attr_name, from);
  row.value_source = word_place(attribute->source, attribute->decl_value, from);
  row.default_source = word_place(attribute->source, attribute->default_value, from);
  write_attribute_row(lists, declaration, row, fd_out);
}

void write_attributes() {
  write_attributes_banner(fd_out);
  if (!attribute0) return;
  report(console_text, stdout, "\n");
  attribute_lists lists;
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next)
    build_attrib_rec(lists, attribute);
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
