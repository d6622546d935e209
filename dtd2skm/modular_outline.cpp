// The outline of a modular description: every element is defined at level 0 where the DTD
// declares it, the tokens of its model one level below (a kept group's reference as "%name", the
// parentheses and marks around the names as the expanded outline writes them). A model with an
// occurrence indicator of its own keeps its group, which skelmar puts inside a group of its own;
// "(#PCDATA)" is written out, so that every definition has children and is one, wherever the
// element was named first.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "description_limits.h"
#include "modular.h"

namespace {

void names_of(const content_token& token, std::vector<std::string>& names, bool& pcdata) {
  if (token.kind == content_token::element_token) names.push_back(token.name);
  if (token.kind == content_token::pcdata_token) pcdata = true;
  for (const content_token& member : token.members) names_of(member, names, pcdata);
}

// XML's mixed content names each element once: where the DTD's does not, skelmar --xml names
// the groups' elements in place of their references, so none is kept.
bool mixed_with_a_name_twice(const element_decl& element) {
  std::vector<std::string> names;
  bool pcdata = false;
  names_of(element.model, names, pcdata);
  std::sort(names.begin(), names.end());
  return pcdata && std::adjacent_find(names.begin(), names.end()) != names.end();
}

// A group's text that XML's mixed content takes as it stands: names between bars, no group, hooks
// after members.
bool is_flat_choice(const token_list& text, const modular_plan& plan, int depth = 0) {
  if (depth > 64) return false;
  std::map<std::size_t, use_context> contexts = group_reference_contexts(text);
  bool name_next = true;
  for (std::size_t i = 0; i < text.size(); i++) {
    const source_token& token = text[i];
    if (token.kind == source_token::reference_start) {
      std::size_t close = reference_close(text, i);
      auto found = contexts.find(i);
      bool kept = found != contexts.end() && plan.kept_as(token.text, found->second);
      if (!kept) continue;  // its tokens stand here
      if (close == i + 1) {
        // A hook: skelmar --xml reads the group without it, "a %hook;|b" as "a|b".
      } else {
        auto own = plan.texts.find(token.text);
        if (!name_next || own == plan.texts.end() || !is_flat_choice(own->second, plan, depth + 1)) return false;
        name_next = false;
      }
      i = close;
      continue;
    }
    if (token.kind == source_token::reference_end) continue;
    bool bar = token.kind == source_token::delimiter && token.text == "|";
    if (name_next == bar) return false;
    if (!bar && token.kind != source_token::name && token.text != "#PCDATA") return false;
    name_next = bar;
  }
  return true;
}

bool refers_to_other_groups(const token_list& tokens, std::size_t begin, std::size_t end,
                            const std::map<std::size_t, use_context>& contexts, const modular_plan& plan) {
  for (std::size_t i = begin; i < end && i < tokens.size(); i++) {
    if (tokens[i].kind != source_token::reference_start) continue;
    auto found = contexts.find(i);
    if (found == contexts.end() || !plan.kept_as(tokens[i].text, found->second)) continue;
    auto text = plan.texts.find(tokens[i].text);
    if (text == plan.texts.end() || !is_flat_choice(text->second, plan)) return true;
  }
  return false;
}

}  // namespace

std::string exception_text(const token_list& tokens, std::size_t begin,
                           const std::map<std::size_t, use_context>& contexts, const modular_plan& plan) {
  std::string out;
  for (std::size_t i = begin; i < tokens.size(); i++) {
    const source_token& token = tokens[i];
    if (token.kind == source_token::reference_start) {
      auto found = contexts.find(i);
      if (found != contexts.end() && plan.kept_as(token.text, found->second)) {
        if (found->second == use_context::exceptions && !out.empty()) out += " ";
        out += "%" + token.text + ";";
        i = reference_close(tokens, i);
      }
      continue;
    }
    if (token.kind == source_token::reference_end) continue;
    if ((token.text == "-(" || token.text == "+(") && !out.empty()) out += " ";
    out += token.text;
  }
  return out;
}

