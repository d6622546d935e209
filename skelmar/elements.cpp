// The element section: one record per outline line, the element lookup and the keyword tables.
#include <cstdio>
#include <new>
#include <string>

#include "skelmar.h"

element_node* element0 = nullptr;
element_node* elementn = nullptr;
std::unordered_map<std::string, element_node*> element_index;

namespace {

// Marks longer than this end the run.
constexpr std::size_t longest_marks = 15;

// The three keyword tables as one sequence, each table ending with an empty entry; a test against
// a table accepts every entry from the table's start to the end of the sequence.
constexpr const char* keyword_sequence[] = {
    "CDATA", "ENTITY", "ENTITIES", "ID", "IDREF", "IDREFS", "NAME", "NAMES", "NMTOKEN",
    "NMTOKENS", "NUTOKEN", "NUTOKENS", "cdata", "entity", "entities", "id", "idref", "idrefs",
    "name", "names", "nmtoken", "nmtokens", "nutoken", "nutokens", "",
    "#CONREF", "#CURRENT", "#FIXED", "#IMPLIED", "#REQUIRED", "#conref", "#current", "#fixed",
    "#implied", "#required", "",
    "#PCDATA", "CDATA", "RCDATA", "ANY", "EMPTY", "",
};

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


void index_element(element_node* record) { element_index.emplace(record->name, record); }

}  // namespace

int if_connector(char c) { return c == ',' || c == '&' || c == '|'; }

int validate_lookup_table(lookup_table table, const std::string& word) {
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
  std::string name;
  std::size_t i = 0;
  for (; i < text.size() && !is_name_delimiter(text[i]); ++i) {
    if (text[i] == '(')
      parens += '(';
    else
      name += text[i];
  }
  text.swap(name);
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
  std::string name = text;
  std::string parens;
  std::size_t at = extract_ename(name, parens);
  cm = parens;
  while (at < text.size() && is_mark(text[at])) cm += text[at++];
  if (at < text.size()) ++at;  // the gap after the marks
  if (!validate_cm(cm)) put_text(stdout, "  " + text + "\n");
  inclusion = text.substr(at);
  text.swap(name);
}

element_node* create_element(const std::string& text, std::int16_t level) {
  std::string name = text;
  std::string cm;
  std::string inclusion;
  parse_ename(name, cm, inclusion);
  if (list_elem) put_text(stdout, name + "\n");
  if (cm.size() > longest_marks) fatal(stdout, 1, "create_element: cm_string length > 15\n");

  const std::string rec = "Rec#   : " + record_number() + "\n";
  const std::string short_rec = "Rec# : " + record_number() + "\n";
  element_node* record = nullptr;
  try {
    record = new element_node;
  } catch (const std::bad_alloc&) {
    fatal(stdout, 1, "create_element cannot alloc memory for element\nelement: " + name + "\n" + rec);
  }
  try {
    copy_text(record->inclusion, inclusion,
               "create_element cannot alloc memory for inclusion\ninclusion: " + inclusion + "\n" + rec);
    const std::string tname = "tname: " + name + "\n" + short_rec;
    copy_text(record->name, name, "create_element cannot alloc memory for tname\n" + tname);
    copy_text(record->cm, cm, "create_element cannot alloc memory for cm\n" + tname);
    copy_text(record->separator, default_separator,
               "create_element cannot alloc memory for separator\n" + tname);
    copy_text(record->occurrence, default_occurrance,
               "create_element cannot alloc memory for occurance\n" + tname);
  } catch (...) {
    delete record;
    throw;
  }
  record->name_len = name.size();
  record->level = level;
  return record;
}

void link_element(element_node* record) {
  elementn->next = record;
  elementn = record;
  index_element(record);
}

element_node* lookup_element(const std::string& name) {
  auto found = element_index.find(name);
  return found == element_index.end() ? nullptr : found->second;
}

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
  std::int16_t level = 0;
  std::string text = in_buff.substr(calc_level(level));
  std::string name = text;
  std::string parens;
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
