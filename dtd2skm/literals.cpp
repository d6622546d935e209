// Literals for entity texts and external identifiers. A description line holds no TAB, and the
// entity loader takes the text from one quote character to the next one of the same kind, so
// every character that would end the literal, start a reference or cannot stand on the line is
// written as a character reference.
#include <cctype>
#include <string>

#include "description.h"

namespace {

// XML: a record end followed by a record start is the line end of the file it was read from.
// With `line_ends`, it is written as one, unless the next line would then be empty or begin with
// ";" or "<", which a description line cannot.
std::string write_xml_reference(const char_text& text, size_t& i, const function_chars& functions, bool parameter,
                                bool line_ends) {
  char32_t c = text[i];
  if (c == functions.re && i + 1 < text.size() && text[i + 1] == functions.rs) {
    i++;
    char32_t next = i + 1 < text.size() ? text[i + 1] : U'"';
    if (line_ends && next != functions.re && next != U';' && next != U'<') return "\n";
    return parameter ? " " : "&#10;";
  }
  if (parameter && (c == functions.re || c == functions.rs || c == functions.tab)) return " ";
  return "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
}

std::string write_char_reference(char32_t c, const function_chars& functions, bool parameter) {
  // In a parameter entity the record boundaries and TABs only separate parameters: a blank does.
  if (parameter && (c == functions.re || c == functions.rs || c == functions.tab)) return " ";
  if (c == functions.re) return "&#RE;";
  if (c == functions.rs) return "&#RS;";
  if (c == functions.tab) return "&#TAB;";
  return "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
}

// XML: an "&" that starts no reference ("&name;" or "&#") cannot stand in an entity value; as a
// character reference it gives the same replacement text.
bool is_lone_ampersand(const char_text& text, size_t i) {
  size_t end = i + 1;
  while (end < text.size() && (std::isalnum(static_cast<int>(text[end] < 128 ? text[end] : 'a')) ||
                               text[end] == U'.' || text[end] == U'-' || text[end] == U'_' || text[end] == U':'))
    end++;
  if (end < text.size() && text[end] == U'#' && end == i + 1) return false;
  return end == i + 1 || end >= text.size() || text[end] != U';';
}

}  // namespace

std::string write_parameter_literal(const char_text& text, const function_chars& functions, bool parameter,
                                    bool line_ends) {
  bool has_double = text.find(U'"') != char_text::npos;
  bool has_single = text.find(U'\'') != char_text::npos;
  char quote = has_double && !has_single ? '\'' : '"';
  std::string out(1, quote);
  for (size_t i = 0; i < text.size(); i++) {
    char32_t c = text[i];
    bool starts_reference = (c == U'&' && i + 1 < text.size() && text[i + 1] == U'#') || c == U'%' ||
                            (!functions.named && c == U'&' && is_lone_ampersand(text, i));
    if (c == static_cast<char32_t>(quote) || starts_reference || c < 32 || c > 126) {
      out += functions.named ? write_char_reference(c, functions, parameter)
                             : write_xml_reference(text, i, functions, parameter, line_ends);
      continue;
    }
    out += static_cast<char>(c);
  }
  return out + quote;
}

std::string write_minimum_literal(const std::string& text) {
  char quote = text.find('"') != std::string::npos ? '\'' : '"';
  return quote + text + quote;
}