namespace {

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
  const token_list& tokens = plan.tokens_of(item);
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
  static const std::map<std::size_t, use_context> none;
  const std::map<std::size_t, use_context>* contexts = &plan.contexts_of(item);
  if (plan.model->xml) {
    std::vector<std::string> names;
    bool pcdata = false;
    names_of(element.model, names, pcdata);
    if (mixed_with_a_name_twice(element) || (pcdata && refers_to_other_groups(tokens, begin, end, *contexts, plan)))
      contexts = &none;
  }
  for (const member_line& line : member_lines(tokens, begin, end, *contexts, plan)) {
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
      // (A minimization is no member: XML's empty one stands at the model's start.)
      if (found != contexts.end() && found->second != use_context::minimization &&
          plan.kept_as(token.text, found->second)) {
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
  const token_list& tokens = plan.tokens_of(item);
  element_parts parts = split_element(tokens, model.xml);
  std::string kept_minimization;
  const std::map<std::size_t, use_context>& contexts = plan.contexts_of(item);
  std::string whole_model;  // "%name" of a kept reference that gives the whole content
  for (const auto& entry : contexts) {
    if (entry.second == use_context::minimization && plan.kept_as(tokens[entry.first].text, entry.second))
      kept_minimization = "%" + tokens[entry.first].text;
    if (entry.second == use_context::whole_model && plan.kept_as(tokens[entry.first].text, entry.second))
      whole_model = "%" + tokens[entry.first].text;
  }
  const std::vector<std::string> names = declared_names(tokens, parts.name_end);
  // The document element's line comes first and names it alone (skelmar reads the first line of
  // the outline as the document element): a name group that holds it is written a line a name.
  const bool holds_root = std::find(names.begin(), names.end(), root) != names.end();
  const std::string group_word =
      model.xml || holds_root ? "" : name_group_word(tokens, parts.name_end, contexts, plan);
  bool group_written = false;
  for (const std::string& declared : names) {
    if ((declared == root) != root_only) continue;
    auto found = model.elements.find(declared);
    if (found == model.elements.end() || !found->second.declared) continue;
    if (!group_word.empty()) {  // one line for the name group, its first name's model
      out.named.insert(declared);
      if (group_written) continue;
      group_written = true;
      note_name_group(group_word, declared);
    }
    const std::string& name = group_word.empty() ? declared : group_word;
    const element_decl& element = found->second;
    std::string exceptions = write_exceptions(element);
    // For XML, the references to empty texts after the model that the description keeps.
    if ((!exceptions.empty() || plan.model->xml) && parts.content_end < tokens.size())
      exceptions = exception_text(tokens, parts.content_end, contexts, plan);
    out.begin(section_kind::elements);
    std::string element_line;
    // The comments among the declaration's parameters end the line of its first element.
    const std::string comment = comment_ending(out.parameter_comment);
    auto ending = [&](const std::string& line) {
      if (comment.empty() || line.size() + comment.size() > longest_line) return line;
      out.parameter_comment.clear();
      return line + comment;
    };
    if (!whole_model.empty()) {
      // The reference alone after the name, the exceptions after it.
      element_line = ending(name + " " + whole_model + (exceptions.empty() ? "" : " " + exceptions));
      out.line(element_line);
      out.named.insert(name);
    } else {
      const std::vector<std::string> lines = content_lines(item, parts, element, plan, out.named);
      const std::string on_line = model_on_line(lines, needs_group_of_its_own(element));
      out.named.insert(name);
      if (!on_line.empty()) {
        // The model after the name, as the DTD writes it; the exceptions after it.
        element_line = ending(name + " " + on_line + (exceptions.empty() ? "" : " " + exceptions));
        out.line(element_line);
      } else {
        element_line = ending(exceptions.empty() ? name : name + " " + exceptions);
        out.line(element_line);
        for (const std::string& line : lines) out.line("  " + line);
      }
      // skelmar builds the model from the child lines, "(", each line and ")", a reference with
      // its ";", and stops at a model longer than it takes: the note says so, as without --modular.
      std::size_t model_size = 2;
      for (const std::string& line : lines) model_size += line.size() + (line.find('%') != std::string::npos ? 1 : 0);
      if (model_size > longest_model)
        write_note(name, "its content model takes " + std::to_string(model_size) + " characters, more than the " +
                             std::to_string(longest_model) + " that skelmar takes");
    }
    note_long_element_line(name, element_line.size());
    for (const std::string& what : element.unsupported) write_note(name, what + " is left out");
    if (model.xml) {
      // Only an empty minimization entity's reference, which skelmar --xml keeps.
      if (!kept_minimization.empty()) {
        minimization[name] = kept_minimization;
        order.push_back(name);
      }
      continue;
    }
    if (!element.omit_given) write_note(name, "declared without minimization; written as - -");
    if (!kept_minimization.empty()) minimization[name] = kept_minimization;
    else minimization[name] = std::string(element.omit_start ? "O" : "-") + (element.omit_end ? " O" : " -");
    order.push_back(name);
  }
}
