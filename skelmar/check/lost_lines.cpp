// Lines that a run reads without complaint but that do not reach the output as they were written:
// a declaration typed into the wrong section, a quote that swallows the lines after it, the
// children of a name given again, a keyword in the wrong letter case or beside other children,
// an exception without its blank or its parentheses, a byte order mark, a line that skips a level,
// and option values whose quotes the shell took. Each gets a finding at the line at fault, saying
// what became of it. Where such a finding explains what the parser then says about a line, the
// line is marked explained, and the parser's findings there are left out.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "declaration_line_comments.h"
#include "functions.h"
#include "modular.h"
#include "places.h"
#include "sections.h"
#include "skelmar.h"

namespace {

std::vector<unsigned long> explained;  // lines whose parser findings a finding here explains

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

// word, in capitals, is keyword (which is in capitals): compared without a copy.
bool same_in_capitals(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (upper(word[i]) != keyword[i]) return false;
  return true;
}

unsigned long line_of(std::size_t source) { return position_in_description(source).line; }

void explain(std::size_t source) { explained.push_back(line_of(source)); }

bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '%'; }

// ---- the lines of the file, by section -------------------------------------------------------------

enum line_section { in_elements, in_attributes, in_entities, in_minimization, in_declarations, in_groups, after_unknown };

struct data_line {
  std::size_t start;  // description offset
  std::string_view text;
  line_section section;
  unsigned long number;  // the physical line, from 1
};

line_section section_of_marker(std::string_view line) {
  const std::pair<std::string_view, line_section> markers[] = {
      {"<ELEMENTS>", in_elements},         {"<ATTRIBUTES>", in_attributes},
      {"<ENTITIES>", in_entities},         {"<MINIMIZATION>", in_minimization},
      {"<DECLARATIONS>", in_declarations}, {"<GROUPS>", in_groups},
  };
  for (const auto& [marker, section] : markers)
    if (line.substr(0, marker.size()) == marker) return section;
  return after_unknown;
}

// Every line that the reader hands out, with the section a run gives it; marker lines carry the
// section they end (the one before them).
std::vector<data_line> data_lines() {
  std::vector<data_line> lines;
  const std::string_view text = description_bytes();
  const std::vector<std::size_t>& starts = description_line_starts();
  lines.reserve(starts.size());
  line_section section = in_elements;
  for (std::size_t index = 0; index < starts.size(); ++index) {
    const std::size_t at = starts[index];
    std::size_t end = index + 1 < starts.size() ? starts[index + 1] - 1 : text.size();
    if (end > at && text[end - 1] == '\r') --end;
    if (end == at || text[at] == ';') continue;
    const std::string_view line = text.substr(at, end - at);
    // Switch lines, and comments for the DTD, stand in no section and leave it as it is.
    if (line[0] == '<' && (is_switch_line(line) || (section != in_declarations && is_comment_line(line)))) continue;
    lines.push_back(data_line{at, line, section, index + 1});
    if (line[0] == '<' && !(section == in_declarations && section_of_marker(line) == after_unknown))
      section = section_of_marker(line);
  }
  return lines;
}

// ---- declarations outside <DECLARATIONS> ---------------------------------------------------------

const std::string_view entity_keywords[] = {"SYSTEM", "PUBLIC", "CDATA", "SDATA", "NDATA", "PI", "STARTTAG",
                                            "ENDTAG", "MS", "MD"};

// The entity's quoted text goes on past the line it starts on.
bool runs_over_lines(const entity_node* entity) {
  const std::size_t end = entity_text_end(entity);
  return end > entity->text_source &&
         std::memchr(description_bytes().data() + entity->text_source, '\n', end - entity->text_source);
}

// The lines over which a quoted entity text runs on: text, not lines of their own.
std::vector<bool> continued_lines(const std::vector<data_line>& lines) {
  std::vector<bool> continued(lines.empty() ? 1 : lines.back().number + 1, false);
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    if (!runs_over_lines(entity)) continue;
    const unsigned long first = line_of(entity->text_source);
    const unsigned long last = line_of(entity_text_end(entity));
    for (unsigned long line = first + 1; line <= last && line < continued.size(); ++line) continued[line] = true;
  }
  return continued;
}

