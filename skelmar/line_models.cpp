// A model on its element's line: an element line without children whose text after the name and
// its marks begins with a model group, "p (%inline)*", "title (#PCDATA)", "list (item+)", or is a
// declared content, "br EMPTY", declares the element with that model, as the DTD writes it.
// The model's pieces become the element's children, one level deeper, at their bytes of the line,
// as the pieces of a one-line group become its members: "(a,b)" is the children "a," and "b"
// (outer parentheses without an indicator after them are the model's own), "(a|b)*" the children
// "(a|" and "b)*", "EMPTY" the child "EMPTY". What follows the model after a blank is the
// exceptions. Before, such a text was the element's exceptions, which the parser refused, since
// an exception group begins "+(" or "-(": no description meant anything by it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "functions.h"
#include "model_marks.h"
#include "modular.h"
#include "skelmar.h"

namespace {

std::vector<std::size_t> outer_parens;  // description offsets of the model's own parentheses

bool is_declared_content(std::string_view word) {
  return word == "EMPTY" || word == "CDATA" || word == "RCDATA" || word == "ANY";
}

// The word is a model group: balanced parentheses, the first one closed by the last ")" of the
// word, with at most one occurrence indicator after it. Its inner text goes to inner_first and
// inner_end (offsets in word) when the outer parentheses are the model's own, else the whole word.
bool model_group_word(std::string_view word, std::size_t& first, std::size_t& end) {
  if (word.size() < 3 || word[0] != '(') return false;
  std::size_t close = word.size() - 1;
  const bool indicated = is_occurrence_mark(word[close]);
  if (indicated) --close;
  if (word[close] != ')') return false;
  long depth = 0;
  for (std::size_t i = 0; i <= close; ++i) {
    if (word[i] == '(') ++depth;
    else if (word[i] == ')' && --depth == 0 && i != close) return false;  // the first group ends early
    if (depth < 0) return false;
  }
  if (depth != 0) return false;
  if (indicated) {
    first = 0;
    end = word.size();
  } else {
    first = 1;
    end = close;
  }
  return end > first;
}

}  // namespace

bool take_line_model(element_node* record, element_node*& tail) {
  const std::string& text = record->inclusion;
  if (text.empty() || record->name.empty() || record->name[0] == '%' || record->name[0] == '#') return false;
  if (text[0] != '(' && !(text[0] >= 'A' && text[0] <= 'Z')) return false;
  const std::string_view word = std::string_view(text).substr(0, text.find(' '));
  std::size_t first = 0;
  std::size_t end = word.size();
  if (!is_declared_content(word) && !model_group_word(word, first, end)) return false;
  if (children_follow(record->level)) return false;  // the children give the model, as before
  const std::size_t at = in_buff.size() - text.size();
  std::size_t rest = word.size();
  while (rest < text.size() && text[rest] == ' ') ++rest;
  if (first > 0) {
    outer_parens.push_back(line_source + at);
    outer_parens.push_back(line_source + at + end);
  }
  record->inclusion.erase(0, rest);  // the exceptions after the model, if any
  load_line_pieces(at + first, at + end, static_cast<std::int16_t>(record->level + 1),
                   "a model on its element's line", tail);
  return true;
}

bool defines_away_by_line_model(const element_node* first, std::int16_t level) {
  return defines_away_by_reference(first, level);
}

const std::vector<std::size_t>& line_model_parentheses() { return outer_parens; }

void reset_line_models() { outer_parens.clear(); }
