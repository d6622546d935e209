// The element declarations of the XML DTD: each element's model converted to what XML allows,
// with a warning for each change and for the exceptions that XML cannot say.
#include <algorithm>
#include <string>

#include "declaration_line_comments.h"
#include "dtd/dtd_layout.h"
#include "dtd/xml_places.h"
#include "dtd/xml_writer.h"

namespace {

// Called only when no exception could be kept as a reference. One warning covers the whole
// exception text, however many groups it has.
void warn_about_exceptions(const element_node* element) {
  if (element->inclusion.empty()) return;
  // Counts the exception text back from the end of the line, but never past the element's own
  // start: with a line from 40 to 70, a text of 12 gives 58, and one of 35 gives 40.
  const std::size_t source = line_end(element->source) -
                             std::min(line_end(element->source) - element->source, element->inclusion.size());
  // A sign counts only at the start of the text or after a space, so a hyphen inside a name is not
  // taken for an exclusion; "-(a) +(b)" sets both flags.
  const std::string& text = element->inclusion;
  const bool inclusions = text[0] == '+' || text.find(" +") != std::string::npos;
  const bool exclusions = text[0] == '-' || text.find(" -") != std::string::npos;
  const std::string what = inclusions && exclusions ? "inclusions and exclusions"
                           : inclusions             ? "inclusions"
                           : exclusions             ? "exclusions"
                                                    : "exceptions";
  warn_xml(source, "XML has no " + what + ": " + element->inclusion + " of " + declared_element_name(element->name) +
                       " is left out");
}

// The name is a parameter because a name group passes this function on as a callback; the model,
// comment and exceptions still come from the element.
void write_element_declaration(const element_node* element, const std::string& name) {
  static std::string model;  // reused from element to element, so that it keeps its room
  line_writer& declaration = xml_declaration;
  start_element_declaration(declaration, name, name_source(element), mark_place::keyword);
  put_piece(declaration, " ");
  if (const std::string kept = xml_minimization_reference(element); !kept.empty()) put_piece(declaration, kept + " ");
  write_declaration(declaration, fd_out);  // a model that ends the run leaves this line written
  create_content_model(element, model);
  xml_declared_model given;
  // Only this branch can fill given.declared; after the other it stays empty and content.text is
  // written.
  if (has_model_references() && model_reference(element))
    given = xml_model_reference_content(name, model);
  else
    given.content = convert_element_content(name, declared_content(model), xml_model_names);
  const xml_content& content = given.content;
  add_model_warnings(content, model_children(), element);
  // All or nothing: one token that is not a reference to an empty entity makes this empty, and the
  // warning then covers the whole text.
  const std::string kept_exceptions = xml_exception_references(element);
  if (kept_exceptions.empty()) warn_about_exceptions(element);
  // The watcher gets the converted model, even where the declaration shows given.declared instead.
  if (xml_watcher) xml_watcher->element(element, name, content.text);
  start_content_model(declaration, xml_model_rule);
  put_piece(declaration, given.declared.empty() ? content.text : given.declared);
  end_wrap(declaration);
  if (!kept_exceptions.empty()) put_piece(declaration, " " + kept_exceptions);
  put_piece(declaration, " >" + xml_element_comment(element) + "\n");
  write_declaration(declaration, fd_out);
}

}  // namespace

void write_xml_elements() {
  write_elements_banner(fd_out, false);
  if (!has_modular_forms()) {
    for (const element_node* element = element0; element; element = element->next)
      if (is_xml_element(element)) write_element_declaration(element, declared_element_name(element->name));
    return;
  }
  for (const element_node* element : element_lines_in_order()) {
    if (!is_xml_element(element)) continue;
    write_comments_before(element->source, xml_sections, fd_out);
    // Switches are entered after the comments before the element and ahead of its declaration, so
    // the declaration falls under the switches of its source line.
    enter_switches(xml_sections, switches_at(element->source), fd_out);
    if (has_name_groups() && is_name_group(element)) {
      write_name_group_declarations(element, write_element_declaration);
      continue;
    }
    write_element_declaration(element, declared_element_name(element->name));
  }
  // Closes what the last element written left open, even if skipped elements follow it.
  leave_switches(xml_sections, fd_out);
}
