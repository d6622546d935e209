// The outline of a modular description: every element is defined at level 0 where the DTD
// declares it, the tokens of its model one level below (a kept group's reference as "%name", the
// parentheses and marks around the names as the expanded outline writes them). A model with an
// occurrence indicator of its own keeps its group, which skelmar puts inside a group of its own;
// "(#PCDATA)" is written out, so that every definition has children and is one, wherever the
// element was named first.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "modular.h"

namespace {

std::string exception_text(const element_decl& element) {
  std::string out;
  auto write_group = [&out](char sign, const std::vector<std::string>& names) {
    if (names.empty()) return;
    if (!out.empty()) out += " ";
    out += sign;
    out += "(";
    for (std::size_t i = 0; i < names.size(); i++) out += (i ? "|" : "") + names[i];
    out += ")";
  };
  write_group('-', element.exclusions);
  write_group('+', element.inclusions);
  return out;
}

bool is_plain_pcdata(const content_token& model) {
  return model.kind == content_token::group_token && model.occurrence == 0 && model.members.size() == 1 &&
         model.members[0].kind == content_token::pcdata_token && model.members[0].occurrence == 0;
}

// The child lines of an element's content, from its tokens.
std::vector<std::string> content_lines(const source_item& item, const element_parts& parts,
                                       const element_decl& element, const modular_plan& plan,
                                       std::set<std::string>& named) {
  switch (element.content) {
    case declared_content::empty: return {"EMPTY"};
    case declared_content::cdata: return {"CDATA"};
    case declared_content::rcdata: return {"RCDATA"};
    case declared_content::any: return {"ANY"};
    case declared_content::model_group: break;
  }
  if (is_plain_pcdata(element.model)) return {"#PCDATA"};
  const token_list& tokens = item.tokens;
  std::size_t begin = parts.content_begin, end = parts.content_end;
  if (!needs_group_of_its_own(element)) {
    // The model's own parentheses are skelmar's: the first "(" and the last ")" go.
    while (begin < end && !(tokens[begin].kind == source_token::delimiter && tokens[begin].text == "(")) begin++;
    while (end > begin && !(tokens[end - 1].kind == source_token::delimiter && tokens[end - 1].text == ")")) end--;
    if (begin < end) {
      begin++;
      end--;
    }
  }
  std::vector<std::string> out;
  for (const member_line& line :
       member_lines(tokens, begin, end, element_reference_contexts(tokens, plan.model->xml), plan)) {
    out.push_back(line.before + line.text + line.after);
    named.insert(line.text);
  }
  return out;
}

}  // namespace

std::vector<member_line> member_lines(const token_list& tokens, std::size_t begin, std::size_t end,
                                      const std::map<std::size_t, use_context>& contexts,
                                      const modular_plan& plan) {
  std::vector<member_line> lines;
  std::string before;
  for (std::size_t i = begin; i < end && i < tokens.size(); i++) {
    const source_token& token = tokens[i];
    if (token.kind == source_token::reference_start) {
      auto found = contexts.find(i);
      if (found != contexts.end() && plan.kept_as(token.text, found->second)) {
        lines.push_back(member_line{before, "%" + token.text, ""});
        before.clear();
        i = reference_close(tokens, i);
      }
      continue;
    }
    if (token.kind == source_token::reference_end) continue;
    if (token.kind == source_token::delimiter && token.text == "(") {
      before += "(";
    } else if (token.kind == source_token::name || token.kind == source_token::reserved) {
      lines.push_back(member_line{before, token.text, ""});
      before.clear();
    } else if (!lines.empty()) {
      lines.back().after += token.text;
    }
  }
  return lines;
}

void write_element_definitions(const source_item& item, const modular_plan& plan, const std::string& root,
                               bool root_only, modular_output& out, std::map<std::string, std::string>& minimization,
                               std::vector<std::string>& order) {
  const dtd_model& model = *plan.model;
  element_parts parts = split_element(item.tokens, model.xml);
  std::string kept_minimization;
  for (const auto& entry : element_reference_contexts(item.tokens, model.xml))
    if (entry.second == use_context::minimization && plan.kept_as(item.tokens[entry.first].text, entry.second))
      kept_minimization = "%" + item.tokens[entry.first].text;
  for (const std::string& name : declared_names(item.tokens, parts.name_end)) {
    if ((name == root) != root_only) continue;
    auto found = model.elements.find(name);
    if (found == model.elements.end() || !found->second.declared) continue;
    const element_decl& element = found->second;
    std::string exceptions = exception_text(element);
    out.begin(section_kind::elements);
    out.line(exceptions.empty() ? name : name + " " + exceptions);
    out.named.insert(name);
    for (const std::string& line : content_lines(item, parts, element, plan, out.named)) out.line("  " + line);
    for (const std::string& what : element.unsupported) write_note(name, what + " is left out");
    if (model.xml) continue;
    if (!element.omit_given) write_note(name, "declared without minimization; written as - -");
    if (!kept_minimization.empty()) minimization[name] = kept_minimization;
    else minimization[name] = std::string(element.omit_start ? "O" : "-") + (element.omit_end ? " O" : " -");
    order.push_back(name);
  }
}
