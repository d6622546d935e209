// Whether a declaration is in effect: every switch around it INCLUDE, each switch's text read
// from the first of its entity lines that is in effect itself. The XML DTD writer reads models
// with the declarations in effect, and the reference page shows those.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "modular.h"
#include "skelmar.h"

namespace {

// The entity lines of each name, in their order; made on the first question.
std::unordered_map<std::string, std::vector<const entity_node*>> lines_by_name;
bool lines_indexed = false;

// What switch_included found for a switch at a depth. Without it, switches whose entity lines
// stand under other switches are asked again at every level, as many times as there are paths.
std::unordered_map<std::string, bool> switch_answers;

bool says_include(std::string_view text) {
  text = unquoted(text);
  constexpr std::string_view include = "INCLUDE";
  if (text.size() != include.size()) return false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at] >= 'a' && text[at] <= 'z' ? static_cast<char>(text[at] - 'a' + 'A') : text[at];
    if (c != include[at]) return false;
  }
  return true;
}

bool included_at(std::size_t source, int depth);

// The switch is INCLUDE: the first of its entity lines in effect says so.
bool switch_included(const std::string& name, int depth) {
  const std::string key = name + '\n' + std::to_string(depth);
  const auto known = switch_answers.find(key);
  if (known != switch_answers.end()) return known->second;
  if (!lines_indexed) {
    for (const entity_node* entity = entity0; entity; entity = entity->next)
      lines_by_name[entity->name].push_back(entity);
    lines_indexed = true;
  }
  bool included = false;
  const auto lines = lines_by_name.find(name);
  if (lines != lines_by_name.end())
    for (const entity_node* entity : lines->second)
      if (included_at(entity->source, depth + 1)) {
        // A text that is another switch's reference alone, "%other;", is what that one is.
        const std::string_view text = unquoted(entity->text);
        if (text.size() > 2 && text.front() == '%' && text.back() == ';' &&
            text.find_first_of(" %;", 1) == text.size() - 1)
          included = switch_included(std::string(text.substr(1, text.size() - 2)), depth + 1);
        else
          included = says_include(entity->text);
        break;
      }
  switch_answers.emplace(key, included);
  return included;
}

bool included_at(std::size_t source, int depth) {
  constexpr int deepest = 16;  // switches whose texts stand under themselves go no further
  if (depth > deepest || !has_switches()) return true;
  for (const std::string& name : switch_names(switches_at(source)))
    if (!switch_included(name, depth)) return false;
  return true;
}

}  // namespace

std::string_view unquoted(std::string_view text) {
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    text = text.substr(1, text.size() - 2);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool is_switched_in(std::size_t source) { return included_at(source, 0); }

void reset_switch_states() {
  lines_by_name.clear();
  lines_indexed = false;
  switch_answers.clear();
}
