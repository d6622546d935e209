// A parser message said again in the words of a description author: what is wrong, in which
// declaration, with the element's (or entity's) name. The parser tells the kind of mistake by its
// message number; the text of our own DTD at the place of the message tells the rest.
#include <string>
#include <string_view>

#include "check/check.h"

namespace {

bool is_connector(char c) { return c == ',' || c == '|' || c == '&'; }
bool is_occurrence(char c) { return c == '*' || c == '+' || c == '?'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// SGML's name characters under the default declaration: letters, digits, "." and "-".
bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The declaration around an offset of the parsed text: where it starts ("<!"), its keyword and
// its subject (the element, attribute-list element or entity it declares).
struct declaration {
  std::size_t start = std::string::npos;
  std::string keyword;
  std::string subject;
};

std::string_view word_at(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  const std::size_t first = at;
  while (at < text.size() && !is_blank(text[at]) && text[at] != '>' && text[at] != '"' &&
         text[at] != '\'')
    ++at;
  return text.substr(first, at - first);
}

declaration declaration_at(std::string_view text, std::size_t offset, const std::string& document) {
  declaration found;
  std::size_t start = text.rfind("<!", offset < text.size() ? offset : text.size());
  if (start == std::string::npos) return found;
  found.start = start;
  std::size_t at = start + 2;
  found.keyword = std::string(word_at(text, at));
  std::string_view subject = word_at(text, at);
  if (found.keyword == "ENTITY" && subject == "%") subject = word_at(text, at);
  found.subject = subject == "%doctype;" ? document : std::string(subject);
  return found;
}

// The groups open at offset in an element declaration's model: the connector each has used so
// far (0 for none yet), innermost last.
std::string open_groups(std::string_view text, std::size_t from, std::size_t offset) {
  std::string connectors;
  for (std::size_t at = from; at < offset && at < text.size(); ++at) {
    const char c = text[at];
    if (c == '(') connectors += '\0';
    if (c == ')' && !connectors.empty()) connectors.pop_back();
    if (is_connector(c) && !connectors.empty() && connectors.back() == '\0') connectors.back() = c;
  }
  return connectors;
}

char previous_mark(std::string_view text, std::size_t offset) {
  while (offset > 0 && is_blank(text[offset - 1])) --offset;
  return offset > 0 ? text[offset - 1] : '\0';
}

// The name in which offset stands, the characters around it up to a delimiter.
std::string_view name_around(std::string_view text, std::size_t offset) {
  auto inside = [](char c) { return !is_blank(c) && c != '(' && c != ')' && !is_connector(c) &&
                                    !is_occurrence(c) && c != '>' && c != '"'; };
  std::size_t first = offset;
  while (first > 0 && inside(text[first - 1])) --first;
  std::size_t end = offset;
  while (end < text.size() && inside(text[end])) ++end;
  return text.substr(first, end - first);
}

std::string model_syntax(std::string_view text, std::size_t offset, const declaration& at) {
  const std::string of = "the content model of " + quoted(at.subject);
  const std::size_t model = text.find('(', at.start);
  const char c = offset < text.size() ? text[offset] : '\0';
  if (model == std::string::npos || offset < model) {
    if (!is_name_character(c))
      return "the element name " + quoted(name_around(text, offset)) + " holds " + quoted(std::string(1, c)) +
             ", which is not a name character in SGML (letters, digits, '.' and '-')";
    return "the declaration of element " + quoted(at.subject) + " is not valid SGML";
  }
  const std::string groups = open_groups(text, model, offset);
  const char before = previous_mark(text, offset);
  if (is_connector(c) && !groups.empty() && groups.back() != '\0' && groups.back() != c)
    return of + " mixes the connectors " + quoted(std::string(1, groups.back())) + " and " +
           quoted(std::string(1, c)) + " in one group; give each kind of connector a group of its own";
  if (is_occurrence(c) && before == ';')
    return of + " puts " + quoted(std::string(1, c)) +
           " after a parameter entity reference; put the reference in a group of its own, as in (%name;)" +
           std::string(1, c);
  if (c == ')' && before == '(')
    return of + " is an empty group '()': no child line stands one level below " + quoted(at.subject);
  if ((c == ')' || is_connector(c)) && (is_connector(before) || before == '('))
    return of + " has " + quoted(std::string(1, before)) + " with no element after it";
  if (c == '>' && !groups.empty())
    return of + " leaves " + std::to_string(groups.size()) + (groups.size() == 1 ? " group" : " groups") +
           " open: a '(' has no matching ')'";
  if (c == ')' && groups.empty())
    return of + " has a ')' with no matching '('";
  if (groups.empty() && c != '>') {
    std::size_t end = text.find('>', offset);
    if (end == std::string::npos) end = text.size();
    std::string_view after = text.substr(offset, end - offset);
    while (!after.empty() && is_blank(after.back())) after.remove_suffix(1);
    if (c == ')' || is_connector(c))
      return of + " is closed before its last child: a ')' with no matching '(' comes earlier";
    return "the text " + quoted(after) + " after the content model of " + quoted(at.subject) +
           " is no exception group; write +(name|...) or -(name|...)";
  }
  if (!is_name_character(c) && !is_blank(c) && c != '#' && c != '%' && c != ';')
    return "the name " + quoted(name_around(text, offset)) + " in " + of + " holds " + quoted(std::string(1, c)) +
           ", which is not a name character in SGML (letters, digits, '.' and '-')";
  return of + " is not valid SGML at " + quoted(std::string(1, c));
}

std::string syntax(std::string_view text, std::size_t offset, const declaration& at) {
  if (at.keyword == "ELEMENT") return model_syntax(text, offset, at);
  const char c = offset < text.size() ? text[offset] : '\0';
  if (at.keyword == "ATTLIST")
    return "the attribute list of " + quoted(at.subject) + " is not valid SGML at " + quoted(std::string(1, c));
  if (at.keyword == "ENTITY")
    return "the declaration of entity " + quoted(at.subject) + " is not valid SGML at " +
           quoted(std::string(1, c)) + " (a quote inside its text, or text after it?)";
  if (at.keyword.empty()) return "the DTD is not valid SGML here";
  return "the " + at.keyword + " declaration is not valid SGML at " + quoted(std::string(1, c));
}

}  // namespace

std::string parser_finding_text(const parser_message& message, std::string_view text, std::size_t offset,
                                const std::string& document) {
  const declaration at = declaration_at(text, offset, document);
  switch (message.kind) {
    case parser_syntax:
    case parser_group_open:
      return syntax(text, offset, at);
    case parser_entity_undefined:
      return "parameter entity " + quoted(name_around(text, offset + 1)) +
             " is used but never declared: declare it under <ENTITIES>, or as a '%' element with -G";
    case parser_entity_end_in_group:
      return "the text of a parameter entity used in the content model of " + quoted(at.subject) +
             " does not close the group it opens";
    case parser_element_twice:
      return "element " + quoted(at.subject) +
             " is declared twice: SGML does not tell upper from lower case in names, so names that differ "
             "only in case are one element";
    case parser_attlist_twice:
      return "the attributes of " + quoted(at.subject) +
             " are given in two runs, which makes two attribute lists for one element; give them together";
    case parser_attribute_twice:
      return "an attribute of " + quoted(at.subject) + " is given twice (names that differ only in case are one)";
    case parser_id_twice:
      return "element " + quoted(at.subject) + " has two ID attributes; SGML allows one";
    case parser_id_default:
      return "an ID attribute of " + quoted(at.subject) + " needs the default #IMPLIED or #REQUIRED";
    case parser_bad_default:
      return "the default of an attribute of " + quoted(at.subject) + " is not one of the values of its group";
    case parser_not_reserved:
      return "the declared value " + quoted(name_around(text, offset)) + " of an attribute of " +
             quoted(at.subject) + " is not an SGML keyword (CDATA, ID, NAME, NUMBER, ...)";
    case parser_doctype_undeclared:
      return "the document element " + quoted(document) + " gets no valid declaration";
    case parser_quantity:
      return "a limit of the SGML declaration is exceeded here (a name, a text or a model too long; "
             "message " + std::to_string(message.number) + ")";
    case parser_other:
      break;
  }
  if (at.keyword.compare(0, 2, "--") == 0)
    return "the SGML parser rejects the DTD here (message " + std::to_string(message.number) +
           "): a quote or a group of an earlier line may be left open";
  if (!at.keyword.empty() && !at.subject.empty())
    return "the SGML parser rejects the " + at.keyword + " declaration of " + quoted(at.subject) + " (message " +
           std::to_string(message.number) + ")";
  return "the SGML parser rejects the DTD here (message " + std::to_string(message.number) + ")";
}
