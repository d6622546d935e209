// The attribute section: simple lines, blocks of indented lines, and the search by element.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "declaration_line_comments.h"
#include "diagnostics.h"
#include "functions.h"
#include "modular.h"
#include "name_index.h"
#include "record_store.h"
#include "skelmar.h"

attribute_node* attribute0 = nullptr;

namespace {

struct attribute_group {  // the attribute records of one element name, in list order
  std::string name;
  std::vector<attribute_node*> records;
};

constexpr std::int16_t simple_state = 16;
constexpr std::int16_t block_state = 17;
constexpr std::int16_t header_state = 18;  // while a line holding an element name alone is handled

attribute_node* attributen = nullptr;  // tail of the attribute list
record_store<attribute_node> attribute_nodes;  // storage, filled by create_attribute
record_store<attribute_group> attribute_groups;  // storage, filled by index_attribute
name_index<attribute_group> attribute_index;  // the group of each element name
std::int16_t attr_state = simple_state;  // simple lines, or the lines of a block
std::string attr_elem_name;  // element named by the last unindented attribute line
// An element name that the element lookup found: records are never removed, so a line of the
// same element need not look again.
std::string known_elem_name;
bool elem_known = false;  // known_elem_name holds a name found
attribute_group* last_group = nullptr;  // the group that index_attribute added to last

// Declared value and default of every simple-line attribute, and of a block line without them.
const std::string default_attr_value = "CDATA";
const std::string default_attribute = "#IMPLIED";

std::size_t extract_token(std::string_view text, std::size_t from, std::string& out, char delimiter) {
  if (from >= text.size()) {
    out.clear();
    return text.size();
  }
  const std::size_t end = text.find(delimiter, from);
  if (end == std::string_view::npos) {
    out.assign(text.substr(from));
    return text.size();
  }
  // A ")" stays with the group it closes; a blank is dropped.
  out.assign(text.substr(from, delimiter != ' ' ? end + 1 - from : end - from));
  return end + 1;
}

std::size_t extract_attribute(std::string_view text, std::size_t from, std::string& out) {
  return extract_token(text, from, out, ' ');
}

std::size_t extract_paren(std::string_view text, std::size_t from, std::string& out) {
  return extract_token(text, from, out, ')');
}

std::size_t skip_blanks(std::string_view text, std::size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  return from;
}

void index_attribute(attribute_node* record) {
  record->position = attributen ? attributen->position + 1 : 0;
  // The attributes of an element mostly follow each other: their group is the last one.
  attribute_group* group = last_group && last_group->name == record->elem_name
                               ? last_group
                               : attribute_index.find(record->elem_name);
  if (!group) {
    group = &attribute_groups.emplace_back();
    group->name = record->elem_name;
    attribute_index.add_first(group);
  }
  group->records.push_back(record);
  last_group = group;
}

attribute_node* create_attribute(const std::string& elem_name, const std::string& attr_name,
                                 const std::string& decl_value, const std::string& default_value) {
  attribute_node* record = &make_record(attribute_nodes, "create_attribute cannot alloc memory for temp\n");
  copy_text(record->elem_name, elem_name, "create_attribute cannot alloc memory for tname\n");
  copy_text(record->attr_name, attr_name, "create_attribute cannot alloc memory for tvalue\n");
  copy_text(record->decl_value, decl_value, "create_attribute cannot alloc memory for value_tmp\n");
  copy_text(record->default_value, default_value,
            "create_attribute cannot alloc memory for default_tmp\n");
  record->source = line_source;
  return record;
}

void link_attribute(attribute_node* record) {
  index_attribute(record);
  attributen->next = record;
  attributen = record;
}

void append_attribute(attribute_node* record) {
  if (!attribute0) {
    index_attribute(record);
    attribute0 = attributen = record;
    return;
  }
  link_attribute(record);
}

// Reads the declared value that stands at from; returns where the default begins.
std::size_t extract_attr_value(std::string_view text, std::size_t from, std::string& value) {
  value.clear();
  if (from < text.size() && text[from] == ' ') return skip_blanks(text, from);
  if (from < text.size() && text[from] == '(') return extract_paren(text, from, value);
  std::size_t rest = extract_attribute(text, from, value);
  if (value.size() > 1 && value[0] == '%') {  // a parameter entity whose text is a declared value
    if (value.back() != ';') value += ';';
    return rest;
  }
  if (!validate_lookup_table(attr_val_table, value))
    report(declared_value_unknown, stdout, "extract_attr_value:\n  Table: attr_val_table\n  Value: " + value + "\n", value);
  return rest;
}

// Reads the default: the rest of the line after the blanks at from.
void extract_attr_default(std::string_view text, std::size_t from, std::string& value) {
  value.assign(text.substr(skip_blanks(text, from)));
  if (validate_lookup_table(attr_default_table, value)) return;
  if (!value.empty() && value[0] == '"') return;
  report(default_unknown, stdout, "extract_attr_default:\n  Table: attr_default_table\n  Value: " + value + "\n", value);
}

std::size_t extract_name(const std::string& text, std::string& name) {
  if (!text.empty() && text[0] == ' ') return skip_leading_blanks(text, 0);
  attr_state = simple_state;
  std::size_t end = text.find(' ');
  if (end == std::string::npos) {
    name = text;
    attr_state = header_state;
    return text.size();
  }
  name = text.substr(0, end);
  std::size_t rest = skip_leading_blanks(text, end + 1);
  if (rest == text.size()) attr_state = header_state;
  return rest;
}

// A line in the first column begins an element's attribute list, or an attribute set, and ends
// the set before it.
void note_first_column_line() {
  const std::size_t made = attributen ? attributen->position + 1 : 0;
  note_attribute_list_line(made);
  if (attr_elem_name.size() > 1 && attr_elem_name[0] == '%' && begin_attribute_set(attr_elem_name, line_source)) {
    elem_known = true;  // no element: no report that the outline lacks it
    known_elem_name = attr_elem_name;
  }
}

void process_simple_attr(std::string_view rest, const std::string& elem_name) {
  std::string word;
  std::size_t at = 0;
  for (;;) {
    at = extract_attribute(rest, at, word);
    if (word.empty()) return;  // two blanks in a row end the list
    append_attribute(create_attribute(elem_name, word, default_attr_value, default_attribute));
  }
}

void process_complex_attr(std::string_view rest, const std::string& elem_name) {
  std::string attr_name;
  std::size_t at = extract_attribute(rest, 0, attr_name);
  if (attr_name.empty()) {
    report(attribute_name_missing, stdout, "process_complex_attr: No attribute name specified!\n");
    return;
  }
  std::string value;
  at = extract_attr_value(rest, at, value);
  if (value.empty()) {
    if (attr_name == "ID" || attr_name == "id")
      value = "ID";
    else if (attr_name == "IDREF" || attr_name == "idref")
      value = "IDREF";
    else
      value = default_attr_value;
  }
  std::string default_value;
  extract_attr_default(rest, at, default_value);
  if (default_value.empty()) default_value = default_attribute;
  append_attribute(create_attribute(elem_name, attr_name, value, default_value));
}

}  // namespace

