// A parser message said again in the words of a description author: what is wrong, in which
// declaration, with the element's (or entity's) name. The parser tells the kind of mistake by its
// message number; the text of our own DTD at the place of the message tells the rest.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"

namespace {

// In an SGML model ',' asks for the children in that order, '|' for one of them and '&' for all of
// them in any order. One group may use only one of the three, which is why open_groups remembers
// the connector of each group.
bool is_connector(char c) { return c == ',' || c == '|' || c == '&'; }
bool is_occurrence(char c) { return c == '*' || c == '+' || c == '?'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// SGML's name characters under the default declaration: letters, digits, "." and "-".
bool is_name_character(char c) {
  // Any other character, '_' and ':' among them, ends a name for the scans built on this test, and
  // the parser's message then stands at that character.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The parser's own words for a message that has none of ours, after a colon; empty when the
// parser gave none.
std::string parser_words(const sgml_message& message) {
  std::string words = message.words;
  while (!words.empty() && (words.back() == '\n' || words.back() == ' ')) words.pop_back();
  return words.empty() ? "" : " (the parser says: " + words + ")";
}

// The declaration around an offset of the parsed text: where it starts ("<!"), its keyword and
// its subject (the element, attribute-list element or entity it declares).
struct declaration {
  // This stays npos, with both strings empty, when no "<!" stands at or before the offset. Callers
  // test keyword or start to notice it.
  std::size_t start = std::string::npos;
  std::string keyword;
  std::string subject;
};

// Reads the next word from at on and leaves at just behind it, so that calls in a row give the
// words one after another. A word ends at a blank, a '>' or a quote, but not at parentheses, '%'
// or ';': "(a|b)" and "%name;" come out whole. At such an end or at the end of the text the word
// is empty and at stays there. The result is a view into text and lives no longer than it.
std::string_view word_at(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  const std::size_t first = at;
  while (at < text.size() && !is_blank(text[at]) && text[at] != '>' && text[at] != '"' &&
         text[at] != '\'')
    ++at;
  return text.substr(first, at - first);
}

// The search goes backwards and includes a "<!" that begins at offset itself, so an offset on the
// '<' belongs to the declaration starting there, not to the one before. The keyword keeps the case
// in which it is written, and the callers compare it in capitals.
declaration declaration_at(std::string_view text, std::size_t offset, const std::string& document) {
  declaration found;
  std::size_t start = text.rfind("<!", offset < text.size() ? offset : text.size());
  if (start == std::string::npos) return found;
  found.start = start;
  std::size_t at = start + 2;
  found.keyword = std::string(word_at(text, at));
  std::string_view subject = word_at(text, at);
  // A parameter entity has a '%' standing alone before its name: "<!ENTITY % inline ..." gives "%"
  // first and "inline" with the second call.
  if (found.keyword == "ENTITY" && subject == "%") subject = word_at(text, at);
  // The document element may stand in the DTD as the reference %doctype;, which would mean little
  // to the author, so the messages show the document's own name in its place.
  found.subject = subject == "%doctype;" ? document : std::string(subject);
  return found;
}

// The groups open at offset in an element declaration's model: the connector each has used so
// far (0 for none yet), innermost last.
std::string open_groups(std::string_view text, std::size_t from, std::size_t offset) {
  // The string serves as a stack with one character for each open group. For "(a,(b|c" it holds
  // ",|", and a ')' after that leaves ",". The '\0' of a group without a connector counts in
  // size() like any other character, so the size is the depth.
  std::string connectors;
  for (std::size_t at = from; at < offset && at < text.size(); ++at) {
    const char c = text[at];
    if (c == '(') connectors += '\0';
    if (c == ')' && !connectors.empty()) connectors.pop_back();
    // Only the first connector of a group is kept. A later, different one can therefore be
    // compared with it, as model_syntax does to find mixed connectors.
    if (is_connector(c) && !connectors.empty() && connectors.back() == '\0') connectors.back() = c;
  }
  return connectors;
}

// The last character before offset that is not a blank, or '\0' when there is none. The character
// at offset itself is not looked at.
char previous_mark(std::string_view text, std::size_t offset) {
  while (offset > 0 && is_blank(text[offset - 1])) --offset;
  return offset > 0 ? text[offset - 1] : '\0';
}

// The name in which offset stands, the characters around it up to a delimiter.
std::string_view name_around(std::string_view text, std::size_t offset) {
  // '%', ';', '#' and characters that are invalid in a name count as inside, so "%x;" and "a_b"
  // come out whole. The offset may equal text.size() but must not pass it, since both the backward
  // loop and substr work from it.
  auto inside = [](char c) { return !is_blank(c) && c != '(' && c != ')' && !is_connector(c) &&
                                    !is_occurrence(c) && c != '>' && c != '"'; };
  std::size_t first = offset;
  while (first > 0 && inside(text[first - 1])) --first;
  std::size_t end = offset;
  while (end < text.size() && inside(text[end])) ++end;
  return text.substr(first, end - first);
}

// Guesses the mistake from the character c at the offset, the last mark before it and the groups
// open there. The order of the tests matters: the narrow cases come first and the later ones rely
// on the earlier ones having returned.
std::string model_syntax(std::string_view text, std::size_t offset, const declaration& at) {
  const std::string of = "the content model of " + quoted(at.subject);
  const std::size_t model = text.find('(', at.start);
  const char c = offset < text.size() ? text[offset] : '\0';
  // An element without a model group, such as an EMPTY one, makes the search find a '(' of a later
  // declaration or nothing. In both cases the offset lies before it and the fault is looked for in
  // the name and what follows it: in "<!ELEMENT a_b" the message stands at '_' and the text names
  // 'a_b'.
  if (model == std::string::npos || offset < model) {
    if (!is_name_character(c))
      return "the element name " + quoted(name_around(text, offset)) + " holds " + quoted(std::string(1, c)) +
             ", which is not a name character in SGML (letters, digits, '.' and '-')";
    return "the declaration of element " + quoted(at.subject) + " is not valid SGML";
  }
  // Only what stands before the offset is counted, so a '(' or ')' at the offset has not yet
  // changed the groups.
  const std::string groups = open_groups(text, model, offset);
  const char before = previous_mark(text, offset);
  // In "(a,b|c)" at the '|' the innermost group already holds ',', so the two connectors clash.
  if (is_connector(c) && !groups.empty() && groups.back() != '\0' && groups.back() != c)
    return of + " mixes the connectors " + quoted(std::string(1, groups.back())) + " and " +
           quoted(std::string(1, c)) + " in one group; give each kind of connector a group of its own";
  if (is_occurrence(c) && before == ';')
    return of + " puts " + quoted(std::string(1, c)) +
           " after a parameter entity reference; put the reference in a group of its own, as in (%name;)" +
           std::string(1, c);
  // This must come before the next test, which an empty group would meet too, with a less helpful
  // text.
  if (c == ')' && before == '(')
    return of + " is an empty group '()': no child line stands one level below " + quoted(at.subject);
  // Catches "(a,)" and "(a,,b)", where a connector has nothing after it, and "(,a)", where the '('
  // is followed by a connector at once.
  if ((c == ')' || is_connector(c)) && (is_connector(before) || before == '('))
    return of + " has " + quoted(std::string(1, before)) + " with no element after it";
  // The declaration ends while the stack is not empty: "((a,b>" leaves two groups open, "((a,b)>"
  // one.
  if (c == '>' && !groups.empty())
    return of + " leaves " + std::to_string(groups.size()) + (groups.size() == 1 ? " group" : " groups") +
           " open: a '(' has no matching ')'";
  if (c == ')' && groups.empty())
    return of + " has a ')' with no matching '('";
  // With no group open the model is already complete, so what stands here comes after it. In
  // "(a),b)" at the ',' the model was closed too early; in "(a,b) foo>" the text up to the '>',
  // without its trailing blanks, is quoted as 'foo'.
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
  // A new name, keyword or reference begins right after a complete child, so a connector is
  // missing between them. In "(a*b)" at the 'b' the mark before is '*', and the message quotes 'b'
  // and the run 'a*b'.
  if ((is_name_character(c) || c == '#' || c == '%') &&
      (is_name_character(before) || is_occurrence(before) || before == ')' || before == ';')) {
    std::size_t first = offset;  // the child before, with its marks
    while (first > model && !is_blank(text[first - 1]) && text[first - 1] != '(' && !is_connector(text[first - 1]))
      --first;
    // The '#' or '%' is no name character, so it is stepped over first; without that the loop
    // would stop at once and the quoted child would be empty.
    std::size_t end = offset + (c == '#' || c == '%');  // the child after, a keyword or a reference
    while (end < text.size() && is_name_character(text[end])) ++end;
    if (c == '%' && end < text.size() && text[end] == ';') ++end;
    return of + " has no connector before " + quoted(text.substr(offset, end - offset)) + ": children run together as " +
           quoted(text.substr(first, end - first)) + " (write ',', '|' or '&' between them; an empty -S or -O value "
           "leaves it out)";
  }
  // What remains is mostly a stray character in a child's name: "(a_b)" at the '_' gives the name
  // 'a_b' and the character '_'.
  if (!is_name_character(c) && !is_blank(c) && c != '#' && c != '%' && c != ';')
    return "the name " + quoted(name_around(text, offset)) + " in " + of + " holds " + quoted(std::string(1, c)) +
           ", which is not a name character in SGML (letters, digits, '.' and '-')";
  return of + " is not valid SGML at " + quoted(std::string(1, c));
}

// How a declaration of the <DECLARATIONS> section is named: its keyword and its subject.
std::string written_declaration(const declaration& at) {
  std::string name = "the " + at.keyword + " declaration";
  // A subject that begins with '-' is no name, since SGML names start with a letter; it can be the
  // "--" of a comment inside the declaration, and is left out.
  if (!at.subject.empty() && at.subject[0] != '-') name += " of " + quoted(at.subject);
  return name;
}

// ", did you mean #X?" for the default keyword nearest to word, when one is near.
std::string nearest_default(const std::string& word) {
  const char* const keywords[] = {"#IMPLIED", "#REQUIRED", "#FIXED", "#CURRENT", "#CONREF"};
  std::string upper;
  for (char c : word) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  for (const char* keyword : keywords) {
    const std::string_view k(keyword);
    // Near: one letter left out, put in or changed.
    std::size_t i = 0;
    while (i < k.size() && i < upper.size() && k[i] == upper[i]) ++i;
    std::size_t j = 0;
    while (j < k.size() - i && j < upper.size() - i && k[k.size() - 1 - j] == upper[upper.size() - 1 - j]) ++j;
    if (i + j + 1 >= k.size() && i + j + 1 >= upper.size() && upper != k) return "; did you mean " + std::string(k) + "?";
  }
  return "";
}

// The row of an attribute-list declaration in which offset stands: its first field, the attribute's
// name, and whether offset stands in that field. Empty on the declaration's first line, which
// names the element.
std::string attribute_row(std::string_view text, std::size_t offset, const declaration& at, bool& in_name) {
  in_name = false;
  std::size_t line = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  line = line == std::string::npos ? 0 : line + 1;
  if (line <= at.start) return "";
  std::size_t from = line;
  const std::string_view name = word_at(text, from);
  in_name = offset < from;
  return std::string(name);
}

// How to name the name in which offset stands, in a DOCTYPE or an attribute-list declaration.
std::string name_noun(std::string_view text, std::size_t offset, const declaration& at) {
  if (at.keyword == "DOCTYPE") return "the document element's name ";
  bool in_name = false;
  const std::string attribute = attribute_row(text, offset, at, in_name);
  if (attribute.empty()) return "the element name of the attribute list of " + quoted(at.subject) + ", ";
  if (in_name) return "the attribute name ";
  return "in the attribute " + quoted(attribute) + " of " + quoted(at.subject) + ", the value ";
}

std::string syntax(std::string_view text, std::size_t offset, const declaration& at, bool verbatim) {
  const char c = offset < text.size() ? text[offset] : '\0';
  std::size_t after = offset + 1;  // a declaration without its '>' is told at its last character
  while (after < text.size() && is_blank(text[after])) ++after;
  if (verbatim && c != '>' && after > offset + 1 && text.compare(after, 2, "<!") == 0)
    return written_declaration(at) + " has no closing '>' before the next declaration";
  if (verbatim)
    return written_declaration(at) + " is not valid SGML at " + quoted(std::string(1, c)) +
           " (a parameter of another kind or in another order is wanted here)";
  if (at.keyword == "ELEMENT") return model_syntax(text, offset, at);
  const bool name_start = offset > 0 && is_name_character(text[offset - 1]);
  if ((at.keyword == "DOCTYPE" || at.keyword == "ATTLIST") && name_start && !is_name_character(c) && !is_blank(c))
    return name_noun(text, offset, at) + quoted(name_around(text, offset)) + " holds " + quoted(std::string(1, c)) +
           ", which is not a name character in SGML (letters, digits, '.' and '-')";
  if (at.keyword == "ATTLIST")
    return "the attribute list of " + quoted(at.subject) + " is not valid SGML at " + quoted(std::string(1, c));
  if (at.keyword == "ENTITY")
    return "the declaration of entity " + quoted(at.subject) + " is not valid SGML at " +
           quoted(std::string(1, c)) + " (a quote inside its text, or text after it?)";
  if (at.keyword.empty()) return "the DTD is not valid SGML here";
  return "the " + at.keyword + " declaration is not valid SGML at " + quoted(std::string(1, c));
}

// The word after keyword in the declaration that starts at start, or "".
std::string word_after(std::string_view text, std::size_t start, std::string_view keyword) {
  // The search is held to the declaration, up to its first '>', so that a keyword of a later one
  // is not taken. For an entity ending in NDATA gif> the keyword "NDATA" gives "gif". The keyword
  // is matched in the case given.
  const std::size_t end = text.find('>', start);
  const std::string_view declared = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  std::size_t at = declared.find(keyword);
  if (at == std::string::npos) return "";
  at += keyword.size();
  return std::string(word_at(declared, at));
}

// Folds the ASCII letters only, without regard to the locale; these are all the letters that
// is_name_character accepts.
char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_name(std::string_view one, std::string_view other) {
  if (one.size() != other.size()) return false;
  for (std::size_t i = 0; i < one.size(); ++i)
    if (folded(one[i]) != folded(other[i])) return false;
  return true;
}

// The first name that stands twice in the model of the element declaration at start (letter
// case folded, as SGML folds it), or "" when none does; second is set to its second place.
std::string repeated_name(std::string_view text, std::size_t start, std::size_t& second) {
  // Set before any return, so that a caller can rely on npos meaning that no name is repeated.
  second = std::string::npos;
  const std::size_t model = text.find('(', start);
  const std::size_t end = text.find('>', start);
  if (model == std::string::npos || end == std::string::npos || model > end) return "";
  std::vector<std::string_view> names;
  for (std::size_t at = model; at < end;) {
    if (!is_name_character(text[at])) {
      ++at;
      continue;
    }
    std::size_t last = at;
    while (last < end && is_name_character(text[last])) ++last;
    const char before = at > 0 ? text[at - 1] : '\0';
    const std::string_view name = text.substr(at, last - at);
    at = last;
    // #PCDATA and the names of parameter entities are no element names and may stand twice. The
    // position has already moved past the word, so skipping it here cannot loop forever.
    if (before == '#' || before == '%') continue;  // a keyword or a parameter entity
    for (std::string_view earlier : names)
      if (same_name(earlier, name)) {
        // The position is already behind the name, so its length is taken off again. In "(a,b,A)"
        // the repeated name is 'A', as written at its second place, five characters after the '('.
        second = at - name.size();
        return std::string(name);
      }
    names.push_back(name);
  }
  return "";
}

std::string ambiguous(std::string_view text, const declaration& at) {
  std::size_t second = 0;
  const std::string name = repeated_name(text, at.start, second);
  const std::string of = "the content model of " + quoted(at.subject) + " is ambiguous: ";
  const std::string why =
      " (SGML wants each element of a document to match one place of the model without looking ahead)";
  // No name is written twice in the DTD's own text, so the clash must come from names that a
  // reference brings in, which cannot be seen here.
  if (name.empty())
    return of + "one child element can match two of its places, through the text of a parameter entity" + why;
  return of + quoted(name) + " stands in it twice, so that a " + quoted(name) +
         " in a document could match either place" + why + "; keep one of them, or mark them so that they cannot meet";
}

// The group of attribute values that stands at or before offset, and the attribute of its row.
std::string value_group(std::string_view text, std::size_t offset, std::string& attribute) {
  // The attribute's name is taken as the first word of the line that holds the offset, so each
  // attribute must begin a line of its own. For the row "align (left|right) left" with the offset
  // at "right" this gives the group "(left|right)" and the attribute "align". A group without ')'
  // is shown as its '(' alone.
  std::size_t open = text.rfind('(', offset < text.size() ? offset : text.size());
  std::size_t line = text.rfind('\n', offset);
  line = line == std::string::npos ? 0 : line + 1;
  attribute = std::string(word_at(text, line));
  if (open == std::string::npos) return "";
  const std::size_t close = text.find(')', open);
  return std::string(text.substr(open, close == std::string::npos ? 1 : close - open + 1));
}

// The USEMAP declaration whose map no SHORTREF declaration of the text declares, or npos.
std::size_t usemap_without_map(std::string_view text) {
  // Every SHORTREF is compared with each USEMAP, wherever it stands, and the first USEMAP left
  // without one is the answer. The 8 and 10 are the lengths of "<!USEMAP" and "<!SHORTREF"; the
  // keywords must be in capitals, while the map names are compared with case folded.
  for (std::size_t use = text.find("<!USEMAP"); use != std::string::npos; use = text.find("<!USEMAP", use + 1)) {
    std::size_t at = use + 8;
    const std::string_view map = word_at(text, at);
    bool declared = false;
    for (std::size_t map_at = text.find("<!SHORTREF"); map_at != std::string::npos && !declared;
         map_at = text.find("<!SHORTREF", map_at + 1)) {
      std::size_t name_at = map_at + 10;
      declared = same_name(word_at(text, name_at), map);
    }
    if (!declared) return use;
  }
  return std::string::npos;
}

// ---- messages that the parser module passes without a kind of their own ----------------------

// Told apart here by the parser's message number, as their words come from the text around them.
constexpr unsigned entity_end_without_token = 10;  // a parameter entity's text ends where a name is wanted
constexpr unsigned token_twice_in_group = 13;      // a name or a value twice in one group
constexpr unsigned not_minimum_data = 16;          // a character that a public identifier may not hold
// A public identifier that is no formal one: "//" missing, no blank after the text class, an
// unknown text class, a language that is not in capitals.
constexpr unsigned first_not_formal = 161;
constexpr unsigned last_not_formal = 164;

bool is_not_formal(const parser_message& message) {
  return message.kind == parser_other && message.number >= first_not_formal && message.number <= last_not_formal;
}

// The parameter entity reference that ends at or before offset in the declaration that starts
// at start: the offset of its '%', or npos.
std::size_t reference_before(std::string_view text, std::size_t start, std::size_t offset) {
  const std::size_t percent = text.rfind('%', offset < text.size() ? offset : text.size());
  if (percent == std::string::npos || percent < start) return std::string::npos;
  std::size_t end = percent + 1;
  while (end < text.size() && is_name_character(text[end])) ++end;
  if (end < text.size() && text[end] == ';') ++end;
  while (end < offset && is_blank(text[end])) ++end;
  return end >= offset ? percent : std::string::npos;
}

// The name of the reference at offset (its '%'), as the description writes it: "%name".
std::string reference_name(std::string_view text, std::size_t offset) {
  std::size_t end = offset + 1;
  while (end < text.size() && is_name_character(text[end])) ++end;
  return std::string(text.substr(offset, end - offset));
}

// The quoted text of the parameter entity name (without its '%') as the text declares it, its
// quotes left out; empty when the text declares no such entity.
std::string_view parameter_entity_text(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find("<!ENTITY"); at != std::string_view::npos; at = text.find("<!ENTITY", at + 1)) {
    std::size_t next = at + 8;
    if (word_at(text, next) != "%" || word_at(text, next) != name) continue;
    while (next < text.size() && is_blank(text[next])) ++next;
    if (next >= text.size() || (text[next] != '"' && text[next] != '\'')) return {};
    const std::size_t close = text.find(text[next], next + 1);
    return close == std::string_view::npos ? std::string_view() : text.substr(next + 1, close - next - 1);
  }
  return {};
}

// The first name of group that stands in it a second time, letter case folded as SGML folds it:
// the first spelling and the second; false when no name does.
bool name_twice(std::string_view group, std::string& first, std::string& second) {
  std::vector<std::string_view> names;
  for (std::size_t at = 0; at < group.size();) {
    if (!is_name_character(group[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < group.size() && is_name_character(group[end])) ++end;
    const std::string_view name = group.substr(at, end - at);
    const bool keyword = at > 0 && (group[at - 1] == '#' || group[at - 1] == '%');
    at = end;
    if (keyword) continue;
    for (std::string_view earlier : names)
      if (same_name(earlier, name)) {
        first = std::string(earlier);
        second = std::string(name);
        return true;
      }
    names.push_back(name);
  }
  return false;
}

// "'a' twice", or "'a' and 'A', which are one <noun> to SGML (it folds letter case)".
std::string twice_words(const std::string& first, const std::string& second, const std::string& noun) {
  if (first == second) return quoted(first) + " twice";
  return quoted(first) + " and " + quoted(second) + ", which are one " + noun + " to SGML (it folds letter case)";
}

// The group in which offset stands in the declaration that starts at start: from its '(' to its
// ')'; empty when offset stands in none.
std::string_view group_around(std::string_view text, std::size_t start, std::size_t offset) {
  int depth = 0;
  for (std::size_t at = offset < text.size() ? offset : text.size(); at-- > start;) {
    if (text[at] == ')' && at != offset) ++depth;
    if (text[at] != '(') continue;
    if (depth-- > 0) continue;
    const std::size_t close = text.find(')', at);
    return text.substr(at, close == std::string_view::npos ? 1 : close - at + 1);
  }
  return {};
}

std::string entity_without_token(std::string_view text, std::size_t offset, const declaration& at) {
  const std::size_t reference = reference_before(text, at.start, offset + 1);
  const std::string name = reference == std::string::npos ? std::string("") : reference_name(text, reference);
  return "the text of " + (name.empty() ? std::string("a parameter entity") : "parameter entity " + quoted(name)) +
         ", used in the content model of " + quoted(at.subject) +
         ", gives the model no name where one is wanted: it holds blanks alone, or a reference to an entity "
         "that is not declared (which gives nothing)";
}

std::string token_twice(std::string_view text, std::size_t offset, const declaration& at) {
  std::string first, second;
  if (at.keyword == "ATTLIST") {
    std::string attribute;
    const std::string group = value_group(text, offset, attribute);
    if (!group.empty() && name_twice(group, first, second))
      return "the group " + quoted(group) + " of attribute " + quoted(attribute) + " of " + quoted(at.subject) +
             " holds " + twice_words(first, second, "value") + ": give each value once";
  }
  // A name group read from a parameter entity's text, or written in the declaration itself.
  const std::size_t reference = reference_before(text, at.start, offset);
  std::string_view group;
  std::string from;
  if (reference != std::string::npos) {
    from = reference_name(text, reference);
    group = parameter_entity_text(text, std::string_view(from).substr(1));
  } else {
    group = group_around(text, at.start, offset);
  }
  if (group.empty() || !name_twice(group, first, second))
    return "a name stands twice in one group of " + written_declaration(at) +
           " (SGML folds letter case, so names that differ only in case are one)";
  const std::string whose = from.empty() ? "the name group " + quoted(group) + " of"
                                          : "the name group that " + quoted(from) + " gives";
  return whose + " the " + at.keyword + " declaration of " + quoted(at.subject) + " names " +
         twice_words(first, second, "name") + ": a group names each element once";
}

// The opening quote of the public identifier in which offset stands: the last quote before it
// that follows the keyword PUBLIC (an apostrophe may stand inside one in double quotes); npos.
std::size_t public_identifier_open(std::string_view text, std::size_t offset) {
  std::size_t best = std::string::npos;
  for (char quote : {'"', '\''}) {
    const std::size_t open = offset > 0 ? text.rfind(quote, offset - 1) : std::string::npos;
    if (open == std::string::npos || (best != std::string::npos && open < best)) continue;
    std::size_t end = open;
    while (end > 0 && is_blank(text[end - 1])) --end;
    if (end >= 6 && same_name(text.substr(end - 6, 6), "PUBLIC")) best = open;
  }
  return best;
}

std::string not_formal_text(const declaration& at) {
  return "the public identifier of " + written_declaration(at) +
         " is no formal public identifier, which the SGML declaration asks for (owner//class description//"
         "language, as in \"-//Example//TEXT Chapter//EN\"), or it is not closed, so that it runs on over the "
         "declarations after it";
}

std::string public_identifier_text(const declaration& at) {
  return "the public identifier of " + written_declaration(at) +
         " holds a character that a public identifier may not hold (it takes letters, digits, blanks and "
         "' ( ) + , - . / : = ?), or it is not closed, so that it runs on over the declarations after it";
}

// A quantity exceeded at the quote that ends a quoted text: the text is too long, or runs on
// past where it should have ended. offset is its opening quote.
std::string literal_too_long(std::string_view text, std::size_t offset, const declaration& at) {
  std::string what = "a quoted text of the DTD";
  if (at.keyword == "ENTITY") what = "the quoted text of entity " + quoted(at.subject);
  if (at.keyword == "ATTLIST") {
    bool in_name = false;
    const std::string attribute = attribute_row(text, offset, at, in_name);
    if (!attribute.empty()) what = "the quoted default of attribute " + quoted(attribute) + " of " + quoted(at.subject);
  }
  return what + " is longer than the SGML declaration lets a quoted text be (its LITLEN): shorten it, or close it "
                "where it should end (a closing quote that is missing, or that went with a line that was replaced, "
                "lets it run on over the declarations after it)";
}

}  // namespace

std::size_t place_of_fault(const parser_message& message, std::string_view text, std::size_t offset) {
  const std::size_t start = text.rfind("<!", offset);
  switch (message.kind) {
    case parser_element_twice:  // told at the end of the declaration, at fault where its name stands
      return start == std::string::npos ? offset : start + 10;  // "<!ELEMENT "
    case parser_attlist_twice:
      return start == std::string::npos ? offset : start;
    case parser_syntax: {  // a declaration without its '>', told where the next one begins
      if (offset == 0 || text.compare(offset, 2, "<!") != 0) return offset;
      std::size_t place = offset;
      while (place > 0 && is_blank(text[place - 1])) --place;
      return place > 0 ? place - 1 : offset;  // its last character
    }
    case parser_ambiguous: {  // told at the end of the model, at fault where the name stands again
      std::size_t second = std::string::npos;
      if (start != std::string::npos) repeated_name(text, start, second);
      return second == std::string::npos ? offset : second;
    }
    case parser_not_shortref: {  // told at the closing quote of the delimiter, at fault from its opening
      const char quote = offset < text.size() ? text[offset] : '\0';
      const std::size_t open = quote == '"' || quote == '\'' ? text.rfind(quote, offset - 1) : std::string::npos;
      return open == std::string::npos || open < start ? offset : open;
    }
    case parser_not_reserved:
    case parser_not_function:  // told after a '#', at fault from the '#'
      return offset > 0 && offset <= text.size() && text[offset - 1] == '#' ? offset - 1 : offset;
    case parser_map_undefined: {  // told at the end of the DTD
      const std::size_t use = usemap_without_map(text);
      return use == std::string::npos ? offset : use;
    }
    case parser_quantity: {  // a quoted text too long, told at its closing quote: at fault from its opening
      const char quote = offset < text.size() ? text[offset] : '\0';
      const std::size_t open = (quote == '"' || quote == '\'') && offset > 0 ? text.rfind(quote, offset - 1)
                                                                             : std::string::npos;
      return open == std::string::npos ? offset : open;
    }
    default:
      break;
  }
  if ((message.kind == parser_other && message.number == not_minimum_data) || is_not_formal(message)) {
    const std::size_t open = public_identifier_open(text, offset);  // at fault from its opening quote
    return open == std::string::npos ? offset : open;
  }
  if (reference_gives_no_name(message) && start != std::string::npos) {
    const std::size_t reference = reference_before(text, start, offset + 1);  // the reference whose text it is
    return reference == std::string::npos ? offset : reference;
  }
  return offset;
}

// Finds the innermost '(' still open at the '>' of an element declaration, counting only the
// parentheses that authored accepts. Gives npos when the offset is at no '>', the declaration is
// no ELEMENT, or its groups balance.
std::size_t unclosed_group(std::string_view text, std::size_t offset,
                           const std::function<bool(std::size_t)>& authored) {
  if (offset >= text.size() || text[offset] != '>') return std::string::npos;
  const declaration at = declaration_at(text, offset, "");
  if (at.keyword != "ELEMENT") return std::string::npos;
  const std::size_t model = text.find('(', at.start);
  if (model == std::string::npos || model > offset || open_groups(text, model, offset).empty())
    return std::string::npos;
  std::vector<std::size_t> open;  // the author's '(' not yet closed, innermost last
  // Both parentheses are filtered alike, so that one not written by the author never closes an
  // author's group. In "((a,(b,c)>" with the first '(' not authored, the third is closed again and
  // the second is returned.
  for (std::size_t place = model; place < offset; ++place) {
    if (text[place] == '(' && authored(place)) open.push_back(place);
    if (text[place] == ')' && authored(place) && !open.empty()) open.pop_back();
  }
  return open.empty() ? std::string::npos : open.back();
}

std::string unclosed_group_text(std::string_view text, std::size_t offset, const std::string& document) {
  return "the group opened here is never closed: the content model of " +
         quoted(declaration_at(text, offset, document).subject) + " has no ')' for this '('";
}

bool restates_undefined_reference(const parser_message& message, std::string_view text, std::size_t reference,
                                  std::size_t offset) {
  if (message.kind != parser_syntax || reference >= offset || offset >= text.size()) return false;
  if (text[offset] != ')' && !is_connector(text[offset])) return false;
  // True when nothing but the reference and blanks lies between the two places. In "(%x;, b)" with
  // the reference at the '%', the scan passes "%x;" and ends at the ',': an undefined reference
  // supplies no child, so the complaint about the ',' is the same mistake again.
  std::size_t at = reference;
  if (text[at] == '%') ++at;
  while (at < offset && is_name_character(text[at])) ++at;
  if (at < offset && text[at] == ';') ++at;
  while (at < offset && is_blank(text[at])) ++at;
  return at == offset;
}

bool tells_quoted_text(const parser_message& message) {
  return message.kind == parser_quantity || (message.kind == parser_other && message.number == not_minimum_data) ||
         is_not_formal(message);
}

bool reference_gives_no_name(const parser_message& message) {
  return message.kind == parser_other && message.number == entity_end_without_token;
}

bool restates_entity_group(const parser_message& message, std::string_view text, std::size_t told_at,
                           std::size_t offset) {
  if (message.kind != parser_syntax || offset >= text.size() || text[offset] != '>' || told_at >= offset) return false;
  // Both places must have the same "<!" before them; a syntax error at the '>' of another
  // declaration is a finding of its own.
  const std::size_t start = text.rfind("<!", offset);
  return start != std::string::npos && start == text.rfind("<!", told_at);
}

std::string parser_finding_text(const sgml_message& message, std::string_view text, std::size_t offset,
                                const std::string& document, bool verbatim) {
  const declaration at = declaration_at(text, offset, document);
  switch (message.kind) {
    case parser_syntax:
    case parser_group_open:
      return syntax(text, offset, at, verbatim);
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
    case parser_default_unsuited:
      return "the default of an attribute of " + quoted(at.subject) +
             " does not suit its declared value (NUMBER takes digits, NAME a name, NMTOKEN one token, "
             "a group one of its values)";
    case parser_not_reserved:
    case parser_not_function: {
      std::size_t first = offset;
      while (first > 0 && text[first - 1] == '#') --first;
      const std::string word(name_around(text, first < offset ? first + 1 : offset));
      const std::string keyword = first < offset ? "#" + word : word;
      bool in_name = false;
      const std::string attribute = at.keyword == "ATTLIST" ? attribute_row(text, offset, at, in_name) : "";
      if (!attribute.empty() && keyword[0] == '#')
        return "the default " + quoted(keyword) + " of attribute " + quoted(attribute) + " of " + quoted(at.subject) +
               " is not an SGML keyword (#IMPLIED, #REQUIRED, #FIXED, #CURRENT or #CONREF)" + nearest_default(keyword);
      if (!attribute.empty())
        return "the declared value " + quoted(keyword) + " of attribute " + quoted(attribute) + " of " +
               quoted(at.subject) + " is not an SGML keyword (CDATA, ID, IDREF, NAME, NMTOKEN, NUMBER, NOTATION, ...)";
      if (message.kind == parser_not_reserved)
        return "the word " + quoted(keyword) + " in the declaration of " + quoted(at.subject) +
               " is not an SGML keyword here";
      return "the " + quoted(keyword) + " in the declaration of " + quoted(at.subject) +
             " is no keyword that SGML knows here; the keyword of text content is #PCDATA";
    }
    case parser_doctype_undeclared:
      return "the document element " + quoted(document) + " gets no valid declaration";
    case parser_quantity:
      if (offset < text.size() && (text[offset] == '"' || text[offset] == '\'')) return literal_too_long(text, offset, at);
      return "a limit of the SGML declaration is exceeded here: a name, a text or a model is too long" +
             parser_words(message);
    case parser_reference_misplaced:
      return "the content model of " + quoted(at.subject) + " has the parameter entity reference " +
             quoted(name_around(text, offset + 1)) +
             " right after a name or another reference: a connector (',', '|' or '&') is missing before it";
    case parser_literal_entity_end:
      return "a quoted text opened earlier is never closed: the rest of the DTD became part of it";
    case parser_declaration_unknown:
      return quoted(at.keyword) +
             " is no kind of declaration: SGML knows ELEMENT, ATTLIST, ENTITY, NOTATION, SHORTREF and USEMAP "
             "(letter case aside)";
    case parser_not_declaration:
      return "a '" + std::string(1, offset < text.size() ? text[offset] : '<') +
             "' that begins no declaration: a declaration begins with '<!', a comment with '<!--'";
    case parser_subset_end:
      return "the DTD ends inside a declaration, a quoted text or a comment that an earlier line opens "
             "and never closes";
    case parser_subset_closed:
      return "the DTD was closed before this declaration: a ']' and a '>' of an earlier line ended it";
    case parser_comment_invalid:
      return "a comment declaration holds text outside its comments: a comment is written '<!-- text -->', "
             "and a '--' inside it ends it early";
    case parser_map_undefined:
      return "the USEMAP declaration names the map " + quoted(at.subject) +
             ", which no SHORTREF declaration declares";
    case parser_not_shortref:
      return "the SHORTREF map " + quoted(at.subject) +
             " names a string that is no short reference delimiter of SGML (such as \"&#RS;B\" or \"&#TAB;\")";
    case parser_ambiguous:
      return ambiguous(text, at);
    case parser_cannot_continue:
      return "the SGML parser gives up here because of the errors before";
    case parser_token_twice: {
      std::string attribute;
      const std::string group = value_group(text, offset, attribute);
      return "a value of the group " + quoted(group) + " of attribute " + quoted(attribute) + " of " +
             quoted(at.subject) +
             " stands in another group of the same list too: SGML wants each value once among the groups "
             "of one element's attributes";
    }
    case parser_notation_undefined:
      return "entity " + quoted(at.subject) + " names the notation " + quoted(word_after(text, at.start, "NDATA")) +
             ", which no NOTATION declaration before it declares";
    case parser_map_entity_undefined:
      return "the SHORTREF map " + quoted(at.subject) +
             " maps a delimiter to an entity that is not declared before the map";
    case parser_notation_twice:
      return "notation " + quoted(at.subject) + " is declared twice";
    case parser_map_twice:
      return "the short reference map " + quoted(at.subject) + " is declared twice";
    case parser_public_unresolved:
      return "the public identifier of " + written_declaration(at) +
             " gives the parser no file (no catalog entry names one); harmless while no document uses the entity";
    case parser_other:
      if (reference_gives_no_name(message) && at.keyword == "ELEMENT")
        return entity_without_token(text, offset, at);
      if (message.number == token_twice_in_group) return token_twice(text, offset, at);
      if (message.number == not_minimum_data) return public_identifier_text(at);
      if (is_not_formal(message)) return not_formal_text(at);
      break;
  }
  const std::string words = parser_words(message);
  if (at.keyword.compare(0, 2, "--") == 0)
    return "the SGML parser rejects the text of the DTD here; a quoted text or a declaration of an earlier "
           "line may be left open, which makes this comment a part of it" + words;
  if (!at.keyword.empty() && !at.subject.empty())
    return "the SGML parser rejects " + written_declaration(at) + " at this place" + words;
  return "the SGML parser rejects the DTD at this place" + words;
}
