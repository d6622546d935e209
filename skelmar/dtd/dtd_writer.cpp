// The skeleton DTD and the entity-only output.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "dtd/dtd_layout.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "modular.h"
#include "sections.h"
#include "skelmar.h"

namespace {

line_writer declaration;  // reused from declaration to declaration, so that it keeps its room
marked_sections sections;  // the marked sections open in the part being written

void write_dtd_header() {
  if (!element0) return;
  mark_stream(fd_out, element0->source);
  put_text(fd_out, "<!DOCTYPE " + element0->name + "  [ \n");
  write_caution_comment(fd_out, "DTD", "");
  write_head_comments(fd_out);
}

void write_element(element_node* element) {
  if (!skeleton_declares(element)) {
    // A "%" element without -N is still built, for the entity file.
    if (element->kind != child_only_element && element->kind != group_head_element && !is_group_reference(element))
      build_element_rec(element);
    return;
  }
  write_comments_before(element->source, sections, fd_out);
  enter_switches(sections, switches_at(element->source), fd_out);
  build_element_rec(element);
}

void write_elements() {
  write_elements_banner(fd_out, true);
  if (element0) element0->name = "%doctype;";
  if (!has_groups() && !has_switches() && !has_comments()) {  // the outline alone, as it always was
    for (element_node* element = element0; element; element = element->next)
      if (element->kind != child_only_element) build_element_rec(element);
    return;
  }
  for (element_node* element : element_lines_in_order()) write_element(element);
  leave_switches(sections, fd_out);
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

// The rows of an element that follow each other under the same switches make one attribute list.
struct open_list {
  std::string element;
  switch_path switches = no_switches;
  bool open = false;
};
open_list attribute_list;  // the list that the rows written last make

// The row begins an attribute list of its own: the one before it is ended first (the switches
// may change between them), and the list's comments and switches come before it.
bool begins_attribute_list(open_list& list, const attribute_node* attribute) {
  const switch_path path = switches_at(attribute_list_source(attribute));
  if (list.open && attribute->elem_name == list.element && same_switch_chain(path, list.switches)) return false;
  list = open_list{attribute->elem_name, path, true};
  return true;
}

void begin_attribute_list(attribute_lists& lists, const attribute_node* attribute) {
  if (!begins_attribute_list(attribute_list, attribute)) return;
  if (lists.open) {
    end_attribute_lists(lists, fd_out);
    lists = attribute_lists{};
  }
  const std::size_t list_source = attribute_list_source(attribute);
  write_comments_before(list_source, sections, fd_out);
  enter_switches(sections, attribute_list.switches, fd_out);
}

// One attribute row, each field marked at its word of the description line; a row that refers
// to an attribute set, the reference alone.
void build_attrib_rec(attribute_lists& lists, const attribute_node* attribute) {
  if (is_attribute_set_row(attribute)) return;  // declared in the entity part
  if (has_switches() || has_comments()) begin_attribute_list(lists, attribute);
  const std::string set = attribute_set_reference(attribute);
  if (set.empty()) {
    write_attribute_row(lists, declaration, skeleton_row(attribute), fd_out);
    return;
  }
  const std::string reference = "%" + set + ";";
  attribute_row row = skeleton_row(attribute);
  row = attribute_row{row.element, reference, "", "", row.list_source, row.row_source, row.name_source, {}, {}};
  write_attribute_row(lists, declaration, row, fd_out);
}

void write_attributes() {
  write_attributes_banner(fd_out);
  if (!attribute0) {
    write_trailing_comments(sections, fd_out);
    return;
  }
  report(console_text, stdout, "\n");
  attribute_lists lists;
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next)
    build_attrib_rec(lists, attribute);
  end_attribute_lists(lists, fd_out);
  write_trailing_comments(sections, fd_out);
}

// The lines that make declarations of the skeleton DTD, by their offsets: what the comments go with.
std::vector<std::size_t> declaring_sources() {
  std::vector<std::size_t> sources;
  for (const entity_node* entity = entity0; entity; entity = entity->next) sources.push_back(entity->source);
  for (const element_node* head : declared_groups()) sources.push_back(head->source);
  for (std::size_t at = 0; at < attribute_sets().size(); ++at)
    if (is_declared_attribute_set(at)) sources.push_back(attribute_sets()[at].source);
  for (const declaration_line& line : read_declaration_lines()) sources.push_back(line.source);
  for (element_node* element : element_lines_in_order())
    if (skeleton_declares(element)) sources.push_back(element->source);
  open_list list;
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next)
    if (!is_attribute_set_row(attribute) && begins_attribute_list(list, attribute))
      sources.push_back(attribute_list_source(attribute));
  return sources;
}

}  // namespace

attribute_row skeleton_row(const attribute_node* attribute) {
  attribute_row row{attribute->elem_name, attribute->attr_name, attribute->decl_value, attribute->default_value,
                    attribute->source, attribute->source, std::nullopt, std::nullopt, std::nullopt};
  std::size_t from = attribute->source;
  row.name_source = word_place(attribute->source, attribute->attr_name, from);
  row.value_source = word_place(attribute->source, attribute->decl_value, from);
  // A reference written "%name" on the line is "%name;" in the DTD.
  if (!row.value_source && attribute->decl_value.size() > 1 && attribute->decl_value[0] == '%')
    row.value_source = word_place(attribute->source,
                                  std::string_view(attribute->decl_value).substr(0, attribute->decl_value.size() - 1), from);
  row.default_source = word_place(attribute->source, attribute->default_value, from);
  return row;
}

void write_skeleton_dtd() {
  if (has_comments()) attach_comments(declaring_sources());
  if (SGML_declaration) write_default_decl();
  write_dtd_header();
  write_entities();
  write_elements();
  write_attributes();
}

void write_entities() {
  const bool alone = type_output == type_entities;  // -X: the entity part is the whole output
  if (alone && has_comments()) {
    attach_comments(declaring_sources());
    write_head_comments(fd_out);
  }
  if (element0) {
    mark_stream(fd_out, element0->source);
    write_entities_banner(fd_out);
    put_text(fd_out, "<!ENTITY % doctype \"" + element0->name + "\"\t-- Document type GI -->\n\n");
  }
  write_parameter_entities();
  write_declarations();
  if (alone) {
    marked_sections none;
    write_trailing_comments(none, fd_out);
  }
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
  declaration = line_writer{};
  sections = marked_sections{};
  attribute_list = open_list{};
  reset_parameter_entities_part();
}
