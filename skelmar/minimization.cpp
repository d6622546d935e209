// The <MINIMIZATION> section: a line "name S E" gives the element its start-tag and end-tag
// minimization, each "-" or "O" in either letter case, over the run's own field (-M) and over
// the field of an element whose content is EMPTY.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "functions.h"
#include "modular.h"
#include "sections.h"
#include "skelmar.h"

namespace {

struct minimization_line {  // a line of the section, kept until the outline is complete
  std::string text;
  unsigned long line;
};

struct given_field {  // the field that a line gave an element
  const std::string* field;
  unsigned long line;
};

std::vector<minimization_line> minimization_lines;
std::unordered_map<const element_node*, given_field> element_fields;  // by the declared record

// The four fields, written like the run's own, by start-tag omission * 2 + end-tag omission.
const std::string fields[] = {" - - ", " - o ", " o - ", " o o "};
// The fields that a parameter entity gives, " %name; ", where no later field moves them.
std::deque<std::string> entity_fields;

constexpr int not_a_mark = -1;

// 0 for "-" (the tag must be given), 1 for "O" or "o" (it may be omitted).
int omission_mark(std::string_view word) {
  if (word == "-") return 0;
  if (word == "O" || word == "o") return 1;
  return not_a_mark;
}

struct word {
  std::string_view text;
  unsigned long column;  // from 1
};

std::vector<word> split_words(std::string_view line) {
  std::vector<word> words;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(word{line.substr(at, end - at), at + 1});
    at = end;
  }
  return words;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The parameter entity that a word "%name" or "%name;" names; empty for any other word.
std::string_view entity_of(std::string_view word) {
  if (word.size() < 2 || word[0] != '%') return {};
  word.remove_prefix(1);
  if (word.back() == ';') word.remove_suffix(1);
  return word.empty() || word.find(';') != std::string_view::npos ? std::string_view() : word;
}

// Whether the skeleton DTD declares the element of this record: keyword lines, #PCDATA and EMPTY
// with marks, and "%" elements without -N get no declaration.
bool is_declared(const element_node* element) {
  if (element == element0) return true;
  if (element->kind == child_only_element || element->name == "#PCDATA" || element->name == "EMPTY") return false;
  return element->name.empty() || element->name[0] != '%' || entity_elements;
}

// The field that a line gives, or null after a warning about why it gives none; name is set to
// the line's first word.
const std::string* read_field(const minimization_line& each, word& name) {
  const std::vector<word> words = split_words(each.text);
  const unsigned long after_end = each.text.size() + 1;
  if (words.empty()) {
    queue_reading_warning(each.line, after_end, "minimization line without an element name; line ignored");
    return nullptr;
  }
  name = words[0];
  if (words.size() > 1 && !entity_of(words[1].text).empty()) {  // the field of a parameter entity
    if (words.size() > 2) {
      queue_reading_warning(each.line, words[2].column,
                            "text after the minimization " + quoted(words[1].text) + " of " + quoted(name.text) +
                                "; line ignored");
      return nullptr;
    }
    entity_fields.push_back(" %" + std::string(entity_of(words[1].text)) + "; ");
    return &entity_fields.back();
  }
  const std::string needs = quoted(name.text) +
                            " needs a start-tag and an end-tag minimization, each \"-\" or \"O\"; "
                            "line ignored";
  const char* tags[] = {"start-tag", "end-tag"};
  int marks[2] = {0, 0};
  for (std::size_t i = 0; i < 2; ++i) {
    if (words.size() < i + 2) {
      queue_reading_warning(each.line, after_end, needs);
      return nullptr;
    }
    const word& field = words[i + 1];
    marks[i] = omission_mark(field.text);
    if (marks[i] == not_a_mark) {
      queue_reading_warning(each.line, field.column,
              std::string(tags[i]) + " minimization " + quoted(field.text) +
                  " is not \"-\" or \"O\"; line ignored");
      return nullptr;
    }
  }
  if (words.size() > 3) {
    queue_reading_warning(each.line, words[3].column,
            "text after the end-tag minimization of " + quoted(name.text) + "; line ignored");
    return nullptr;
  }
  return &fields[marks[0] * 2 + marks[1]];
}

}  // namespace

void load_minimization(unsigned long line) {
  minimization_lines.push_back(minimization_line{in_buff, line});
}

void resolve_minimization() {
  for (const minimization_line& each : minimization_lines) {
    word name;
    const std::string* field = read_field(each, name);
    if (!field) continue;
    const element_node* element = lookup_element(name_group_key(name.text));
    if (!element) {
      queue_reading_warning(each.line, name.column,
              quoted(name.text) + " is not an element of the outline; line ignored");
      continue;
    }
    if (!is_declared(element)) {
      queue_reading_warning(each.line, name.column,
              quoted(name.text) + " gets no element declaration; line ignored");
      continue;
    }
    auto [place, first] = element_fields.emplace(element, given_field{field, each.line});
    if (first) continue;
    queue_reading_warning(each.line, name.column,
            quoted(name.text) + " was given a minimization on line " +
                std::to_string(place->second.line) + "; this line replaces it");
    place->second = given_field{field, each.line};
  }
}

unsigned long first_minimization_line() {
  return minimization_lines.empty() ? 0 : minimization_lines.front().line;
}

std::vector<unsigned long> minimization_line_numbers() {
  std::vector<unsigned long> lines;
  for (const minimization_line& each : minimization_lines) lines.push_back(each.line);
  return lines;
}

std::vector<std::pair<unsigned long, const std::string*>> given_minimizations() {
  std::vector<std::pair<unsigned long, const std::string*>> given;
  for (const auto& [element, field] : element_fields) given.emplace_back(field.line, field.field);
  return given;
}

const std::string* lookup_minimization(const element_node* element) {
  if (element_fields.empty()) return nullptr;
  auto place = element_fields.find(element);
  return place == element_fields.end() ? nullptr : place->second.field;
}

void reset_minimization() {
  minimization_lines.clear();
  entity_fields.clear();
  element_fields.clear();
}
