// Element name groups: one declaration for the elements that a name group names. A level-0 line
// of the outline whose first word is "%name", the name of a group of <GROUPS>, or a group in
// parentheses of such references and element names ("(%fontstyle|%phrase)", no blanks, at least
// one reference), and that has a model (children, or a model or a reference after the word),
// declares <!ELEMENT (%heading;) ...>: its record is named as the DTD writes the name group. The
// elements it names are declared by it, so their own leaf lines declare nothing; <ATTRIBUTES> and
// <MINIMIZATION> lines whose first word spells the same group give its attribute list and its
// minimization. Before, such a line was a "%" element with children, which reaches no part of the
// DTD without -G or -N when its name is a group's (--check says so), or a line that the outline
// could not read; the meaning of a "%" element whose name is no group's is kept.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "functions.h"
#include "modular.h"
#include "places.h"
#include "skelmar.h"

namespace {

struct name_group {
  element_node* record;                // its line of the outline; null for a list's name alone
  std::string name;                    // the record's name, "(%heading;)"
  std::vector<std::string> words;      // "%name" for a reference, else an element name
  std::vector<std::string> elements;   // the element names, groups read in (finish_name_groups)
};

std::vector<name_group> name_groups;
std::unordered_map<const element_node*, std::size_t> group_of_record;
std::unordered_map<std::string, std::size_t> group_of_name;  // by the record's name
std::unordered_map<std::string, std::vector<std::size_t>> naming;  // element name -> the name groups naming it
std::string spelled;  // work text of spell_name_group

bool is_name_character(char c) {
  switch (c) {
    case ' ': case '(': case ')': case '|': case ',': case '&': case '*': case '+': case '?': case ';': case '%':
    case '"': case '\'':
      return false;
    default:
      return true;
  }
}

// A "%name" or "%name;" that names a group of <GROUPS>: the reference's name, else empty.
std::string_view reference_word(std::string_view word) {
  if (word.size() < 2 || word[0] != '%') return {};
  if (word.back() == ';') word.remove_suffix(1);
  for (char c : word.substr(1))
    if (!is_name_character(c)) return {};
  return names_group_line(word) ? word : std::string_view();
}

// The first word of a line spells a name group: its words go to words and the name of its
// record, "(%heading;)" or "(%fontstyle;|%phrase;)", to spelled. False when the word is none.
bool spell_name_group(std::string_view word, std::vector<std::string>* words) {
  spelled.clear();
  if (word.size() < 2) return false;
  if (word[0] == '%') {
    const std::string_view reference = reference_word(word);
    if (reference.empty()) return false;
    spelled.append("(").append(reference).append(";)");
    if (words) words->emplace_back(reference);
    return true;
  }
  if (word[0] != '(' || word.back() != ')') return false;
  std::string_view inside = word.substr(1, word.size() - 2);
  bool any_reference = false;
  spelled = "(";
  while (true) {
    const std::size_t bar = inside.find('|');
    const std::string_view piece = inside.substr(0, bar);
    if (piece.empty()) return false;
    if (piece[0] == '%') {
      const std::string_view reference = reference_word(piece);
      if (reference.empty()) return false;
      spelled.append(reference).append(";");
      if (words) words->emplace_back(reference);
      any_reference = true;
    } else {
      for (char c : piece)
        if (!is_name_character(c) || c == '#') return false;
      spelled.append(piece);
      if (words) words->emplace_back(piece);
    }
    if (bar == std::string_view::npos) break;
    spelled += '|';
    inside.remove_prefix(bar + 1);
  }
  spelled += ')';
  return any_reference;
}

// The element names of a group's members, the groups they refer to read in, each once.
void add_group_elements(std::string_view group, std::vector<std::string>& out, std::unordered_set<std::string>& seen,
                        std::unordered_set<std::string>& open) {
  if (!open.insert(std::string(group)).second) return;
  const element_node* head = lookup_group(group);
  if (!head) return;
  for (const element_node* member = head->next; member && member->level > head->level; member = member->next) {
    if (member->level != head->level + 1) continue;
    const std::string& name = member->name;
    if (name.empty() || name[0] == '#') continue;
    if (name[0] == '%') {
      std::string inner = name.substr(1);
      if (!inner.empty() && inner.back() == ';') inner.pop_back();
      add_group_elements(inner, out, seen, open);
    } else if (seen.insert(name).second) {
      out.push_back(name);
    }
  }
}

}  // namespace

