// The parts of rejected declarations, judged apart. The parser stops reading a declaration at
// its first mistake, so a declaration with three mistakes would take three rounds of fixing to be
// told them all. For a second parse the text of the DTD is reduced: every element and
// attribute-list declaration that the parser accepted is blanked, and in each rejected one the
// part at fault is blanked or given a harmless filler (the attribute row, the innermost model
// group, the exception), so that the parser reads on to the next mistake. The reduced text keeps
// the length and the lines of the text, so a place in it is the same place in the text.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"

namespace {

struct declaration_range {
  std::size_t start;  // its "<!"
  std::size_t end;    // after its ">"
  bool attlist;
};

// The element and attribute-list declarations of the text, at the start of their lines. An
// attribute list ends at its line ">" (the writers put it there), an element declaration at its
// first ">".
std::vector<declaration_range> declarations_of(std::string_view text) {
  std::vector<declaration_range> found;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = text.find('\n', at);
    next = next == std::string_view::npos ? text.size() : next + 1;
    const bool element = text.compare(at, 9, "<!ELEMENT") == 0;
    const bool attlist = text.compare(at, 9, "<!ATTLIST") == 0;
    if (element || attlist) {
      std::size_t end = std::string_view::npos;
      if (element) {
        end = text.find('>', at);
        end = end == std::string_view::npos ? text.size() : end + 1;
      } else {
        for (std::size_t line = next; line < text.size();) {
          std::size_t line_end = text.find('\n', line);
          if (line_end == std::string_view::npos) line_end = text.size();
          std::string_view row = text.substr(line, line_end - line);
          if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
          if (row == ">" || row.substr(0, 2) == "<!") {
            end = row == ">" ? line + 1 : line;
            break;
          }
          line = line_end + 1;
        }
        if (end == std::string_view::npos) end = text.size();
      }
      found.push_back(declaration_range{at, end, attlist});
      while (next < end) {
        const std::size_t after = text.find('\n', next);
        next = after == std::string_view::npos ? text.size() : after + 1;
      }
    }
    at = next;
  }
  return found;
}

void blank(std::string& text, std::size_t from, std::size_t to, judged_text& out) {
  for (std::size_t i = from; i < to && i < text.size(); ++i)
    if (text[i] != '\n' && text[i] != '\r') text[i] = ' ';
  out.blanked.emplace_back(from, to);
}

// Fills [from, to) with blanks and then filler at its end.
void fill(std::string& text, std::size_t from, std::size_t to, std::string_view filler, judged_text& out) {
  blank(text, from, to, out);
  text.replace(to - filler.size(), filler.size(), filler);
}

// Blanks the part of the declaration in which fault stands; false when that is the whole of it.
bool blank_part(std::string& text, std::string_view original, const declaration_range& at, std::size_t fault,
                std::size_t& fillers, judged_text& out) {
  if (at.attlist) {
    const std::size_t line = original.rfind('\n', fault == 0 ? 0 : fault - 1);
    const std::size_t row = line == std::string_view::npos ? 0 : line + 1;
    if (row <= at.start) return false;  // the element name
    std::size_t row_end = original.find('\n', row);
    if (row_end == std::string_view::npos || row_end > at.end) row_end = at.end;
    const std::string filler = "z." + std::to_string(++fillers) + " CDATA #IMPLIED";
    if (original.compare(row, 1, ">") == 0 || row_end - row < filler.size() + 1) return false;
    fill(text, row, row_end, filler, out);
    return true;
  }
  // The innermost group around the fault, with its matching ')'.
  std::size_t open = std::string_view::npos;
  int depth = 0;
  for (std::size_t i = fault + 1; i-- > at.start;) {
    if (original[i] == ')' && i != fault) ++depth;
    if (original[i] == '(') {
      if (depth == 0) {
        open = i;
        break;
      }
      --depth;
    }
  }
  if (open == std::string_view::npos) {
    // After the model: the exceptions, up to the '>'.
    const std::size_t model_end = original.rfind(')', fault);
    if (model_end == std::string_view::npos || model_end < at.start) return false;
    blank(text, model_end + 1, at.end - 1, out);
    return true;
  }
  std::size_t close = std::string_view::npos;
  depth = 0;
  for (std::size_t i = open + 1; i + 1 < at.end; ++i) {
    if (original[i] == '(') ++depth;
    if (original[i] == ')') {
      if (depth == 0) {
        close = i;
        break;
      }
      --depth;
    }
  }
  if (close == std::string_view::npos || close - open + 1 < 3) return false;
  const char before = original[open - 1];
  if (before == '+' || before == '-') {  // an exception group goes with its sign
    blank(text, open - 1, close + 1, out);
    return true;
  }
  fill(text, open, close + 1, "(x)", out);
  return true;
}

}  // namespace

bool judge_apart(const std::string& text, const std::vector<std::size_t>& faults, judged_text& out) {
  out = judged_text();
  out.text = text;
  const std::vector<declaration_range> declarations = declarations_of(text);
  std::size_t fillers = 0;
  for (const declaration_range& at : declarations) {
    std::vector<std::size_t> inside;
    for (std::size_t fault : faults)
      if (fault >= at.start && fault < at.end) inside.push_back(fault);
    bool whole = inside.empty();  // accepted: not read again
    std::sort(inside.begin(), inside.end());
    for (std::size_t fault : inside)
      if (!whole && !blank_part(out.text, text, at, fault, fillers, out)) whole = true;
    if (whole) {
      blank(out.text, at.start, at.end, out);
      continue;
    }
    out.open.emplace_back(at.start, at.end);
  }
  return !out.open.empty();
}

bool in_judged_part(const judged_text& judged, std::size_t place) {
  bool open = false;
  for (const auto& [from, to] : judged.open) open = open || (place >= from && place < to);
  if (!open) return false;
  for (const auto& [from, to] : judged.blanked)
    if (place >= from && place < to) return false;
  return true;
}

std::string compact_text(const judged_text& judged, std::vector<unsigned long>& kept_lines) {
  std::string compact;
  kept_lines.clear();
  const std::string& text = judged.text;
  unsigned long number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    ++number;
    bool blank_line = true;
    for (std::size_t i = at; i < end && blank_line; ++i) blank_line = text[i] == ' ' || text[i] == '\r' || text[i] == '\n';
    if (!blank_line) {
      compact.append(text, at, end - at);
      kept_lines.push_back(number);
    }
    at = end;
  }
  return compact;
}
