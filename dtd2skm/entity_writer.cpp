// <ENTITIES>: the internal text entities, general and parameter, with their replacement texts.
// A long text is continued on lines that begin with the blank it was broken at (line_wrap.cpp);
// skelmar joins the lines of a text with nothing between them.
#include <algorithm>
#include <string>
#include <string_view>

#include "description.h"
#include "description_limits.h"

// Where skelmar starts the text after a short name: behind "<!ENTITY " and the name column at the
// default tag width.
constexpr size_t entity_text_column = std::string_view("<!ENTITY ").size() + default_tag_width + declared_name_room;

// skelmar breaks a long entity declaration after a blank, comma or bar from column entity_wrap
// on and indents the next line, which puts a line end and blanks into the text. Between the
// tokens of a declaration that changes nothing, but the text of a general entity, or a literal
// inside a parameter entity, would change: such an entity is written in <DECLARATIONS>, which
// skelmar copies unchanged.
bool skelmar_keeps_text(const entity_decl& entity, const function_chars& functions) {
  if (entity.parameter && entity.replacement.find_first_of(U"\"'") == char_text::npos) return true;
  std::string literal = write_parameter_literal(entity.replacement, functions, false);
  size_t start = std::max(entity_text_column, std::string("<!ENTITY % ").size() + entity.name.size() + 1);
  for (size_t i = 0; i + 1 < literal.size(); i++) {
    char c = literal[i];
    if ((c == ' ' || c == ',' || c == '|') && start + i + 1 >= entity_wrap) return false;
  }
  return true;
}

bool is_plain_text_entity(const entity_decl& entity, const function_chars& functions) {
  return entity.kind == entity_decl::text && !entity.name.empty() && skelmar_keeps_text(entity, functions);
}

// skelmar declares the parameter entity doctype itself, as the name of the document element, and
// its declaration comes first and wins: the DTD's own (one that skelmar wrote, most often) is left
// out, with a note when it says something else.
bool is_doctype_entity(const entity_decl& entity) { return entity.parameter && entity.name == "doctype"; }

void note_doctype_entity(const dtd_model& model, const std::string& root) {
  for (const entity_decl& entity : model.entities) {
    if (!is_doctype_entity(entity)) continue;
    std::string text;
    for (char32_t c : entity.replacement) {
      if (model.fold_general_names && c >= U'A' && c <= U'Z') c += U'a' - U'A';
      text += c < 128 ? static_cast<char>(c) : '?';
    }
    if (entity.kind != entity_decl::text || text != root)
      write_note("%doctype", "left out: skelmar declares this parameter entity as the document element's name");
  }
}

void write_entity_section(const dtd_model& model, std::string& out) {
  bool any = false;
  for (const entity_decl& entity : model.entities) {
    if (!is_plain_text_entity(entity, model.functions) || is_doctype_entity(entity)) continue;
    if (!any) out += "<ENTITIES>\n";
    any = true;
    std::string line = (entity.parameter ? "%" : "") + entity.name + " " +
                       write_parameter_literal(entity.replacement, model.functions, entity.parameter);
    write_text_lines(line, out);
  }
}
