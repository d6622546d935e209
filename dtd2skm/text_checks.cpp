// The texts of the DTD that the description writes as they are, names and external identifiers,
// checked before anything is written: each must come back from the description as the same
// text, or the DTD is refused. (Entity texts, defaults and delimiters are written as literals
// with character references, which hold any character.)
#include <string>

#include "description.h"

namespace {

// A name is written bare on outline, attribute and declaration lines, where blanks, marks,
// connectors, quotes and the delimiters of a declaration would end it or change what it means.
bool is_name_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == ':' || c >= 0x80;
}

// An external identifier stands in a literal of one line: no line end, TAB or other control
// character, and not both quotes, as the literal is closed by the one it opens with.
std::string identifier_fault(const std::string& id) {
  for (unsigned char c : id)
    if (c < 32 || c == 127) return "a TAB, a line end or another control character";
  if (id.find('"') != std::string::npos && id.find('\'') != std::string::npos) return "both quote characters";
  return "";
}

class text_checker {
 public:
  bool ok() const { return ok_; }

  void check_name(const std::string& name, const std::string& what) {
    for (unsigned char c : name) {
      if (is_name_byte(c)) continue;
      refuse(what + " " + name,
             "holds the character " + shown(c) + ", which a name in a description cannot hold");
      return;
    }
  }

  void check_identifier(const std::string& id, const std::string& what, const std::string& subject) {
    const std::string fault = identifier_fault(id);
    if (!fault.empty())
      refuse(subject, "its " + what + " holds " + fault + ", which a description line cannot hold");
  }

 private:
  static std::string shown(unsigned char c) {
    if (c >= 32 && c < 127) return std::string("'") + static_cast<char>(c) + "'";
    return "number " + std::to_string(c);
  }

  void refuse(const std::string& subject, const std::string& text) {
    write_note(subject, text);
    ok_ = false;
  }

  bool ok_ = true;
};

void check_model_names(const content_token& token, text_checker& checker) {
  if (token.kind == content_token::element_token) checker.check_name(token.name, "element");
  for (const content_token& member : token.members) check_model_names(member, checker);
}

void check_group_names(const std::string& declared_value, const std::string& subject, text_checker& checker) {
  const std::size_t open = declared_value.find('(');
  if (open == std::string::npos) return;
  std::string token;
  for (std::size_t i = open + 1; i < declared_value.size(); i++) {
    const char c = declared_value[i];
    if (c != '|' && c != ')') {
      token += c;
      continue;
    }
    checker.check_name(token, subject);
    token.clear();
  }
}

void check_entity(const entity_decl& entity, text_checker& checker) {
  const std::string subject = (entity.parameter ? "%" : "") + entity.name;
  if (!entity.name.empty()) checker.check_name(entity.name, "entity");
  if (entity.has_public) checker.check_identifier(entity.public_id, "public identifier", subject);
  if (entity.has_system) checker.check_identifier(entity.system_id, "system identifier", subject);
  if (!entity.notation.empty()) checker.check_name(entity.notation, "notation");
}

}  // namespace

bool check_description_texts(const dtd_model& model) {
  text_checker checker;
  checker.check_name(model.doctype_name, "document type");
  for (const auto& [name, element] : model.elements) {
    checker.check_name(name, "element");
    check_model_names(element.model, checker);
    for (const std::string& each : element.inclusions) checker.check_name(each, "element");
    for (const std::string& each : element.exclusions) checker.check_name(each, "element");
    if (!element.usemap.empty() && element.usemap != "#EMPTY")
      checker.check_name(element.usemap, "short reference map");
  }
  for (const auto& [element, attributes] : model.attributes)
    for (const attribute_decl& attribute : attributes) {
      checker.check_name(attribute.name, "attribute");
      check_group_names(attribute.declared_value, "a value of attribute " + attribute.name, checker);
    }
  for (const entity_decl& entity : model.entities) check_entity(entity, checker);
  for (const notation_decl& notation : model.notations) {
    checker.check_name(notation.name, "notation");
    if (notation.has_public) checker.check_identifier(notation.public_id, "public identifier", notation.name);
    if (notation.has_system) checker.check_identifier(notation.system_id, "system identifier", notation.name);
  }
  for (const short_reference_map& map : model.short_reference_maps) {
    checker.check_name(map.name, "short reference map");
    for (const auto& entry : map.entries) checker.check_name(entry.second, "entity");
  }
  return checker.ok();
}
