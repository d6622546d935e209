// A model on its element's line: where an element's model is short, the modular outline writes
// it after the element's name, "p (%inline)*", "title (#PCDATA)", "br EMPTY", as the DTD writes
// it, in place of one line per token; skelmar makes the same children of the line's pieces.
#include <string>
#include <vector>

#include "model_marks.h"
#include "modular.h"

namespace {

// skelmar reads text as one model group: no blank, balanced parentheses, the first one closed by
// the last ")", at most one occurrence indicator after it.
bool reads_as_one_group(const std::string& text) {
  if (text.size() < 3 || text[0] != '(' || text.find(' ') != std::string::npos) return false;
  std::size_t close = text.size() - 1;
  if (is_occurrence_mark(text[close])) --close;
  if (text[close] != ')') return false;
  long depth = 0;
  for (std::size_t i = 0; i <= close; ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth == 0 && i != close) return false;
    if (depth < 0) return false;
  }
  return depth == 0;
}

}  // namespace

std::string model_on_line(const std::vector<std::string>& lines, bool group_of_its_own) {
  if (lines.empty()) return "";
  if (lines.size() == 1 && (lines[0] == "EMPTY" || lines[0] == "CDATA" || lines[0] == "RCDATA" || lines[0] == "ANY"))
    return lines[0];
  std::string joined;
  for (const std::string& line : lines) {
    // Lines whose member ends without a connector are parted by a blank, which the line has no
    // room for: such a model keeps its lines.
    if (!joined.empty() && !is_model_mark(joined.back())) return "";
    joined += line;
  }
  const std::string text = group_of_its_own ? joined : "(" + joined + ")";
  if (text.size() > longest_model_on_line || !reads_as_one_group(text)) return "";
  return text;
}
