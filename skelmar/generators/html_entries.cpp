// The entries of the reference: every element that the DTD declares, in outline order, and the
// group of each "%" element once. The element records are read the way the DTD writer reads
// them, and each content model comes from the writer's own model builder (with --xml, from what
// the XML DTD writer declares).
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "functions.h"
#include "generators/html_page.h"
#include "modular.h"
#include "skelmar.h"

namespace html_page {

std::vector<entry> entries;

namespace {

const std::string doctype_name = "%doctype;";

std::unordered_map<std::string, std::size_t> element_entries;  // folded name, entry
// With --xml: the description's name of each element entry, for the models of groups, which the
// outline writes with those names.
std::unordered_map<std::string, std::size_t> described_entries;
std::unordered_map<std::string, std::size_t> group_entries;  // entity name, entry

bool is_percent(const std::string& name) { return !name.empty() && name[0] == '%'; }

bool has_children(const element_node* element) {
  return element->next && element->next->level > element->level;
}

// Whether the DTD writer declares the element of this record: the same test as its own.
bool declares_element(const element_node* element) {
  if (element == element0) return true;
  if (element->kind == child_only_element) return false;
  return element->name != "#PCDATA" && element->name != "EMPTY";
}

bool is_group_record(const element_node* element) {
  return element != element0 && is_percent(element->name) && element->name != doctype_name;
}

std::string entity_name_of(const std::string& percent_name) {
  std::string name = percent_name.substr(1);
  if (!name.empty() && name.back() == ';') name.pop_back();
  return name;
}

const entity_node* find_parameter_entity(const std::string& name) {
  for (const entity_node* entity = entity0; entity; entity = entity->next)
    if (entity->type == parameter_entity && entity->name == name) return entity;
  return nullptr;
}

// The content as the DTD declares it, from the writer's model builder.
std::string built_content(const element_node* element) {
  std::string model;
  create_content_model(element, model);
  return declared_content(model);
}

void read_model(entry& each) {
  if (each.content.empty() || (each.content[0] != '(' && each.content[0] != '%')) return;
  std::vector<model_finding> findings;
  // A model given whole by a reference is read as the group of that reference alone.
  each.model = parse_model(each.content[0] == '%' ? "(" + each.content + ")" : each.content, findings);
  each.has_model = true;
}

// The text that the entity section gives a group: without its quotes and the blanks before it.
std::string entity_group_text(const entity_node* entity) {
  std::string_view text = entity->text;
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    text = text.substr(1, text.size() - 2);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return std::string(text);
}

const char* outline_group_declared_by() {
  if (xml_output) return "the XML DTD, as a parameter entity";
  if (entity_file) return "entity.ent (-G), which dtdmerge copies into the DTD";
  return "no declaration in the DTD: skelmar -G writes it to entity.ent";
}

// A group's model: the children of the "%" element where the DTD gets its entity from them (the
// entity file with -G), else the text that the entity section gives it.
void read_group(entry& each) {
  const entity_node* entity = find_parameter_entity(each.name);
  std::string outline_content = built_content(each.record);  // with -G this writes the entity file
  if (has_children(each.record) && (entity_file || xml_output || !entity)) {
    each.content = outline_content;
    each.declared_by = outline_group_declared_by();
  } else if (entity) {
    each.content = entity_group_text(entity);
    each.declared_by = "the <ENTITIES> section";
  } else {
    each.declared_by = "no declaration: the outline gives it no children";
  }
  read_model(each);
}

void add_group(const element_node* element) {
  entry each;
  each.record = element;
  each.group = true;
  each.name = entity_name_of(element->name);
  if (group_entries.count(each.name)) return;
  each.id = give_id("group-", each.name);
  read_group(each);
  group_entries.emplace(each.name, entries.size());
  entries.push_back(std::move(each));
}

// The entry of an element declaration; find_declared knows it by its name.
std::size_t add_element(const element_node* element, const std::string& name, std::string content) {
  entry each;
  each.record = element;
  each.name = name;
  each.id = give_id("el-", each.name);
  each.content = std::move(content);
  read_model(each);
  element_entries.emplace(fold_name(each.name), entries.size());
  entries.push_back(std::move(each));
  return entries.size() - 1;
}

// With --xml an element is what the XML DTD declares; a "%" element is a group either way.
void add_entry(const element_node* element) {
  const xml_element* declared = xml_output ? xml_element_of(element) : nullptr;
  if (declared) {
    described_entries.emplace(element->name, add_element(element, declared->name, declared->content));
    return;
  }
  if (xml_output && !is_percent(element->name)) return;
  if (is_group_record(element)) {
    add_group(element);
    return;
  }
  add_element(element, element->name, built_content(element));
}

}  // namespace

void collect_entries() {
  // Every element line, the members of the groups of <GROUPS> in their places.
  // Under an IGNORE switch, the DTD declares nothing.
  for_each_element_line([](const element_node* element) {
    if (declares_element(element) && in_effect(element->source)) add_entry(element);
  });
  if (!has_groups()) return;
  std::vector<shared_group> groups;
  collect_shared_groups(groups);
  for (shared_group& group : groups) {
    if (group_entries.count(group.name)) continue;  // a "%" element's group of the name
    entry each;
    each.record = group.head;
    each.group = true;
    each.name = group.name;
    each.id = give_id("group-", each.name);
    each.content = std::move(group.content);
    each.declared_by = std::move(group.declared_by);
    read_model(each);
    group_entries.emplace(each.name, entries.size());
    entries.push_back(std::move(each));
  }
  // A hook is in no model once it is left out of them: it is used in the groups that end with it.
  for (const shared_group& group : groups) {
    const entry* owner = find_group(group.name);
    for (const std::string& hook : group.hooks)
      if (const entry* target = find_group(hook)) {
        std::vector<std::size_t>& parents = entries[index_of(target)].parents;
        if (std::find(parents.begin(), parents.end(), index_of(owner)) == parents.end())
          parents.push_back(index_of(owner));
      }
  }
}

entry* find_declared(std::string_view name) {
  auto found = element_entries.find(fold_name(name));
  return found == element_entries.end() ? nullptr : &entries[found->second];
}

const entry* find_element(std::string_view name) {
  if (const entry* declared = find_declared(name)) return declared;
  if (!xml_output) return nullptr;
  auto found = described_entries.find(std::string(name));
  return found == described_entries.end() ? nullptr : &entries[found->second];
}

const entry* find_group(const std::string& name) {
  auto found = group_entries.find(name);
  return found == group_entries.end() ? nullptr : &entries[found->second];
}

std::size_t index_of(const entry* each) { return static_cast<std::size_t>(each - entries.data()); }

std::string shown_name(const entry& each) { return each.group ? "%" + each.name + ";" : each.name; }

bool has_exceptions(const entry& each) {
  return !each.group && !xml_output && !each.record->inclusion.empty();
}

void reset_entries() {
  entries.clear();
  element_entries.clear();
  described_entries.clear();
  group_entries.clear();
}

}  // namespace html_page
