// A parameter entity kept as a content group: "%name" at level 0 of <GROUPS>, its members one
// level below, as its text gives them: the parentheses, names and marks, a kept group it refers
// to as "%name" (a hook too, which may follow a member without a connector), the text of any other
// reference in its place.
#include <string>

#include "modular.h"

void write_group(const std::string& name, const modular_plan& plan, modular_output& out) {
  out.begin(section_kind::groups);
  out.line("%" + name);
  auto text = plan.texts.find(name);
  if (text == plan.texts.end()) return;
  const token_list& tokens = text->second;
  for (const member_line& line : member_lines(tokens, 0, tokens.size(), group_reference_contexts(tokens), plan)) {
    out.line("  " + line.before + line.text + line.after);
    out.named.insert(line.text);
  }
}
