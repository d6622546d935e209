// A parameter entity kept as a content group at level 0 of <GROUPS>: on one line, "%name" and
// its members' pieces after it, or, where that line would be too long for a description, "%name"
// with its members one level below. The members are those its text gives: the parentheses, names
// and marks, a kept group it refers to as "%name" (a hook too, which may follow a member without a
// connector), the text of any other reference in its place. A hook is "%name" alone.
#include <string>

#include "modular.h"

namespace {

// The longest line that skelmar reads whole.
const std::size_t longest_line = 4095;

bool ends_with_connector(const std::string& text) {
  return !text.empty() && (text.back() == '|' || text.back() == ',' || text.back() == '&');
}

}  // namespace

void write_group(const std::string& name, const modular_plan& plan, modular_output& out) {
  out.begin(section_kind::groups);
  auto text = plan.texts.find(name);
  std::vector<member_line> lines;
  if (text != plan.texts.end())
    lines = member_lines(text->second, 0, text->second.size(), group_reference_contexts(text->second), plan);
  // The pieces written without blanks, but for one between two members without a connector.
  std::string one = "%" + name;
  for (std::size_t i = 0; i < lines.size(); i++) {
    one += i == 0 || !ends_with_connector(lines[i - 1].after) ? " " : "";
    one += lines[i].before + lines[i].text + lines[i].after;
  }
  if (one.size() <= longest_line) {
    out.line(one);
  } else {
    out.line("%" + name);
    for (const member_line& line : lines) out.line("  " + line.before + line.text + line.after);
  }
  for (const member_line& line : lines) out.named.insert(line.text);
}
