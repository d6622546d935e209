// Where each element may appear: every element whose model names it, through the groups that
// model refers to as well, and the elements whose exceptions include or exclude it.
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "generators/html_page.h"
#include "skelmar.h"

namespace html_page {

namespace {

// The elements that a model names, in order, and the groups it refers to.
void model_names(const particle& p, std::vector<std::size_t>& names, std::vector<std::size_t>& groups) {
  if (p.kind == particle_kind::name) {
    if (const entry* found = find_element(p.name)) names.push_back(index_of(found));
  } else if (p.kind == particle_kind::reference) {
    if (const entry* found = find_group(p.name)) groups.push_back(index_of(found));
  }
  for (const particle& member : p.members) model_names(member, names, groups);
}

void add_parent(std::vector<std::size_t>& list, std::size_t parent) {
  if (list.empty() || list.back() != parent) list.push_back(parent);
}

struct parent_walk {  // the models that name the elements of one parent, still to be read
  std::size_t parent;
  std::vector<std::size_t> pending;
  std::vector<std::size_t> seen_groups;
};

// Gives the walk's parent to every element that the model of source names, once, and to every
// group it refers to; groups not seen before are read next.
void list_names_of(const entry& source, parent_walk& walk) {
  std::vector<std::size_t> names;
  std::vector<std::size_t> groups;
  model_names(source.model, names, groups);
  for (std::size_t name : names) {
    if (entries[name].stamp == walk.parent) continue;
    entries[name].stamp = walk.parent;
    entries[name].parents.push_back(walk.parent);
  }
  for (std::size_t group : groups) {
    add_parent(entries[group].parents, walk.parent);
    if (std::find(walk.seen_groups.begin(), walk.seen_groups.end(), group) != walk.seen_groups.end())
      continue;
    walk.seen_groups.push_back(group);
    walk.pending.push_back(group);
  }
}

// Every element that parent's model names, through the groups it refers to, gets parent once.
void list_as_parent(std::size_t parent) {
  parent_walk walk{parent, {parent}, {}};
  while (!walk.pending.empty()) {
    const entry& source = entries[walk.pending.back()];
    walk.pending.pop_back();
    if (source.has_model) list_names_of(source, walk);
  }
}

// Inside an exception group, what ends a name: a "-" or "+" is part of one there ("x-ref").
bool is_name_character(char c) {
  return c != ' ' && c != '(' && c != ')' && c != '|' && c != ',' && c != '&' && c != '\t';
}

bool opens_exceptions(std::string_view text, std::size_t at) {
  return (text[at] == '+' || text[at] == '-') && at + 1 < text.size() && text[at + 1] == '(';
}

std::size_t name_end(std::string_view text, std::size_t at) {
  while (at < text.size() && is_name_character(text[at])) ++at;
  return at;
}

void list_exceptions(std::size_t owner) {
  const std::string& text = entries[owner].record->inclusion;
  for (const exception_name& name : exception_names(text)) {
    entry* target = find_declared(std::string_view(text).substr(name.at, name.length));
    if (!target) continue;
    std::vector<std::size_t>& list = name.inclusion ? target->included_in : target->excluded_from;
    if (std::find(list.begin(), list.end(), owner) == list.end()) list.push_back(owner);
  }
}

}  // namespace

std::vector<exception_name> exception_names(std::string_view text) {
  std::vector<exception_name> names;
  bool inclusion = true;
  bool inside = false;
  for (std::size_t i = 0; i < text.size();) {
    if (!inside && opens_exceptions(text, i)) {
      inclusion = text[i] == '+';
      inside = true;
      i += 2;
      continue;
    }
    if (text[i] == ')') inside = false;
    if (!inside || !is_name_character(text[i])) {
      ++i;
      continue;
    }
    const std::size_t end = name_end(text, i);
    names.push_back(exception_name{i, end - i, inclusion});
    i = end;
  }
  return names;
}

void relate_entries() {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].group) continue;
    list_as_parent(i);
    if (has_exceptions(entries[i])) list_exceptions(i);
  }
  collect_attributes();
}

}  // namespace html_page
