// An element defined away from its first use: a level-0 line of the outline with children that
// names an element whose first line had none declares the element there, so that an outline
// need not nest deeper than its author wants.
#include <cstdint>
#include <string_view>

#include "functions.h"
#include "modular.h"
#include "skelmar.h"

namespace {

// Lines that stand between an element line and its children without being element lines.
bool between_lines(std::string_view line) { return is_switch_line(line) || is_comment_line(line); }

bool has_children(const element_node* element) { return element->next && element->next->level > element->level; }

// The line in in_buff has children: the next element line is indented by two blanks or more.
bool next_line_deeper() {
  const std::string_view next = peek_next_line_but(between_lines);
  return next.size() > 2 && next[0] == ' ' && next[1] == ' ' && next.find_first_not_of(' ') != std::string_view::npos;
}

}  // namespace

bool children_follow(std::int16_t level) {
  const std::string_view next = peek_next_line_but(between_lines);
  std::size_t blanks = 0;
  while (blanks < next.size() && next[blanks] == ' ') ++blanks;
  return blanks < next.size() && static_cast<long>(blanks / 2) > level;
}

bool defines_away(const element_node* first, std::int16_t level) {
  if (level != 0 || first->kind != ordinary_element || has_children(first)) return false;
  return next_line_deeper();
}

bool defines_away_by_reference(const element_node* first, std::int16_t level) {
  return level == 0 && first->kind == ordinary_element && !has_children(first) && !model_reference(first);
}