void add_misplaced_declarations(std::vector<finding>& out, const std::vector<data_line>& lines) {
  const std::vector<bool> continued = continued_lines(lines);
  for (const data_line& line : lines) {
    if (line.section == in_declarations || line.section == in_minimization) continue;
    if (line.number < continued.size() && continued[line.number]) continue;
    if (line.text.substr(0, 2) == "<!") {
      std::string keyword(line.text.substr(2, line.text.find_first_of(" >", 2) - 2));
      const bool entities_after = line.section == in_elements || line.section == in_attributes;
      add_finding(out, finding_warning, line.start,
                  quoted("<!" + keyword) + " begins a declaration, and declarations go under <DECLARATIONS>: here the "
                  "line is taken for an unknown section marker and dropped" +
                      (entities_after ? std::string(", and the lines after it go to the entity section") : ""));
      continue;
    }
    if (line.section != in_entities && line.section != after_unknown) continue;
    // An entity line whose name is followed by a keyword, as in a declaration of a declared type.
    std::size_t at = line.text.find_first_not_of(' ');
    if (at == std::string_view::npos) continue;
    const std::size_t name_end = line.text.find(' ', at);
    if (name_end == std::string_view::npos) continue;
    const std::size_t word_at = line.text.find_first_not_of(' ', name_end);
    if (word_at == std::string_view::npos || line.text[word_at] == '"' || line.text[word_at] == '\'') continue;
    const std::size_t word_end = std::min(line.text.find(' ', word_at), line.text.size());
    const std::string_view written = line.text.substr(word_at, word_end - word_at);
    if (std::none_of(std::begin(entity_keywords), std::end(entity_keywords),
                     [&](std::string_view keyword) { return same_in_capitals(written, keyword); }))
      continue;
    const std::string word = upper_case(written);
    std::string name(line.text.substr(at, name_end - at));
    if (!name.empty() && name[0] == '%') name.erase(0, 1);
    const std::size_t quote = line.text.find_first_of("\"'", word_at);
    std::string becomes = "is dropped, as it has no quoted text";
    if (quote != std::string_view::npos) {
      const std::size_t close = line.text.find(line.text[quote], quote + 1);
      if (close != std::string_view::npos)
        becomes = "becomes the text entity " + std::string(line.text.substr(quote, close - quote + 1)) +
                  " and the rest of the line is dropped";
    }
    add_finding(out, finding_warning, line.start + word_at,
                "entity " + quoted(name) + " is written with the keyword " + word +
                    ", which the entity section does not take: the entity " + becomes +
                    "; declare it under <DECLARATIONS>, as <!ENTITY " + std::string(line.text.substr(at)) + ">");
  }
}

// ---- quoted texts that swallow the lines after them ------------------------------------------------

// The entity name that a line declares, when it reads like an entity line ("name" or "%name",
// a blank, then a quote); empty when it does not.
std::string declared_name(std::string_view line) {
  const std::size_t at = line.find_first_not_of(' ');
  if (at == std::string_view::npos || !is_name_start(line[at])) return "";
  const std::size_t end = line.find(' ', at);
  if (end == std::string_view::npos) return "";
  const std::size_t quote = line.find_first_not_of(' ', end);
  if (quote == std::string_view::npos || (line[quote] != '"' && line[quote] != '\'')) return "";
  return std::string(line.substr(at, end - at));
}

// The last line of a text continued over several lines, when it holds only a word and the closing
// quote ("  wintitle   \""), blanks at most after it: that is how a long text ends, not an entity
// line. An entity line that an open quote swallowed has text after that quote, its own text.
bool is_closing_line(const data_line& line, std::size_t closing_quote) {
  if (closing_quote < line.start || closing_quote - line.start >= line.text.size()) return false;
  return line.text.find_first_not_of(' ', closing_quote - line.start + 1) == std::string_view::npos;
}

void add_swallowed_lines(std::vector<finding>& out, const std::vector<data_line>& lines) {
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    // A text never closed is told apart; one closed on its own line swallowed nothing.
    if (!entity_text_closed(entity->text) || !runs_over_lines(entity)) continue;
    const unsigned long first = line_of(entity->text_source);
    const std::size_t closing_quote = entity_text_end(entity);
    const std::size_t last_line = line_of(closing_quote);
    if (last_line == first) continue;
    std::vector<std::string> eaten;
    auto line = std::upper_bound(lines.begin(), lines.end(), first,
                                 [](unsigned long number, const data_line& each) { return number < each.number; });
    for (; line != lines.end() && line->number <= last_line; ++line) {
      const std::string name = declared_name(line->text);
      if (name.empty() || (line->number == last_line && is_closing_line(*line, closing_quote))) continue;
      eaten.push_back(quoted(name));
    }
    if (eaten.empty()) continue;
    std::string names;
    for (std::size_t i = 0; i < eaten.size(); ++i)
      names += (i == 0 ? "" : i + 1 == eaten.size() ? " and " : ", ") + eaten[i];
    add_finding(out, finding_warning, entity->text_source,
                "the quoted text of entity " + quoted(entity->name) + " is not closed on its line: it runs on to line " +
                    std::to_string(last_line) + " and takes in the entity " + (eaten.size() == 1 ? "line of " : "lines of ") +
                    names + " as its text, up to the next " + entity->text.substr(0, 1) +
                    " (its closing quote is missing)");
  }
}

