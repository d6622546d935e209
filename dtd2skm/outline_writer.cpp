// The element outline. Each element's children stand under its first line, with the marks that
// rebuild its model: the open parentheses of the groups that start at a child before its name,
// the occurrence indicator, the closing parentheses and the connector after it. Later uses of an
// element are lines of their own without children; elements the document element cannot reach
// follow at level 0.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The lines of a model written inside a group of its own: the model's own lines, its "(" before
// the first and its ")" and occurrence indicator after the last.
void flatten_as_member(const content_token& model, std::vector<child_line>& lines) {
  flatten_members(model, lines);
  if (lines.empty()) return;
  lines.front().before.insert(0, "(");
  lines.back().after += ")";
  if (model.occurrence) lines.back().after += model.occurrence;
}

}  // namespace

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

namespace {

bool is_plain_pcdata(const content_token& model) {
  return model.kind == content_token::group_token && model.occurrence == 0 && model.members.size() == 1 &&
         model.members[0].kind == content_token::pcdata_token && model.members[0].occurrence == 0;
}

// The walk over the outline keeps its open elements on a stack of its own, so that a chain of
// elements as deep as the DTD makes it takes no stack of the program's.
class outline_writer {
 public:
  outline_writer(const dtd_model& model, std::string& out) : out_(out) {
    elements_.reserve(model.elements.size());
    for (const auto& entry : model.elements) elements_.emplace(entry.first, known_element{&entry.second, false});
  }

  // False when a line of the tree would be deeper than a description line holds.
  bool write_tree(const std::string& name) {
    if (!write_element(name, 0, "", "", "")) return false;
    while (!open_.empty()) {
      open_element& top = *open_.back();
      if (top.next == top.lines.size()) {
        open_.pop_back();
        continue;
      }
      // The lines stay where they are while elements below are opened: open_ holds pointers.
      const child_line& line = top.lines[top.next++];
      if (line.token->kind == content_token::pcdata_token) {
        check_marks("#PCDATA", top.name, line);
        write_line(top.level, line.before, "#PCDATA", line.after);
        continue;
      }
      if (!write_element(line.token->name, top.level, line.before, line.after, top.name)) return false;
    }
    return true;
  }
  bool written(const std::string& name) const {
    auto found = elements_.find(name);
    return found != elements_.end() && found->second.written;
  }

 private:
  // An element whose child lines are being written: the lines of its model and the next one.
  struct open_element {
    std::string name;
    int level;                 // of its child lines
    std::vector<child_line> lines;
    std::size_t next = 0;
  };

  // An element named in the outline and whether its first line has been written.
  struct known_element {
    const element_decl* element;
    bool written;
  };

  void indent(int level) {
    static const std::string blanks(256, ' ');
    for (std::size_t left = static_cast<std::size_t>(level) * 2; left > 0;) {
      const std::size_t some = left < blanks.size() ? left : blanks.size();
      out_.append(blanks, 0, some);
      left -= some;
    }
  }

  void write_line(int level, const std::string& text) {
    indent(level);
    out_ += text;
    out_ += '\n';
  }

  void write_line(int level, const std::string& before, std::string_view name, const std::string& after) {
    indent(level);
    out_ += before;
    out_ += name;
    out_ += after;
    out_ += '\n';
  }

  void check_marks(const std::string& name, const std::string& parent, const std::string& before,
                   const std::string& after) {
    if (before.size() + after.size() <= longest_marks) return;
    write_note(parent, "the marks " + before + after + " around " + name + " are longer than the " +
                           std::to_string(longest_marks) + " characters skelmar takes");
  }
  void check_marks(const std::string& name, const std::string& parent, const child_line& line) {
    check_marks(name, parent, line.before, line.after);
  }

  bool write_element(const std::string& name, int level, const std::string& before, const std::string& after,
                     const std::string& parent) {
    // The blanks of the level alone would fill a description line: skelmar could not read it back.
    if (static_cast<size_t>(level) * 2 + name.size() > longest_line) {
      write_note(name, "stands at level " + std::to_string(level) + " of the outline, deeper than the " +
                           std::to_string(longest_line) + " characters of a description line reach");
      return false;
    }
    check_marks(name, parent, before, after);
    auto found = elements_.find(name);
    if (found == elements_.end() || found->second.written) {
      write_line(level, before, name, after);
      return true;
    }
    found->second.written = true;
    const element_decl& element = *found->second.element;
    const std::size_t line_start = out_.size();
    indent(level);
    out_ += before;
    out_ += name;
    out_ += after;
    if (!element.exclusions.empty() || !element.inclusions.empty()) {
      out_ += ' ';
      out_ += write_exceptions(element);
    }
    note_long_element_line(name, out_.size() - line_start);
    out_ += '\n';
    note_element(element, parent);
    open_children(element, level + 1);
    return true;
  }

  void note_element(const element_decl& element, const std::string& parent) {
    if (!element.declared) {
      write_note(element.name, "named in " + (parent.empty() ? std::string("the outline") : "the model of " + parent) +
                                   " but not declared; skelmar declares it (#PCDATA)");
    }
    for (const std::string& what : element.unsupported) write_note(element.name, what + " is left out");
  }

  // Writes the content keyword line, or puts the element's model lines on the stack.
  void open_children(const element_decl& element, int level) {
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
    auto open = std::make_unique<open_element>();
    open->name = element.name;
    open->level = level;
    // skelmar closes the model with the parenthesis it opened; a model with its own occurrence
    // indicator therefore goes into a group of its own, which takes the same content.
    if (needs_group_of_its_own(element))
      flatten_as_member(model, open->lines);
    else
      flatten_members(model, open->lines);
    note_long_model(element.name, open->lines);
    if (!open->lines.empty()) open_.push_back(std::move(open));
  }

  // skelmar builds the model from the child lines, "(" and each line's marks and name, and stops
  // at a model longer than it takes.
  void note_long_model(const std::string& name, const std::vector<child_line>& lines) {
    std::size_t size = 2;
    for (const child_line& line : lines)
      size += line.before.size() + line.after.size() +
              (line.token->kind == content_token::pcdata_token ? std::string("#PCDATA").size() : line.token->name.size());
    if (size <= longest_model) return;
    write_note(name, "its content model takes " + std::to_string(size) + " characters, more than the " +
                         std::to_string(longest_model) + " that skelmar takes");
  }

  std::string& out_;
  std::unordered_map<std::string_view, known_element> elements_;  // the model's names
  std::vector<std::unique_ptr<open_element>> open_;
};

}  // namespace

bool write_outline(const dtd_model& model, const std::string& root, std::string& out) {
  note_wrapped_models(model);
  outline_writer writer(model, out);
  if (!writer.write_tree(root)) return false;
  for (const std::string& name : model.element_order)
    if (!writer.written(name) && !writer.write_tree(name)) return false;
  return true;
}
