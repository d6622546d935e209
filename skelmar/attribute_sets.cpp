// Attribute sets: in <ATTRIBUTES>, a line in the first column that names "%name", which no line
// of the outline above it names, declares a parameter entity whose text is the attributes of
// its block or its line. A row or word "%name" that names a set refers to it. A set owns the
// attribute records made from its line up to the next line in the first column, so that they
// stand in no element's attribute list.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "functions.h"
#include "modular.h"
#include "places.h"
#include "skelmar.h"

namespace {

std::vector<attribute_set> sets;  // in the order of the description, dropped ones too
std::vector<bool> dropped;        // a set named again under the same switches: declares nothing
std::unordered_map<std::string, std::size_t> first_set;  // name, the first set of the name
bool set_open = false;            // the rows being made belong to sets.back()
std::size_t records_made = 0;     // attribute records made when the last first-column line came


std::string reference_name(std::string_view word) {
  if (word.size() < 2 || word[0] != '%') return "";
  word.remove_prefix(1);
  if (word.back() == ';') word.remove_suffix(1);
  return std::string(word);
}

// The set that owns the record at position, or null.
const attribute_set* set_of(std::size_t position) {
  auto after = std::upper_bound(sets.begin(), sets.end(), position,
                                [](std::size_t at, const attribute_set& set) { return at < set.first; });
  if (after == sets.begin()) return nullptr;
  const attribute_set& set = *std::prev(after);
  return position < set.end ? &set : nullptr;
}

void expand_into(const attribute_node* row, std::vector<const attribute_node*>& out, std::vector<std::string>& open);

void expand_set(const attribute_set& set, std::vector<const attribute_node*>& out, std::vector<std::string>& open) {
  if (std::find(open.begin(), open.end(), set.name) != open.end()) return;  // a set that holds itself
  open.push_back(set.name);
  for (const attribute_node* row = lookup_elem_attribute("%" + set.name, attribute0); row && row->position < set.end;
       row = lookup_elem_attribute("%" + set.name, row->next))
    if (row->position >= set.first) expand_into(row, out, open);
  open.pop_back();
}

void expand_into(const attribute_node* row, std::vector<const attribute_node*>& out, std::vector<std::string>& open) {
  const std::string name = attribute_set_reference(row);
  if (name.empty()) {
    out.push_back(row);
    return;
  }
  expand_set(sets[first_set.at(name)], out, open);
}

}  // namespace

void note_attribute_list_line(std::size_t records) {
  if (set_open) sets.back().end = records;
  set_open = false;
  records_made = records;
}

bool begin_attribute_set(const std::string& name, std::size_t source) {
  if (lookup_element(name)) return false;  // the attribute list of the elements the entity names
  const std::string entity = reference_name(name);
  const bool again = declared_again(entity, source);
  if (again && !quiet)
    report(duplicate_entity, stderr, "Duplicate entity detected! Using first definition of " + entity + "\n", entity,
           source);
  if (!again) {
    note_group_or_set(entity, source);
    first_set.emplace(entity, sets.size());
  }
  sets.push_back(attribute_set{entity, source, records_made, std::string::npos});
  dropped.push_back(again);
  set_open = true;
  return true;
}

bool has_attribute_sets() { return !sets.empty(); }

const std::vector<attribute_set>& attribute_sets() { return sets; }

bool is_declared_attribute_set(std::size_t index) { return !dropped[index]; }

bool is_attribute_set_row(const attribute_node* attribute) {
  if (sets.empty() || attribute->elem_name.empty() || attribute->elem_name[0] != '%') return false;
  return set_of(attribute->position) != nullptr;
}

std::string attribute_set_reference(const attribute_node* attribute) {
  if (first_set.empty() || attribute->attr_name.size() < 2 || attribute->attr_name[0] != '%') return "";
  std::string name = reference_name(attribute->attr_name);
  return first_set.count(name) ? name : "";
}

std::vector<const attribute_node*> expand_attribute_sets(const std::vector<const attribute_node*>& rows) {
  std::vector<const attribute_node*> out;
  std::vector<std::string> open;
  for (const attribute_node* row : rows) expand_into(row, out, open);
  return out;
}

std::vector<const attribute_node*> attribute_set_rows(const attribute_set& set) {
  std::vector<const attribute_node*> rows;
  const std::string element = "%" + set.name;
  for (const attribute_node* row = lookup_elem_attribute(element, attribute0); row && row->position < set.end;
       row = lookup_elem_attribute(element, row->next))
    if (row->position >= set.first) rows.push_back(row);
  return rows;
}

std::vector<const attribute_node*> attributes_of(const std::string& element) {
  std::vector<const attribute_node*> rows;
  for (const attribute_node* attribute = lookup_elem_attribute(element, attribute0); attribute;
       attribute = lookup_elem_attribute(element, attribute->next))
    rows.push_back(attribute);
  return sets.empty() ? rows : expand_attribute_sets(rows);
}

std::string attribute_row_text(const attribute_node* attribute) {
  const std::string set = attribute_set_reference(attribute);
  if (!set.empty()) return "%" + set + ";";
  return attribute->attr_name + " " + attribute->decl_value + " " + attribute->default_value;
}

std::size_t attribute_set_line(const attribute_node* attribute) {
  const std::string set = attribute_set_reference(attribute);
  return set.empty() ? 0 : sets[first_set.at(set)].source;
}

std::size_t attribute_list_source(const attribute_node* attribute) {
  // The record's own line when it is in the first column, else the last line above it that is:
  // switch lines and comments for the DTD stand between a block's lines without ending it.
  for (std::size_t start = line_start_at(attribute->source);;) {
    const std::string_view line = description_line_at(start);
    if (!line.empty() && line[0] != ' ' && line[0] != ';' && !is_switch_line(line) && !is_comment_line(line))
      return start;
    if (start == 0) return attribute->source;
    start = line_start_at(start - 1);
  }
}

void reset_attribute_sets() {
  sets.clear();
  dropped.clear();
  first_set.clear();
  set_open = false;
  records_made = 0;
}
