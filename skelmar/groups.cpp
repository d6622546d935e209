// <GROUPS>: content groups that several models share. A line at level 0 that begins with "%" is
// a group, whose members are the lines one level below it: element lines of the outline in
// every respect but one, that the group's text is their parentheses, names and marks exactly as
// written. The section's lines make a list of their own beside the outline's, so that the
// outline goes on where it was after the section, and its first line stays the document element.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "diagnostics.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "modular.h"
#include "skelmar.h"

element_node* group0 = nullptr;

namespace {

element_node* groupn = nullptr;  // the last record of the groups' list
// The level-0 line above is no group: the lines up to the next level-0 line are the outline's.
bool outline_run = false;
std::unordered_map<std::string, const element_node*> groups_by_name;  // the first group of each name
std::vector<const element_node*> declared_heads;  // the groups that are declared, in their order
// The names of the groups' lines ("%name"), known before the outline is read.
std::unordered_set<std::string> group_line_names;
bool in_groups = false;  // while find_group_names looks at the lines of a <GROUPS> section

void note_group_line_name(std::string_view line) {
  if (!line.empty() && line[0] == '<') {
    if (is_switch_line(line) || is_comment_line(line)) return;
    for (std::string_view marker : {"<ELEMENTS>", "<ATTRIBUTES>", "<ENTITIES>", "<MINIMIZATION>", "<DECLARATIONS>"})
      if (line.substr(0, marker.size()) == marker) in_groups = false;
    if (line.substr(0, 8) == "<GROUPS>") in_groups = true;
    return;
  }
  if (!in_groups) return;
  if (line.size() > 1 && line[0] == ' ' && line[1] == '%') line.remove_prefix(1);  // one blank is level 0 too
  if (line.size() < 2 || line[0] != '%') return;
  std::size_t end = 1;
  while (end < line.size() && line[end] != ' ' && line[end] != ';' && line[end] != ')' && line[end] != '|' &&
         line[end] != ',' && line[end] != '&' && line[end] != '*' && line[end] != '+' && line[end] != '?')
    ++end;
  group_line_names.emplace(line.substr(0, end));
}

// The entity name of a "%name" or "%name;" line.
std::string entity_name_of(const std::string& name) {
  std::string entity = name.substr(1);
  if (!entity.empty() && entity.back() == ';') entity.pop_back();
  return entity;
}

bool has_children(const element_node* element) { return element->next && element->next->level > element->level; }

void load_group_head() {
  element_node* head = make_group_head(groupn);
  if (!group0) group0 = head;
  const std::string name = entity_name_of(head->name);
  if (declared_again(name, head->source)) {
    if (!quiet)
      report(duplicate_entity, stderr, "Duplicate entity detected! Using first definition of " + name + "\n", name,
             head->source);
  } else {
    note_group_or_set(name, head->source);
    groups_by_name.emplace(name, head);
    declared_heads.push_back(head);
  }
  // Its members are element lines still where the group declares nothing.
  if (!head->inclusion.empty()) load_one_line_members(head, groupn);
}

}  // namespace

void find_group_names() {
  if (!has_groups_marker()) return;
  in_groups = false;
  visit_stored_lines(note_group_line_name);
}

bool names_group_line(std::string_view name) {
  if (group_line_names.empty()) return false;
  if (!name.empty() && name.back() == ';') name.remove_suffix(1);
  return group_line_names.count(std::string(name)) > 0;
}

void load_group_line() {
  std::size_t blanks = 0;
  while (blanks < in_buff.size() && in_buff[blanks] == ' ') ++blanks;
  if (blanks < 2) {
    outline_run = blanks >= in_buff.size() || in_buff[blanks] != '%';
    if (!outline_run) {
      load_group_head();
      return;
    }
  }
  if (outline_run) {
    load_element();
    return;
  }
  load_element_line(groupn);
  if (!group0) group0 = groupn;
}

const element_node* lookup_group(std::string_view name) {
  if (groups_by_name.empty()) return nullptr;
  auto found = groups_by_name.find(std::string(name));
  return found == groups_by_name.end() ? nullptr : found->second;
}

bool is_group_head(const element_node* element) { return element->kind == group_head_element; }

bool is_group_reference(const element_node* element) {
  if (groups_by_name.empty() || element->name.size() < 2 || element->name[0] != '%') return false;
  if (element->kind == group_head_element || has_children(element)) return false;
  return lookup_group(entity_name_of(element->name)) != nullptr;
}

std::string group_text(const element_node* head, std::vector<source_mark>* marks) {
  std::string text;
  for (const element_node* member = head->next; member && member->level > head->level; member = member->after) {
    if (member->level != head->level + 1) continue;  // a line that skips a level stands in no group
    if (!text.empty() && !if_connector(text.back())) text += ' ';
    if (marks) marks->push_back(source_mark{text.size(), member->source});
    std::size_t parens = member->cm.find_first_not_of('(');
    if (parens == std::string::npos) parens = member->cm.size();
    text.append(member->cm, 0, parens);
    text += member->name;
    if (member->name[0] == '%' && member->name.back() != ';') text += ';';
    text.append(member->cm, parens, std::string::npos);
  }
  return text;
}

std::vector<element_node*> element_lines_in_order() {
  std::vector<element_node*> lines;
  element_node* outline = element0;
  element_node* group = group0;
  while (outline || group) {
    if (group && (!outline || group->source < outline->source)) {
      lines.push_back(group);
      group = group->next;
    } else {
      lines.push_back(outline);
      outline = outline->next;
    }
  }
  return lines;
}

const std::vector<const element_node*>& declared_groups() { return declared_heads; }

std::string group_entity_name(const element_node* head) { return entity_name_of(head->name); }

std::string describe_group_line(const element_node* element, unsigned long (*line_of)(std::size_t source)) {
  const bool head = is_group_head(element);
  if (!head && !is_group_reference(element)) return "";
  const std::string line = "  (line " + std::to_string(line_of(element->source)) + ")";
  if (head) return element->name + "  \"" + group_text(element) + "\"" + line;
  const element_node* group = lookup_group(entity_name_of(element->name));
  return element->name + "  -> line " + std::to_string(line_of(group->source)) + line;
}

std::vector<const element_node*> tree_tops() {
  std::vector<const element_node*> tops;
  const element_node* outline = element0;
  const element_node* group = group0;
  while (outline || group) {
    if (group && (!outline || group->source < outline->source)) {
      tops.push_back(group);
      group = group->after;
    } else {
      tops.push_back(outline);
      outline = outline->after;
    }
  }
  return tops;
}

bool has_groups() { return group0 != nullptr; }

void reset_groups() {
  reset_one_line_groups();
  reset_line_models();
  group0 = groupn = nullptr;
  outline_run = false;
  groups_by_name.clear();
  declared_heads.clear();
  group_line_names.clear();
  in_groups = false;
}