// ---- the outline -----------------------------------------------------------------------------

bool is_content_keyword(std::string_view word) {
  return word == "EMPTY" || word == "CDATA" || word == "RCDATA" || word == "ANY" || word == "#PCDATA";
}

// The element line's text after its indentation.
std::string_view line_text(const element_node* element) {
  return description_bytes().substr(element->source, said_line_end(element->source) - element->source);
}

// The records one level below element, its children.
std::vector<const element_node*> children_of(const element_node* element) {
  std::vector<const element_node*> children;
  for (const element_node* child = element->next; child && child->level > element->level; child = child->after)
    if (child->level == element->level + 1) children.push_back(child);
  return children;
}

void add_repeated_with_children(std::vector<finding>& out, const element_node* element) {
  if (element->kind != child_only_element || !element->next || element->next->level <= element->level) return;
  if (is_content_keyword(element->name)) return;
  const element_node* first = lookup_element(element->name);
  if (!first || first == element) return;
  const unsigned long from = line_of(element->next->source);
  unsigned long to = from;
  for (const element_node* below = element->next; below && below->level > element->level; below = below->next)
    to = line_of(below->source);
  const std::string lines = from == to ? "line " + std::to_string(from) : "lines " + std::to_string(from) + "-" +
                                                                              std::to_string(to);
  add_finding(out, finding_warning, name_source(element),
              "element " + quoted(element->name) + " is given again with children (first at line " +
                  std::to_string(line_of(first->source)) + "): an element is declared once, so the children on " +
                  lines + " are dropped from its model; give them under its first line, or give this one another name");
}

// The content keyword that name is written as in other letters, or "PCDATA" for a #PCDATA without
// its '#'; empty for any other name.
std::string_view keyword_misspelt(std::string_view name) {
  constexpr std::string_view keywords[] = {"EMPTY", "CDATA", "RCDATA", "ANY", "#PCDATA", "PCDATA"};
  if (is_content_keyword(name)) return {};
  for (std::string_view keyword : keywords)
    if (same_in_capitals(name, keyword)) return keyword;
  return {};
}

// The number of children of element, counted up to most.
std::size_t children_up_to(const element_node* element, std::size_t most) {
  std::size_t count = 0;
  for (const element_node* child = element->next; child && child->level > element->level && count < most;
       child = child->after)
    if (child->level == element->level + 1) ++count;
  return count;
}

void add_keyword_mistakes(std::vector<finding>& out, const element_node* element, const element_node* parent) {
  const std::string_view misspelt = keyword_misspelt(element->name);
  if (!misspelt.empty()) {
    const bool pcdata = misspelt == "PCDATA";
    add_finding(out, finding_warning, name_source(element),
                quoted(element->name) + " is taken for an element name: did you mean " +
                    (pcdata ? std::string("#PCDATA") : std::string(misspelt)) +
                    "? (content keywords are written in capitals" +
                    (pcdata ? std::string(", #PCDATA with its '#')") : std::string(")")));
    return;
  }
  if (!is_content_keyword(element->name) || element->name == "#PCDATA" || !parent) return;
  if (children_up_to(parent, 2) < 2 && element->cm.empty()) return;
  const std::vector<const element_node*> siblings = children_of(parent);
  std::string model;
  if (parent->name.empty() || parent->name[0] != '%') {
    create_content_model(parent, model);
    model = " gives the model " + quoted(declared_content(model)) + ", with an element named " + element->name;
  } else {
    model = " stands in the model as an element name";
  }
  add_finding(out, finding_warning, name_source(element),
              quoted(element->name) + (siblings.size() < 2 ? " with marks" : " beside other children") + model +
                  ": a content keyword must be the only child line of its element, without marks");
}

