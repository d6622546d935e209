// The texts of the DTD that the description writes as they are, names and external identifiers,
// checked before anything is written: each must come back from the description as the same
// text, or the DTD is refused. (Entity texts, defaults and delimiters are written as literals
// with character references, which hold any character.)
#include <string>
#include <string_view>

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

  // what names the kind of name, what_name (when given) the attribute whose value it is.
  void check_name(std::string_view name, std::string_view what, std::string_view what_name = {}) {
    for (unsigned char c : name) {
      if (is_name_byte(c)) continue;
      std::string subject(what);
      subject += what_name;
      subject += ' ';
      subject += name;
      refuse(subject, "holds the character " + shown(c) + ", which a name in a description cannot hold");
      return;
    }
  }

  void check_identifier(const std::string& id, std::string_view what, bool parameter, const std::string& name) {
    const std::string fault = identifier_fault(id);
    if (fault.empty()) return;
    const std::string subject = (parameter ? "%" : "") + name;
    refuse(subject, "its " + std::string(what) + " holds " + fault + ", which a description line cannot hold");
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

void check_group_names(const std::string& declared_value, const std::string& attribute, text_checker& checker) {
  const std::size_t open = declared_value.find('(');
  if (open == std::string::npos) return;
  const std::string_view value(declared_value);
  std::size_t start = open + 1;
  for (std::size_t i = start; i < value.size(); i++) {
    const char c = value[i];
    if (c != '|' && c != ')') continue;
    checker.check_name(value.substr(start, i - start), "a value of attribute ", attribute);
    start = i + 1;
  }
}

void check_entity(const entity_decl& entity, text_checker& checker) {
  if (!entity.name.empty()) checker.check_name(entity.name, "entity");
  if (entity.has_public) checker.check_identifier(entity.public_id, "public identifier", entity.parameter, entity.name);
  if (entity.has_system) checker.check_identifier(entity.system_id, "system identifier", entity.parameter, entity.name);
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
      check_group_names(attribute.declared_value, attribute.name, checker);
    }
  for (const entity_decl& entity : model.entities) check_entity(entity, checker);
  for (const notation_decl& notation : model.notations) {
    checker.check_name(notation.name, "notation");
    if (notation.has_public) checker.check_identifier(notation.public_id, "public identifier", false, notation.name);
    if (notation.has_system) checker.check_identifier(notation.system_id, "system identifier", false, notation.name);
  }
  for (const short_reference_map& map : model.short_reference_maps) {
    checker.check_name(map.name, "short reference map");
    for (const auto& entry : map.entries) checker.check_name(entry.second, "entity");
  }
  return checker.ok();
}
