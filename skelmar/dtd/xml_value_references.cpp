// A declared value's group that refers to parameter entities, "(%notation.class;)", "(a|%more;)"
// or "NOTATION (%notation.class;)", in the XML DTD: the references stay where the group, each entity's text read in
// (the references in those texts too), is XML's enumeration, name tokens parted by "|", none of
// them twice; else the group is converted as any declared value, with a warning.
#include <string>
#include <string_view>
#include <unordered_set>

#include "dtd/xml_writer.h"
#include "modular.h"

namespace {

bool is_reference_name_char(char c) {
  return !(c == ' ' || c == '|' || c == ';' || c == '(' || c == ')' || c == '%' || c == ',' || c == '&' ||
           c == '"' || c == '\'');
}

// text with each parameter entity reference replaced by its entity line's text, read in too;
// false where a reference names no entity line or they nest too deep.
bool read_in(std::string_view text, std::string& out, int depth) {
  if (depth > 16) return false;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != '%') {
      out += text[at++];
      continue;
    }
    std::size_t end = at + 1;
    while (end < text.size() && is_reference_name_char(text[end])) ++end;
    if (end == at + 1) return false;
    const parameter_entity_entry* entry = find_parameter_entity(std::string(text.substr(at + 1, end - at - 1)));
    if (!entry || !entry->entity) return false;
    out += ' ';
    if (!read_in(unquoted(entry->entity->text), out, depth + 1)) return false;
    out += ' ';
    at = end < text.size() && text[end] == ';' ? end + 1 : end;
  }
  return true;
}

// The text is XML's enumeration: "(", name tokens parted by "|", ")", blanks anywhere, no token twice.
bool is_enumeration(std::string_view text) {
  std::size_t at = 0;
  const auto blanks = [&] {
    while (at < text.size() && text[at] == ' ') ++at;
  };
  blanks();
  if (at == text.size() || text[at] != '(') return false;
  ++at;
  std::unordered_set<std::string> seen;
  for (;;) {
    blanks();
    std::size_t end = at;
    while (end < text.size() && is_reference_name_char(text[end])) ++end;
    const std::string token(text.substr(at, end - at));
    if (token.empty() || !is_xml_name_token(token) || !seen.insert(token).second) return false;
    at = end;
    blanks();
    if (at < text.size() && text[at] == '|') {
      ++at;
      continue;
    }
    break;
  }
  if (at == text.size() || text[at] != ')') return false;
  ++at;
  blanks();
  return at == text.size();
}

// Where the group begins: 0, or after "NOTATION " (in any case) for a group of notations.
std::size_t group_start(const std::string& value) {
  if (!value.empty() && value[0] == '(') return 0;
  const std::size_t open = value.find('(');
  if (open == std::string::npos || open < 8) return std::string::npos;
  for (std::size_t at = 0; at < 8; ++at)
    if ((value[at] & ~0x20) != "NOTATION"[at]) return std::string::npos;
  for (std::size_t at = 8; at < open; ++at)
    if (value[at] != ' ') return std::string::npos;
  return open;
}

}  // namespace

bool is_referring_value_group(const std::string& value) {
  return group_start(value) != std::string::npos && value.find('%') != std::string::npos;
}

xml_value xml_value_group_references(const std::string& declared) {
  const std::size_t open = group_start(declared);
  const std::string value = declared.substr(open);
  std::string whole;
  if (read_in(value, whole, 0) && is_enumeration(whole)) {
    xml_value out;
    if (open > 0) out.text = "NOTATION ";
    for (std::size_t at = 0; at < value.size();) {  // the references with their entities' XML names
      if (value[at] != '%') {
        if (value[at] != ' ') out.text += value[at];
        ++at;
        continue;
      }
      std::size_t end = at + 1;
      while (end < value.size() && is_reference_name_char(value[end])) ++end;
      const std::string name = value.substr(at + 1, end - at - 1);
      const parameter_entity_entry* entry = find_parameter_entity(name);
      out.text += "%" + (entry->xml_name.empty() ? name : entry->xml_name) + ";";
      at = end < value.size() && value[end] == ';' ? end + 1 : end;
    }
    return out;
  }
  return xml_declared_value(declared);
}
