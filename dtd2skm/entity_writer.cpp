// <ENTITIES>: the internal text entities, general and parameter, with their replacement texts.
// A long text is continued on lines that begin with the blank it was broken at; skelmar joins
// the lines of a text with nothing between them.
#include <string>

#include "description.h"

namespace {

constexpr size_t continue_after = 72;  // a text line is broken at the first blank after this column

void write_wrapped(const std::string& line, std::string& out) {
  size_t column = 0;
  for (size_t i = 0; i < line.size(); i++) {
    if (line[i] == ' ' && column >= continue_after && i + 1 < line.size()) {
      out += "\n";
      column = 0;
    }
    out += line[i];
    column++;
  }
  out += "\n";
}

}  // namespace

bool is_plain_text_entity(const entity_decl& entity) {
  return entity.kind == entity_decl::text && !entity.name.empty();
}

void write_entity_section(const dtd_model& model, std::string& out) {
  bool any = false;
  for (const entity_decl& entity : model.entities) {
    if (!is_plain_text_entity(entity)) continue;
    if (!any) out += "<ENTITIES>\n";
    any = true;
    std::string line = (entity.parameter ? "%" : "") + entity.name + " " +
                       write_parameter_literal(entity.replacement, model.functions, entity.parameter);
    write_wrapped(line, out);
  }
}
