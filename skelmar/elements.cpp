// The element section: one record per outline line, the element lookup and the keyword tables.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "description_limits.h"
#include "diagnostics.h"
#include "functions.h"
#include "model_marks.h"
#include "modular.h"
#include "name_index.h"
#include "record_store.h"
#include "skelmar.h"

element_node* element0 = nullptr;

namespace {

element_node* elementn = nullptr;  // tail of the element list
record_store<element_node> element_nodes;  // storage of the records, filled by create_element
name_index<element_node> element_index;  // first record per name, kept by link_element

// Work texts reused from line to line, so that they keep their room: those of create_element,
// and those of load_element, whose name must outlive the record's making.
std::string record_cm;
std::string record_spare;
std::string line_parens;
std::string line_spare;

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

// Where the n-th table starts: after the n-th empty entry.
constexpr std::size_t table_start(std::size_t n) {
  std::size_t at = 0;
  for (; n > 0; ++at)
    if (keyword_sequence[at].empty()) --n;
  return at;
}
static_assert(table_start(1) == attr_default_table && keyword_sequence[attr_default_table] == "#CONREF",
              "attr_default_table names where the defaults start");
static_assert(table_start(2) == content_model_table && keyword_sequence[content_model_table] == "#PCDATA",
              "content_model_table names where the content keywords start");

constexpr std::size_t longest_keyword() {
  std::size_t longest = 0;
  for (std::string_view word : keyword_sequence) longest = word.size() > longest ? word.size() : longest;
  return longest;
}

// The characters that end an element name, and the open parenthesis, which a name skips: one
// table, since every character of every element line is tested against them.
constexpr unsigned char name_delimiter = 1;
constexpr unsigned char open_paren = 2;

struct name_character_table {
  unsigned char kind[256] = {};
  constexpr name_character_table() {
    for (unsigned char c : {' ', '&', ')', '*', '+', ',', '?', '|'}) kind[c] = name_delimiter;
    kind[static_cast<unsigned char>('(')] = open_paren;
  }
};
constexpr name_character_table name_characters;

unsigned char name_character_kind(char c) {
  return name_characters.kind[static_cast<unsigned char>(c)];
}

bool is_name_delimiter(char c) { return name_character_kind(c) == name_delimiter; }

std::string record_number() { return std::to_string(record_num); }

// The name whose index slot was prefetched last, and its hash, so that the line that holds it
// does not hash it again.
std::string_view prefetched_name;
std::size_t prefetched_hash = 0;

std::size_t hash_of_name(std::string_view name) {
  if (!prefetched_name.empty() && name == prefetched_name) return prefetched_hash;
  return name_index<element_node>::hash_of(name);
}

void index_element(element_node* record, std::size_t hash) { element_index.add_first(record, hash); }

// The element name at the start of text: the characters before the first name delimiter, less
// the open parentheses among them, which are added to parens; used is set to the characters the
// name and the parentheses took. The name is a view of text unless a parenthesis stands inside
// it; then it is gathered in spare.
std::string_view extract_ename(std::string_view text, std::string& parens, std::string& spare,
                            std::size_t& used) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == '(') ++i;
  parens.append(i, '(');
  const std::size_t first = i;
  while (i < text.size() && name_character_kind(text[i]) == 0) ++i;
  if (i == text.size() || text[i] != '(') {
    used = i;
    return text.substr(first, i - first);
  }
  spare.assign(text.substr(first, i - first));
  for (; i < text.size() && !is_name_delimiter(text[i]); ++i) {
    if (text[i] == '(')
      parens += '(';
    else
      spare += text[i];
  }
  used = i;
  return spare;
}

// Starts loading the index slot of the name on the next stored line, so that its lookup finds
// the slot in the cache; a line that names no element only costs the wasted load.
void prefetch_next_ename() {
  const std::string_view next = peek_next_line();
  std::size_t i = 0;
  while (i < next.size() && next[i] == ' ') ++i;
  while (i < next.size() && next[i] == '(') ++i;
  std::size_t end = i;
  while (end < next.size() && name_character_kind(next[end]) == 0) ++end;
  prefetched_name = next.substr(i, end - i);
  prefetched_hash = name_index<element_node>::hash_of(prefetched_name);
  element_index.prefetch(prefetched_hash);
}

}  // namespace

