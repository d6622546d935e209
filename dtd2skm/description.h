// The writers of the description file. Each appends one section to `out`; notes about what the
// description cannot say exactly go to standard error through write_note.
#ifndef DTD2SKM_DESCRIPTION_H
#define DTD2SKM_DESCRIPTION_H

#include <set>
#include <string>

#include "dtd_model.h"

extern const char* program_name;  // the name the notes and messages begin with (main)

// notes.cpp: "dtd2skm: SUBJECT: TEXT" on standard error.
void write_note(const std::string& subject, const std::string& text);
void note_long_element_line(const std::string& name, std::size_t size);  // a note when size > a line

// model_text.cpp: a content model written as a DTD writes it, "(a|b)*".
std::string write_model(const content_token& token);

// literals.cpp: texts written as literals that a description line can hold; with `line_ends`, the
// line ends of an XML DTD's text stay line ends, for <DECLARATIONS>.
std::string write_parameter_literal(const char_text& text, const function_chars& functions, bool parameter,
                                    bool line_ends = false);
std::string write_minimum_literal(const std::string& text);

// line_wrap.cpp: a text line of <ENTITIES>, continued on further lines when long; a declaration
// of <DECLARATIONS>, broken where a line end changes nothing when it would be too long for
// skelmar's reader (with a note naming `subject` when it cannot be).
void write_text_lines(const std::string& line, std::string& out);
void write_declaration_lines(const std::string& declaration, const std::string& subject, std::string& out);

// text_checks.cpp: whether every name and external identifier of the model comes back from the
// description as the same text; notes each one that would not.
bool check_description_texts(const dtd_model& model);

// header_writer.cpp: the comment lines at the top.
void write_header(const dtd_model& model, const std::string& file, const std::string& root, std::string& out);
// outline_writer.cpp: the element outline from `root` down, then the elements it cannot reach;
// false, with a note, when the outline is deeper than description lines hold.
bool write_outline(const dtd_model& model, const std::string& root, std::string& out);
// outline_writer.cpp: the exceptions written after an element's marks, "-(a) +(b|c)".
std::string write_exceptions(const element_decl& element);
// wrapped_models.cpp: whether the outline writes the element's model inside a group of its own
// (it has an occurrence indicator of its own), and the one note that names those models.
bool needs_group_of_its_own(const element_decl& element);
void note_wrapped_models(const dtd_model& model);
// The same, but for the elements named, whose models are written as the DTD gives them.
void note_wrapped_models(const dtd_model& model, const std::set<std::string>& written_as_given);
// attribute_writer.cpp: <ATTRIBUTES>, one block per element.
void write_attribute_section(const dtd_model& model, std::string& out);
// entity_writer.cpp: <ENTITIES>, the internal text entities.
void write_entity_section(const dtd_model& model, std::string& out);
// minimization_writer.cpp: <MINIMIZATION>, a line per declared element.
void write_minimization_section(const dtd_model& model, std::string& out);
// declaration_writer.cpp: <DECLARATIONS>, what the outline and the other sections cannot say.
void write_declaration_section(const dtd_model& model, std::string& out);
// declaration_writer.cpp: each declaration of <DECLARATIONS> on its own, for the modular writer.
std::string write_external_id(bool has_public, const std::string& public_id, bool has_system,
                              const std::string& system_id);
std::string write_entity_declaration(const entity_decl& entity, const function_chars& functions);
std::string write_notation_declaration(const notation_decl& notation);
std::string write_short_reference_map(const short_reference_map& map, const function_chars& functions);
// entity_writer.cpp: whether <ENTITIES> takes the entity (else <DECLARATIONS> does).
bool is_plain_text_entity(const entity_decl& entity, const function_chars& functions);
// entity_writer.cpp: the parameter entity "doctype", which skelmar declares itself, and the
// note when the DTD's own says something else than the document element's name.
bool is_doctype_entity(const entity_decl& entity);
void note_doctype_entity(const dtd_model& model, const std::string& root);

#endif