bool take_name_group_line(std::string_view text, std::int16_t level, element_node*& tail) {
  if (level != 0 || text.empty() || (text[0] != '%' && text[0] != '(')) return false;
  const std::size_t blank = text.find(' ');
  const std::string_view word = text.substr(0, blank);
  std::vector<std::string> words;
  if (!spell_name_group(word, &words)) return false;
  std::string_view rest = blank == std::string_view::npos ? std::string_view() : text.substr(blank);
  while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  const bool children = children_follow(level);
  if (!children && rest.empty()) return false;  // a reference to the group, as before
  const std::string name = spelled;
  element_node* record = add_element_line(name, rest, line_source + static_cast<std::size_t>(text.data() - in_buff.data()),
                                          level, tail);
  if (!record) return true;  // the same group named again: a repeated name
  group_of_record.emplace(record, name_groups.size());
  group_of_name.emplace(name, name_groups.size());
  name_groups.push_back(name_group{record, name, std::move(words), {}});
  return true;
}

bool has_name_groups() { return !name_groups.empty(); }

bool is_name_group(const element_node* element) {
  return !group_of_record.empty() && group_of_record.count(element) > 0;
}

std::string_view name_group_key(std::string_view word) {
  if (name_groups.empty() || word.size() < 2 || (word[0] != '%' && word[0] != '(')) return word;
  if (!spell_name_group(word, nullptr) || !group_of_name.count(spelled)) return word;
  return spelled;
}

std::string_view attribute_list_name_group(std::string_view word) {
  if (word.size() < 2 || (word[0] != '%' && word[0] != '(')) return word;
  std::vector<std::string> words;
  if (!spell_name_group(word, &words)) return word;
  if (!group_of_name.count(spelled)) {  // a list for a name group that no line of the outline declares
    group_of_name.emplace(spelled, name_groups.size());
    name_groups.push_back(name_group{nullptr, spelled, std::move(words), {}});
  }
  return spelled;
}

bool is_name_group_name(std::string_view name) {
  return !group_of_name.empty() && !name.empty() && name[0] == '(' && group_of_name.count(std::string(name)) > 0;
}

const std::vector<std::string>& name_group_elements_named(std::string_view name) {
  static const std::vector<std::string> none;
  auto found = group_of_name.find(std::string(name));
  return found == group_of_name.end() ? none : name_groups[found->second].elements;
}

const std::vector<std::string>& name_group_elements(const element_node* element) {
  static const std::vector<std::string> none;
  auto found = group_of_record.find(element);
  return found == group_of_record.end() ? none : name_groups[found->second].elements;
}

void finish_name_groups() {
  for (name_group& group : name_groups) {
    std::unordered_set<std::string> seen;
    for (const std::string& word : group.words) {
      if (word[0] == '%') {
        std::unordered_set<std::string> open;
        add_group_elements(std::string_view(word).substr(1), group.elements, seen, open);
      } else if (seen.insert(word).second) {
        group.elements.push_back(word);
      }
    }
    for (const std::string& name : group.elements)
      naming[name].push_back(static_cast<std::size_t>(&group - name_groups.data()));
    if (!group.record) continue;  // an attribute list's name alone declares no element
    for (const std::string& name : group.elements) {
      element_node* first = lookup_element(name);
      if (!first || first == element0 || first->kind != ordinary_element) continue;
      const bool own_model = (first->next && first->next->level > first->level) || model_reference(first);
      if (own_model) {
        const text_position at = position_in_description(name_source(first));
        const text_position group_at = position_in_description(group.record->source);
        queue_reading_warning(at.line, at.column,
                              "'" + name + "' has a model of its own and is named by the name group " +
                                  group.record->name + " of line " + std::to_string(group_at.line) +
                                  ": it is declared twice");
        continue;
      }
      first->kind = child_only_element;  // a use: the name group declares it
    }
  }
}

const element_node* name_group_declaring(std::string_view name) {
  if (naming.empty()) return nullptr;
  auto found = naming.find(std::string(name));
  if (found == naming.end()) return nullptr;
  for (std::size_t group : found->second)
    if (name_groups[group].record) return name_groups[group].record;
  return nullptr;
}

std::vector<const std::string*> name_group_lists(std::string_view name) {
  std::vector<const std::string*> lists;
  if (naming.empty()) return lists;
  auto found = naming.find(std::string(name));
  if (found == naming.end()) return lists;
  for (std::size_t group : found->second) lists.push_back(&name_groups[group].name);
  return lists;
}

void reset_name_groups() {
  naming.clear();
  name_groups.clear();
  group_of_record.clear();
  group_of_name.clear();
  spelled.clear();
}