// An exception written without the blank before it, or without its parentheses.
void add_exception_mistakes(std::vector<finding>& out, const element_node* element) {
  const std::string_view bytes = description_bytes();
  std::size_t sign = element->source;  // a '+' or '-' on the line, or its end
  while (sign < bytes.size() && bytes[sign] != '+' && bytes[sign] != '-' && bytes[sign] != '\n') ++sign;
  if (sign >= bytes.size() || bytes[sign] == '\n') return;
  const std::string text(line_text(element));
  const std::size_t blank = std::min(text.find(' '), text.size());
  const std::size_t name_end = std::min(text.find_first_of(" &)*,+?|", text.find_first_not_of('(')), text.size());
  for (std::size_t at = name_end; at + 1 < blank; ++at) {
    if ((text[at] != '+' && text[at] != '-') || text[at + 1] != '(') continue;
    add_finding(out, finding_error, element->source + at,
                "the exception " + quoted(text.substr(at, blank - at)) +
                    " needs a blank before it: without one it runs into the marks of " + quoted(element->name) +
                    "; write " + quoted(text.substr(0, at) + " " + text.substr(at)));
    explain(element->source);
    return;
  }
  if (blank == text.size()) return;
  const std::size_t exception = text.find_first_not_of(' ', blank);
  if (exception == std::string::npos || exception + 1 >= text.size()) return;
  if ((text[exception] == '+' || text[exception] == '-') && is_name_start(text[exception + 1]) &&
      text[exception + 1] != '%') {
    const std::string written = text.substr(exception);
    const std::size_t word_end = std::min(written.find(' '), written.size());
    add_finding(out, finding_error, element->source + exception,
                "the exception " + quoted(written.substr(0, word_end)) + " needs parentheses: write " +
                    quoted(written.substr(0, 1) + "(" + written.substr(1, word_end - 1) + ")"));
    explain(element->source);
  }
}

// Told at the line that skips, the first of the lines under parent at that depth; an error where
// it leaves the parent's SGML model an empty group, which the parser rejects.
void add_skipped_level(std::vector<finding>& out, const element_node* element, const element_node* parent,
                       const element_node* previous) {
  if (!parent || element->level <= parent->level + 1 || previous != parent) return;
  const bool has_child = !children_of(parent).empty();
  // A name given again declares nothing: its model is not written, so nothing is left empty.
  const bool declares = parent->kind != child_only_element;
  const bool rejected = !has_child && declares && type_output == type_dtd && !xml_output;
  const long skipped = element->level - parent->level - 1;
  add_finding(out, rejected ? finding_error : finding_warning, element->source,
              "this line skips " + std::string(skipped == 1 ? "a level" : std::to_string(skipped) + " levels") +
                  ": it is indented " + std::to_string(element->level - parent->level) + " levels below " +
                  quoted(parent->name) + " (line " + std::to_string(line_of(parent->source)) +
                  "), and a child stands one level (two blanks) deeper than its parent, so the line is in no content "
                  "model" +
                  (has_child || !declares ? std::string() : ", and the model of " + quoted(parent->name) + " is left empty"));
  if (rejected) explain(parent->source);
}

// The name is a content keyword, or one in the wrong letters: it starts as one of them does.
bool may_be_keyword(std::string_view name) {
  if (name.size() < 3 || name.size() > 7) return false;
  const char first = upper(name[0]);
  return first == 'E' || first == 'C' || first == 'R' || first == 'A' || first == 'P' || first == '#';
}

