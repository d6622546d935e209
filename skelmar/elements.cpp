// The element section: one record per outline line, the element lookup and the keyword tables.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "skelmar.h"

element_node* element0 = nullptr;
element_node* elementn = nullptr;
std::deque<element_node> element_nodes;
name_index<element_node> element_index;

namespace {

// Marks longer than this end the run.
constexpr std::size_t longest_marks = 15;

// The three keyword tables as one sequence, each table ending with an empty entry; a test against
// a table accepts every entry from the table's start to the end of the sequence.
constexpr std::string_view keyword_sequence[] = {
    "CDATA", "ENTITY", "ENTITIES", "ID", "IDREF", "IDREFS", "NAME", "NAMES", "NMTOKEN",
    "NMTOKENS", "NUTOKEN", "NUTOKENS", "cdata", "entity", "entities", "id", "idref", "idrefs",
    "name", "names", "nmtoken", "nmtokens", "nutoken", "nutokens", "",
    "#CONREF", "#CURRENT", "#FIXED", "#IMPLIED", "#REQUIRED", "#conref", "#current", "#fixed",
    "#implied", "#required", "",
    "#PCDATA", "CDATA", "RCDATA", "ANY", "EMPTY", "",
};

constexpr std::size_t longest_keyword() {
  std::size_t longest = 0;
  for (std::string_view word : keyword_sequence) longest = word.size() > longest ? word.size() : longest;
  return longest;
}

bool is_name_delimiter(char c) {
  switch (c) {
    case ' ': case '&': case ')': case '*': case '+': case ',': case '?': case '|':
      return true;
    default:
      return false;
  }
}

bool is_mark(char c) {
  switch (c) {
    case '&': case '(': case ')': case ',': case '*': case '+': case '?': case '|':
      return true;
    default:
      return false;
  }
}

bool is_occurrence(char c) { return c == '*' || c == '+' || c == '?'; }

std::string record_number() { return std::to_string(record_num); }


void index_element(element_node* record) { element_index.add_first(record); }

}  // namespace

int if_connector(char c) { return c == ',' || c == '&' || c == '|'; }

int validate_lookup_table(lookup_table table, const std::string& word) {
  if (word.size() > longest_keyword()) return 0;
  constexpr std::size_t entries = sizeof keyword_sequence / sizeof keyword_sequence[0];
  for (std::size_t i = table; i < entries; ++i)
    if (word == keyword_sequence[i]) return 1;
  return 0;
}

std::size_t calc_level(std::int16_t& level) {
  std::size_t blanks = 0;
  while (blanks < in_buff.size() && in_buff[blanks] == ' ') ++blanks;
  level = static_cast<std::int16_t>(blanks / 2 > 0x7FFF ? 0x7FFF : blanks / 2);
  return blanks;
}

// Reduces text to the element name and gathers the open parentheses met on the way; returns how
// many characters the name and the parentheses took.
std::size_t extract_ename(std::string& text, std::string& parens) {
  std::size_t kept = 0;
  std::size_t i = 0;
  for (; i < text.size() && !is_name_delimiter(text[i]); ++i) {
    if (text[i] == '(')
      parens += '(';
    else
      text[kept++] = text[i];
  }
  text.resize(kept);
  return i;
}

int validate_cm(const std::string& cm) {
  bool after_connector = false;
  for (char c : cm) {
    if (if_connector(c)) {
      after_connector = true;
    } else if (c == '(' || c == ')') {
      after_connector = false;
    } else if (is_occurrence(c) && after_connector) {
      put_text(stdout, "validate_cm: An occurs character cannot appear after a connector!\n");
      return 0;
    }
  }
  return 1;
}

void parse_ename(std::string& text, std::string& cm, std::string& inclusion) {
  static std::string name;  // reused from line to line, so that it keeps its room
  name = text;
  cm.clear();
  std::size_t at = extract_ename(name, cm);
  while (at < text.size() && is_mark(text[at])) cm += text[at++];
  if (at < text.size()) ++at;  // the gap after the marks
  if (!validate_cm(cm)) put_text(stdout, "  " + text + "\n");
  inclusion.assign(text, at, std::string::npos);
  text.swap(name);
}

element_node* create_element(const std::string& text, std::int16_t level) {
  static std::string name;  // reused from line to line, so that they keep their room
  static std::string cm;
  static std::string inclusion;
  name = text;
  parse_ename(name, cm, inclusion);
  if (list_elem) put_text(stdout, name + "\n");
  if (cm.size() > longest_marks) fatal(stdout, 1, "create_element: cm_string length > 15\n");

  auto rec = [] { return "Rec#   : " + record_number() + "\n"; };
  auto tname = [] { return "tname: " + name + "\nRec# : " + record_number() + "\n"; };
  element_node* record = nullptr;
  try {
    record = &element_nodes.emplace_back();
  } catch (const std::bad_alloc&) {
    fatal(stdout, 1, "create_element cannot alloc memory for element\nelement: " + name + "\n" + rec());
  }
  copy_text(record->inclusion, inclusion, [&] {
    return "create_element cannot alloc memory for inclusion\ninclusion: " + inclusion + "\n" + rec();
  });
  copy_text(record->name, name, [&] { return "create_element cannot alloc memory for tname\n" + tname(); });
  copy_text(record->cm, cm, [&] { return "create_element cannot alloc memory for cm\n" + tname(); });
  copy_text(record->separator, default_separator,
            [&] { return "create_element cannot alloc memory for separator\n" + tname(); });
  copy_text(record->occurrence, default_occurrance,
            [&] { return "create_element cannot alloc memory for occurance\n" + tname(); });
  record->name_len = name.size();
  record->level = level;
  return record;
}

void link_element(element_node* record) {
  elementn->next = record;
  elementn = record;
  index_element(record);
}

element_node* lookup_element(const std::string& name) { return element_index.find(name); }

void load_element0() {
  std::int16_t level = 0;
  std::size_t at = calc_level(level);
  element0 = elementn = create_element(in_buff.substr(at), level);
  index_element(element0);
}

void load_element() {
  if (!element0) {
    load_element0();
    return;
  }
  static std::string text;  // reused from line to line, so that they keep their room
  static std::string name;
  static std::string parens;
  std::int16_t level = 0;
  text.assign(in_buff, calc_level(level), std::string::npos);
  name = text;
  parens.clear();
  extract_ename(name, parens);
  if (long_names && static_cast<long>(name.size()) > tag_width)
    put_text(stderr, "parse_ename: Element name too long: " + name + "\n");

  if (!lookup_element(name)) {
    element_node* record = create_element(text, level);
    if (validate_lookup_table(content_model_table, text)) record->kind = 3;
    link_element(record);
    return;
  }
  element_node* record = create_element(text, level);
  record->kind = 3;
  link_element(record);
  if (!quiet) {
    put_text(stderr, "Duplicate element detected! ");
    put_text(stderr, "Using first definition of " + name + "\n");
  }
}
