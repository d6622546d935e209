// <DECLARATIONS>: the notations, the entities that have a keyword or an external identifier,
// the short reference maps and their USEMAP declarations, each written anew on one line.
#include <string>

#include "description.h"

// The result starts with a space, so callers append it straight after a name. With neither
// identifier it is a bare SYSTEM, which leaves the system to find the entity; a public identifier
// alone gives PUBLIC and one literal.
std::string write_external_id(bool has_public, const std::string& public_id, bool has_system,
                              const std::string& system_id) {
  std::string out;
  if (has_public) out = " PUBLIC " + write_minimum_literal(public_id);
  else out = " SYSTEM";
  if (has_system) out += " " + write_minimum_literal(system_id);
  return out;
}

namespace {

// Each keyword carries its own trailing space, so a plain text entity, which has none, adds
// nothing before its literal.
const char* keyword_of(entity_decl::entity_kind kind) {
  switch (kind) {
    case entity_decl::cdata: return "CDATA ";
    case entity_decl::sdata: return "SDATA ";
    case entity_decl::pi: return "PI ";
    case entity_decl::starttag: return "STARTTAG ";
    case entity_decl::endtag: return "ENDTAG ";
    case entity_decl::ms: return "MS ";
    case entity_decl::md: return "MD ";
    default: return "";
  }
}

}  // namespace

std::string write_entity_declaration(const entity_decl& entity, const function_chars& functions) {
  std::string out = "<!ENTITY ";
  if (entity.parameter) out += "% ";
  // The default entity is held with an empty name; a reference to an undeclared entity falls back
  // on it.
  out += entity.name.empty() ? "#DEFAULT" : entity.name;
  if (entity.kind != entity_decl::external) {
    out += " ";
    out += keyword_of(entity.kind);
    // The last argument keeps the line ends of an XML DTD's text as line ends. An SDATA entity x
    // with text abc becomes <!ENTITY x SDATA, then the literal and the closing bracket.
    return out + write_parameter_literal(entity.replacement, functions, false, true) + ">";
  }
  out += write_external_id(entity.has_public, entity.public_id, entity.has_system, entity.system_id);
  if (!entity.data_keyword.empty()) out += " " + entity.data_keyword;
  if (!entity.notation.empty()) out += " " + entity.notation;
  // What cannot be written, such as data attributes, is only noted on standard error; the
  // declaration still goes out without it.
  for (const std::string& what : entity.unsupported) write_note(entity.name, what + " are left out");
  return out + ">";
}

std::string write_short_reference_map(const short_reference_map& map, const function_chars& functions) {
  std::string out = "<!SHORTREF " + map.name;
  for (const auto& entry : map.entries) {
    char_text delimiter;
    out += " " + write_parameter_literal(entry.first, functions, false) + " " + entry.second;
  }
  return out + ">";
}

std::string write_notation_declaration(const notation_decl& notation) {
  return "<!NOTATION " + notation.name +
         write_external_id(notation.has_public, notation.public_id, notation.has_system, notation.system_id) + ">";
}

// The lines are gathered apart from out, so that the section heading appears only when there is
// something under it. Notations come before the entities that may name them, and maps before the
// USEMAP declarations that use them.
void write_declaration_section(const dtd_model& model, std::string& out) {
  std::string lines;
  for (const notation_decl& notation : model.notations)
    write_declaration_lines(write_notation_declaration(notation), notation.name, lines);
  for (const entity_decl& entity : model.entities)
    if (!is_plain_text_entity(entity, model.functions) && !is_doctype_entity(entity))
      write_declaration_lines(write_entity_declaration(entity, model.functions),
                              (entity.parameter ? "%" : "") + entity.name, lines);
  for (const short_reference_map& map : model.short_reference_maps)
    write_declaration_lines(write_short_reference_map(map, model.functions), map.name, lines);
  for (const std::string& name : model.element_order) {
    // Every name in element_order has a record in elements, as the reader fills both, so at()
    // finds it. A usemap of #EMPTY on element pre gives <!USEMAP #EMPTY pre>.
    const element_decl& element = model.elements.at(name);
    if (!element.usemap.empty()) lines += "<!USEMAP " + element.usemap + " " + name + ">\n";
  }
  // These notes come before the early return, so they are given even when the section is empty.
  for (const std::string& what : model.unsupported) write_note("DTD", what + " are left out");
  if (lines.empty()) return;
  out += "<DECLARATIONS>\n" + lines;
}