std::size_t skip_leading_blanks(const std::string& text, std::size_t from) { return skip_blanks(text, from); }

// The first record of the element from start on: the element's records are kept in list order,
// so the one at or after start's place is found by a binary search.
attribute_node* lookup_elem_attribute(const std::string& name, attribute_node* start) {
  if (!start) return nullptr;
  const attribute_group* group = attribute_index.find(name);
  if (!group) return nullptr;
  const std::vector<attribute_node*>& records = group->records;
  auto at = std::lower_bound(records.begin(), records.end(), start->position,
                             [](const attribute_node* record, std::size_t position) {
                               return record->position < position;
                             });
  return at == records.end() ? nullptr : *at;
}

void load_attribute() {
  std::size_t rest = extract_name(in_buff, attr_elem_name);
  if (!in_buff.empty() && in_buff[0] != ' ') {
    const std::string_view group = attribute_list_name_group(attr_elem_name);
    if (group != attr_elem_name) {  // the list of a name group, "(%heading;)"
      attr_elem_name = std::string(group);
      elem_known = true;
      known_elem_name = attr_elem_name;
    }
    note_first_column_line();
  }
  if (attr_state == header_state) {
    attr_state = block_state;
    return;
  }
  if (!elem_known || attr_elem_name != known_elem_name) {
    elem_known = lookup_element(attr_elem_name) != nullptr;
    if (elem_known)
      known_elem_name = attr_elem_name;
    else
      report(attribute_element_unknown, stdout,
             "Element " + attr_elem_name + " used with an attribute, but has not been defined yet\n", attr_elem_name);
  }
  const std::string_view text = std::string_view(in_buff).substr(rest);
  if (attr_state == simple_state)
    process_simple_attr(text, attr_elem_name);
  else
    process_complex_attr(text, attr_elem_name);
}

void reset_attributes() {
  attribute_nodes.clear();
  attribute0 = attributen = nullptr;
  attribute_index.clear();
  attribute_groups.clear();
  attr_state = simple_state;
  attr_elem_name.clear();
  known_elem_name.clear();
  elem_known = false;
  last_group = nullptr;
}

const attribute_node* last_attribute_record() { return attributen; }
