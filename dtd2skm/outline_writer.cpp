// The element outline. Each element's children stand under its first line, with the marks that
// rebuild its model: the open parentheses of the groups that start at a child before its name,
// the occurrence indicator, the closing parentheses and the connector after it. Later uses of an
// element are lines of their own without children; elements the document element cannot reach
// follow at level 0.
#include <set>
#include <string>
#include <vector>

#include "description.h"
#include "description_limits.h"

namespace {

// One child line: what it names and the marks around the name.
struct child_line {
  const content_token* token;
  std::string before;  // "(" for each group that starts here
  std::string after;   // occurrence indicator, ")" and indicators of groups that end here, connector
};

void flatten_members(const content_token& group, std::vector<child_line>& lines) {
  for (size_t i = 0; i < group.members.size(); i++) {
    const content_token& member = group.members[i];
    if (member.kind == content_token::group_token) {
      size_t first = lines.size();
      flatten_members(member, lines);
      if (lines.size() == first) continue;
      lines[first].before.insert(0, "(");
      lines.back().after += ")";
      if (member.occurrence) lines.back().after += member.occurrence;
    } else {
      child_line line{&member, "", ""};
      if (member.occurrence) line.after += member.occurrence;
      lines.push_back(line);
    }
    if (i + 1 < group.members.size()) lines.back().after += group.connector;
  }
}

// The exception text written after an element's marks: exclusions, then inclusions.
std::string write_exceptions(const element_decl& element) {
  std::string out;
  auto write_group = [&out](char sign, const std::vector<std::string>& names) {
    if (names.empty()) return;
    if (!out.empty()) out += " ";
    out += sign;
    out += "(";
    for (size_t i = 0; i < names.size(); i++) out += (i ? "|" : "") + names[i];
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

class outline_writer {
 public:
  outline_writer(const dtd_model& model, std::string& out) : model_(model), out_(out) {}

  void write_tree(const std::string& name) { write_element(name, 0, "", "", ""); }
  bool written(const std::string& name) const { return written_.count(name) > 0; }

 private:
  void write_line(int level, const std::string& text) {
    out_.append(static_cast<size_t>(level) * 2, ' ');
    out_ += text;
    out_ += "\n";
  }

  void check_marks(const std::string& name, const std::string& parent, const std::string& marks) {
    if (marks.size() <= longest_marks) return;
    write_note(parent, "the marks " + marks + " around " + name + " are longer than the " +
                           std::to_string(longest_marks) + " characters skelmar takes");
  }

  void write_element(const std::string& name, int level, const std::string& before, const std::string& after,
                     const std::string& parent) {
    check_marks(name, parent, before + after);
    std::string text = before + name + after;
    auto found = model_.elements.find(name);
    bool first_use = written_.insert(name).second;
    if (!first_use || found == model_.elements.end()) {
      write_line(level, text);
      return;
    }
    const element_decl& element = found->second;
    std::string exceptions = write_exceptions(element);
    if (!exceptions.empty()) text += " " + exceptions;
    write_line(level, text);
    note_element(element, parent);
    write_children(element, level + 1);
  }

  void note_element(const element_decl& element, const std::string& parent) {
    if (!element.declared) {
      write_note(element.name, "named in " + (parent.empty() ? std::string("the outline") : "the model of " + parent) +
                                   " but not declared; skelmar declares it (#PCDATA)");
    }
    for (const std::string& what : element.unsupported) write_note(element.name, what + " is left out");
  }

  void write_children(const element_decl& element, int level) {
    if (!element.declared) return;
    switch (element.content) {
      case declared_content::empty: write_line(level, "EMPTY"); return;
      case declared_content::cdata: write_line(level, "CDATA"); return;
      case declared_content::rcdata: write_line(level, "RCDATA"); return;
      case declared_content::any: write_line(level, "ANY"); return;
      case declared_content::model_group: break;
    }
    const content_token& model = element.model;
    if (model.kind != content_token::group_token || is_plain_pcdata(model)) return;
    // skelmar closes the model with the parenthesis it opened; a model with its own occurrence
    // indicator therefore goes into a group of its own, which takes the same content.
    content_token wrapper;
    const content_token* group = &model;
    if (needs_group_of_its_own(element)) {
      wrapper.kind = content_token::group_token;
      wrapper.members.push_back(model);
      group = &wrapper;
    }
    std::vector<child_line> lines;
    flatten_members(*group, lines);
    for (const child_line& line : lines) {
      if (line.token->kind == content_token::pcdata_token) {
        check_marks("#PCDATA", element.name, line.before + line.after);
        write_line(level, line.before + "#PCDATA" + line.after);
        continue;
      }
      write_element(line.token->name, level, line.before, line.after, element.name);
    }
  }

  const dtd_model& model_;
  std::string& out_;
  std::set<std::string> written_;
};

}  // namespace

void write_outline(const dtd_model& model, const std::string& root, std::string& out) {
  note_wrapped_models(model);
  outline_writer writer(model, out);
  writer.write_tree(root);
  for (const std::string& name : model.element_order)
    if (!writer.written(name)) writer.write_tree(name);
}