std::uint64_t eight_at(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Some byte of the eight is the byte of which each byte of eight_of is a copy.
bool holds(std::uint64_t word, std::uint64_t eight_of) {
  const std::uint64_t x = word ^ eight_of;
  return ((x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL) != 0;
}

// The description line goes on from offset with a '+' or a '-' before its end: read eight bytes
// at a time, as the rule looks at every element line.
bool has_sign(std::size_t offset) {
  const std::string_view bytes = description_bytes();
  const char* const text = bytes.data();
  std::size_t at = offset;
  for (; at + 8 <= bytes.size(); at += 8) {
    const std::uint64_t word = eight_at(text + at);
    if (holds(word, 0x2B2B2B2B2B2B2B2BULL) || holds(word, 0x2D2D2D2D2D2D2D2DULL) || holds(word, 0x0A0A0A0A0A0A0A0AULL))
      break;
  }
  for (; at < bytes.size() && text[at] != '\n'; ++at)
    if (text[at] == '+' || text[at] == '-') return true;
  return false;
}

void add_outline_mistakes(std::vector<finding>& out) {
  std::vector<const element_node*> open;  // the records that a deeper line stands under
  const element_node* previous = nullptr;
  for (const element_node* element = element0; element; previous = element, element = element->next) {
    while (!open.empty() && open.back()->level >= element->level) open.pop_back();
    const element_node* parent = open.empty() ? nullptr : open.back();
    // Each rule only where the record can be at fault: most lines are none of these.
    if (element->next && element->next->level > element->level) add_repeated_with_children(out, element);
    if (may_be_keyword(element->name)) add_keyword_mistakes(out, element, parent);
    if (has_sign(element->source)) add_exception_mistakes(out, element);
    if (parent && previous == parent && element->level > parent->level + 1)
      add_skipped_level(out, element, parent, previous);
    open.push_back(element);
  }
}

// ---- the file's first bytes ------------------------------------------------------------------

void add_byte_order_mark(std::vector<finding>& out) {
  if (description_bytes().substr(0, 3) != "\xEF\xBB\xBF") return;
  add_finding(out, finding_error, 0,
              "the file starts with a UTF-8 byte order mark (the bytes EF BB BF), which becomes part of the first "
              "element's name: save the file without it");
  explained.push_back(1);
}

// ---- option values ---------------------------------------------------------------------------

std::string option_text(const delimited_option& option) {
  std::string text = std::string("-") + option.letter;
  if (option.delimiter) text += option.delimiter;
  text += option.value;
  if (option.closed) text += option.delimiter;
  return text;
}

bool is_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// What is wrong with the value, or "".
std::string option_mistake(const delimited_option& option) {
  const std::string what = option.letter == 'O'   ? "the occurrence indicator for children without marks"
                           : option.letter == 'S' ? "the connector for children without marks"
                                                  : "the tag width";
  if (option.delimiter && !option.closed) {
    std::string value = option.value.empty() ? "is empty" : "is " + quoted(option.value);
    if (option.letter == 'T') value += ", so the tag width is " + std::to_string(tag_width);
    std::string written = std::string("-") + option.letter + "'" + std::string(1, option.delimiter) + option.value + "'";
    return "the character right after -" + std::string(1, option.letter) + ", " + quoted(std::string(1, option.delimiter)) +
           ", delimits the value, and nothing closes it: the value " + value +
           " (the shell took the quotes of " + written + "? quote the whole argument: \"" + written + "\")";
  }
  if (option.value.find_first_of("'\"") != std::string::npos)
    return "the value " + quoted(option.value) + " of -" + std::string(1, option.letter) +
           " holds a quote character, which goes into every model as it stands (" + what + ")";
  if (option.letter == 'T' && (!is_digits(option.value) || tag_width < 1 || tag_width > 99))
    return "the tag width " + quoted(option.value) + " is not a number from 1 to 99: the name columns get the width " +
           std::to_string(tag_width);
  if (option.letter == 'O' && !option.value.empty() && option.value != "?" && option.value != "*" &&
      option.value != "+")
    return "the value " + quoted(option.value) + " of -O is no occurrence indicator ('?', '*' or '+')";
  if (option.letter == 'S' && !option.value.empty() && option.value != "," && option.value != "|" &&
      option.value != "&")
    return "the value " + quoted(option.value) + " of -S is no connector (',', '|' or '&')";
  return "";
}

void add_option_mistakes(std::vector<finding>& out) {
  const std::size_t first = element0 ? element0->source : 0;
  for (const delimited_option& option : delimited_options) {
    if (option.letter == 'S' && option.value.empty() && option.closed) continue;  // told as an empty connector
    const std::string mistake = option_mistake(option);
    if (!mistake.empty()) add_finding(out, finding_warning, first, "option " + option_text(option) + ": " + mistake);
  }
}

}  // namespace

std::size_t entity_text_end(const entity_node* entity) { return stored_text_end(entity->text_source, entity->text); }

void add_lost_line_findings(std::vector<finding>& out) {
  explained.clear();
  const std::vector<data_line> lines = data_lines();
  add_byte_order_mark(out);
  add_misplaced_declarations(out, lines);
  add_swallowed_lines(out, lines);
  add_outline_mistakes(out);
  add_option_mistakes(out);
}

bool line_is_explained(unsigned long line) {
  return std::find(explained.begin(), explained.end(), line) != explained.end();
}
