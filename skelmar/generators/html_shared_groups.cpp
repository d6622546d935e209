// The groups of <GROUPS> as entries of the reference, as the groups of "%" elements are: each
// name once, with the declaration in effect where switches give it more than one; its model is
// its members read as a model group (hooks, empty groups, left out of it), so that the models
// that refer to it show and link its elements.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dtd/xml_writer.h"
#include "generators/html_page.h"
#include "modular.h"
#include "skelmar.h"

namespace html_page {

namespace {

std::string reference_name(const element_node* member) {
  std::string name = member->name.substr(1);
  if (!name.empty() && name.back() == ';') name.pop_back();
  return name;
}

bool is_hook_reference(const element_node* member) {
  if (member->name[0] != '%') return false;
  const element_node* group = lookup_group(reference_name(member));
  return group && group_text(group).empty();
}

// The members as a model text: their parentheses, names (the XML DTD's with --xml) and marks.
std::string members_text(const element_node* head) {
  std::string text;
  for (const element_node* member = head->next; member && member->level > head->level;
       member = member->after) {
    if (member->level != head->level + 1 || is_hook_reference(member)) continue;
    std::string name = member->name;
    if (xml_output && name[0] != '%' && name[0] != '#') {
      const std::string given = element_xml_name(name);
      if (!given.empty()) name = given;
    }
    std::size_t parens = member->cm.find_first_not_of('(');
    if (parens == std::string::npos) parens = member->cm.size();
    text.append(member->cm, 0, parens);
    text += name;
    text.append(member->cm, parens, std::string::npos);
  }
  return text;
}

}  // namespace

bool in_effect(std::size_t source) { return !has_switches() || is_switched_in(source); }

std::string declared_value_read(const std::string& value) {
  if (value.size() < 2 || value[0] != '%') return value;
  std::string name = value.substr(1);
  if (name.back() == ';') name.pop_back();
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    if (entity->type != parameter_entity || entity->name != name || !in_effect(entity->source)) continue;
    std::string text = entity->text;
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
      text = text.substr(1, text.size() - 2);
    return text;
  }
  return value;
}

void collect_shared_groups(std::vector<shared_group>& groups) {
  struct chosen {
    const element_node* head;
    bool in_effect;
  };
  std::unordered_map<std::string, chosen> by_name;  // the first in effect, else the first
  std::vector<std::string> names;                   // in the order of their first groups
  for (const element_node* head : declared_groups()) {
    const std::string name = group_entity_name(head);
    const bool in_effect = is_switched_in(head->source);
    auto found = by_name.find(name);
    if (found == by_name.end()) {
      by_name.emplace(name, chosen{head, in_effect});
      names.push_back(name);
    } else if (!found->second.in_effect && in_effect) {
      found->second = chosen{head, true};
    }
  }
  for (const std::string& name : names) {
    const element_node* shown = by_name.at(name).head;
    const std::string text = members_text(shown);
    const std::string declared = group_text(shown);
    shared_group group{shown,
                       name,
                       text.empty() ? std::string() : "(" + text + ")",
                       declared.empty() ? "the <GROUPS> section, empty: a hook"
                                        : "the <GROUPS> section: \"" + declared + "\"",
                       {}};
    for (const element_node* member = shown->next; member && member->level > shown->level;
         member = member->after)
      if (member->level == shown->level + 1 && is_hook_reference(member))
        group.hooks.push_back(reference_name(member));
    groups.push_back(std::move(group));
  }
}

}  // namespace html_page
