// The one set of names that entity lines, groups and attribute sets share: a name declared again
// is a duplicate unless the two declarations stand under different switches, where both are
// written and a parser keeps the first one that an included section holds.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "functions.h"
#include "modular.h"

namespace {

// The declarations of groups and attribute sets, by name: their description offsets.
std::unordered_map<std::string, std::vector<std::size_t>> group_and_set_names;

}  // namespace

bool declared_again(std::string_view name, std::size_t source) {
  for (std::size_t earlier : entity_sources(name))
    if (same_switches(earlier, source)) return true;
  auto found = group_and_set_names.find(std::string(name));
  if (found == group_and_set_names.end()) return false;
  for (std::size_t earlier : found->second)
    if (same_switches(earlier, source)) return true;
  return false;
}

bool names_group_or_set(std::string_view name) {
  return !group_and_set_names.empty() && group_and_set_names.count(std::string(name)) > 0;
}

void note_group_or_set(std::string_view name, std::size_t source) {
  group_and_set_names[std::string(name)].push_back(source);
}

void reset_entity_names() { group_and_set_names.clear(); }