int if_connector(char c) { return c == ',' || c == '&' || c == '|'; }

int validate_lookup_table(lookup_table table, std::string_view word) {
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

int validate_cm(const std::string& cm) {
  bool after_connector = false;
  for (char c : cm) {
    if (if_connector(c)) {
      after_connector = true;
    } else if (c == '(' || c == ')') {
      after_connector = false;
    } else if (is_occurrence_mark(c) && after_connector) {
      report(occurs_after_connector, stdout, "validate_cm: An occurs character cannot appear after a connector!\n", cm);
      return 0;
    }
  }
  return 1;
}

// Splits an element text into the name, the marks (cm, the open parentheses first) and the
// inclusion after the gap that follows the marks. The name is a view of text, or of spare when a
// parenthesis stands inside it.
std::string_view parse_ename(std::string_view text, std::string& cm, std::string& spare,
                             std::string_view& inclusion) {
  cm.clear();
  std::size_t at = 0;
  std::string_view name = extract_ename(text, cm, spare, at);
  while (at < text.size() && is_model_mark(text[at])) cm += text[at++];
  if (at < text.size()) ++at;  // the gap after the marks
  if (!validate_cm(cm)) report(continuation_text, stdout, "  " + std::string(text) + "\n");
  inclusion = text.substr(at);
  return name;
}

namespace {

element_node* create_element(std::string_view text, std::int16_t level) {
  std::string_view inclusion;
  const std::string_view name = parse_ename(text, record_cm, record_spare, inclusion);
  if (list_elem) report(console_text, stdout, std::string(name) + "\n");
  if (record_cm.size() > longest_marks) fatal(marks_too_long, stdout, 1, "create_element: cm_string length > 15\n", record_cm);

  auto rec = [] { return "Rec#   : " + record_number() + "\n"; };
  auto tname = [&] { return "tname: " + std::string(name) + "\nRec# : " + record_number() + "\n"; };
  element_node* record = &make_record(element_nodes, [&] {
    return "create_element cannot alloc memory for element\nelement: " + std::string(name) + "\n" +
           rec();
  });
  copy_text(record->inclusion, inclusion, [&] {
    return "create_element cannot alloc memory for inclusion\ninclusion: " + std::string(inclusion) +
           "\n" + rec();
  });
  copy_text(record->name, name, [&] { return "create_element cannot alloc memory for tname\n" + tname(); });
  copy_text(record->cm, record_cm, [&] { return "create_element cannot alloc memory for cm\n" + tname(); });
  record->separator = default_separator;
  record->occurrence = default_occurrance;
  record->name_len = static_cast<std::uint32_t>(name.size());
  record->level = level;
  record->source = line_source + static_cast<std::size_t>(text.data() - in_buff.data());
  return record;
}

// Links record after tail, the last record of its list (the outline's, or the groups'), which
// has none yet when tail is null.
void link_element(element_node* record, std::size_t hash, element_node*& tail) {
  if (tail) tail->next = record;
  tail = record;
  index_element(record, hash);
}

void load_element0() {
  std::int16_t level = 0;
  std::size_t at = calc_level(level);
  element0 = elementn = create_element(std::string_view(in_buff).substr(at), level);
  if (!element0->inclusion.empty() && element0->inclusion[0] == '%') take_model_reference(element0);
  index_element(element0, hash_of_name(element0->name));
  if (!element0->inclusion.empty() && element0->inclusion[0] != '%') take_line_model(element0, elementn);
}

}  // namespace

void reserve_elements(std::size_t lines) { element_index.make_room(lines); }

element_node* lookup_element(std::string_view name) { return element_index.find(name); }

void load_element() {
  if (!element0) {
    load_element0();
    return;
  }
  load_element_line(elementn);
}

void load_element_line(element_node*& tail) {
  std::int16_t level = 0;
  const std::string_view text = std::string_view(in_buff).substr(calc_level(level));
  if (level == 0 && !text.empty() && (text[0] == '%' || text[0] == '(') && take_name_group_line(text, level, tail))
    return;
  line_parens.clear();
  std::size_t used = 0;
  const std::string_view name = extract_ename(text, line_parens, line_spare, used);
  if (long_names && static_cast<long>(name.size()) > tag_width)
    report(element_name_long, stderr, "parse_ename: Element name too long: " + std::string(name) + "\n", name);

  const std::size_t hash = hash_of_name(name);
  prefetch_next_ename();
  element_node* first = element_index.find(name, hash);
  if (!first) {
    element_node* record = create_element(text, level);
    if (validate_lookup_table(content_model_table, text)) record->kind = child_only_element;
    if (!record->inclusion.empty() && record->inclusion[0] == '%') take_model_reference(record);
    link_element(record, hash, tail);
    if (!record->inclusion.empty() && record->inclusion[0] != '%') take_line_model(record, tail);
    return;
  }
  element_node* record = create_element(text, level);
  record->kind = child_only_element;
  link_element(record, hash, tail);
  const bool by_reference =
      !record->inclusion.empty() && record->inclusion[0] == '%' && take_model_reference(record);
  const bool line_model =
      !by_reference && !record->inclusion.empty() && record->inclusion[0] != '%' && take_line_model(record, tail);
  const bool defines = by_reference ? defines_away_by_reference(first, level)
                       : line_model ? defines_away_by_line_model(first, level)
                                    : defines_away(first, level);
  if (first != element0 && defines) {
    first->kind = child_only_element;
    record->kind = ordinary_element;
    element_index.replace(record, hash);
    return;
  }
  if (!quiet && !names_group_line(name) && !reading_one_line_group())  // a group is referred to as often as it is used
    report(duplicate_element, stderr, "Duplicate element detected! Using first definition of " + std::string(name) + "\n",
           name);
}

element_node* add_element_line(std::string_view name, std::string_view rest, std::size_t source, std::int16_t level,
                               element_node*& tail) {
  element_node* record = &make_record(element_nodes, "create_element cannot alloc memory for element\n");
  record->name.assign(name);
  record->inclusion.assign(rest);
  record->separator = default_separator;
  record->occurrence = default_occurrance;
  record->name_len = static_cast<std::uint32_t>(name.size());
  record->level = level;
  record->source = source;
  const std::size_t hash = hash_of_name(name);
  const bool again = element_index.find(name, hash) != nullptr;
  if (again) record->kind = child_only_element;
  if (!record->inclusion.empty() && record->inclusion[0] == '%') take_model_reference(record);
  link_element(record, hash, tail);
  if (!record->inclusion.empty() && record->inclusion[0] != '%') take_line_model(record, tail);
  if (!again) return record;
  if (!quiet)
    report(duplicate_element, stderr, "Duplicate element detected! Using first definition of " + std::string(name) + "\n",
           name);
  return nullptr;
}

element_node* make_group_head(element_node*& tail) {
  std::int16_t level = 0;
  element_node* record = create_element(std::string_view(in_buff).substr(calc_level(level)), level);
  record->kind = group_head_element;
  if (tail) tail->next = record;
  tail = record;
  return record;
}

// Sets each element's after: the first record that follows its descendants, null for the last
// ones. The model builder steps over the descendants of a child with it.
void link_subtrees() { link_subtrees_of(element0); }

void link_subtrees_of(element_node* first) {
  std::vector<element_node*> open;
  for (element_node* element = first; element; element = element->next) {
    while (!open.empty() && open.back()->level >= element->level) {
      open.back()->after = element;
      open.pop_back();
    }
    open.push_back(element);
  }
  for (element_node* element : open) element->after = nullptr;
}

void reset_elements() {
  element_nodes.clear();
  element0 = elementn = nullptr;
  element_index.clear();
  prefetched_name = std::string_view();
  prefetched_hash = 0;
  record_cm.clear();
  record_spare.clear();
  line_parens.clear();
  line_spare.clear();
}
