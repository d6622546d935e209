// --tree: the element outline drawn as a tree on standard output, each element with its content
// model as it will be declared and its attributes; a name used again is shown as a reference to
// the line of its first use. Nothing is written to a file.
#include <string>
#include <vector>

#include "diagnostics.h"
#include "modular.h"
#include "functions.h"
#include "places.h"
#include "skelmar.h"

namespace {

struct tree_marks {  // the four pieces of a tree's left margin
  const char* branch;
  const char* last;
  const char* through;
  const char* space;
};

constexpr tree_marks box_marks{"\u251c\u2500\u2500 ", "\u2514\u2500\u2500 ", "\u2502   ", "    "};
constexpr tree_marks ascii_marks{"|-- ", "`-- ", "|   ", "    "};

unsigned long line_of(std::size_t source) { return position_in_description(source).line; }

// The content of element's declaration, as the DTD declares it: a keyword, or the closed model.
std::string content_of(const element_node* element) {
  std::string model;
  create_content_model(element, model);
  return declared_content(model);
}

// Marks after a line's text: an odd indentation, a level skipped, children that a name given again
// drops.
std::string line_marks(const element_node* element, const element_node* parent) {
  std::string marks;
  const std::size_t blanks = element->source - line_start_at(element->source);
  if (blanks % 2 == 1 && !is_one_line_member(element)) marks += "  [odd indentation: " + std::to_string(blanks) + " blanks]";
  if (parent && element->level > parent->level + 1) marks += "  [skips a level: in no model]";
  const element_node* first = lookup_element(element->name);
  if (element->kind == child_only_element && first && first != element && element->next &&
      element->next->level > element->level)
    marks += "  [children dropped: declared at line " + std::to_string(line_of(first->source)) + "]";
  return marks;
}

std::string describe(const element_node* element) {
  const unsigned long line = line_of(element->source);
  std::string text = element->name;
  if (const std::string shared = describe_group_line(element, line_of); !shared.empty()) return shared;
  if (has_name_groups()) {
    if (is_name_group(element)) {  // the elements it declares, after its content
      std::string names;
      for (const std::string& name : name_group_elements(element)) names += (names.empty() ? "" : ", ") + name;
      return text + "  " + content_of(element) + (element->inclusion.empty() ? "" : " " + element->inclusion) +
             "  (names " + names + ")  (line " + std::to_string(line) + ")";
    }
    if (element->kind == child_only_element)
      if (const element_node* group = name_group_declaring(element->name))
        return text + "  -> line " + std::to_string(line_of(group->source)) + "  (line " + std::to_string(line) + ")";
  }
  const element_node* first = lookup_element(element->name);
  if (element->kind == child_only_element && first && first != element && first->name == element->name)
    return text + "  -> line " + std::to_string(line_of(first->source)) + "  (line " + std::to_string(line) + ")";
  if (element->kind == child_only_element) return text + "  (line " + std::to_string(line) + ")";
  return text + "  " + content_of(element) + (element->inclusion.empty() ? "" : " " + element->inclusion) +
         "  (line " + std::to_string(line) + ")";
}

// An attribute row; a reference to a set points to the set's line, as a group's does.
std::string row_text(const attribute_node* attribute) {
  std::string text = "@" + attribute_row_text(attribute);
  if (const std::size_t set = attribute_set_line(attribute))
    text += "  -> line " + std::to_string(line_of(set));
  return text;
}

void write_attributes_of(const element_node* element, const std::string& margin) {
  if (element->kind == child_only_element) return;
  for (const attribute_node* attribute = lookup_elem_attribute(element->name, attribute0); attribute;
       attribute = lookup_elem_attribute(element->name, attribute->next))
    put_text(stdout, margin + row_text(attribute) + "\n");
}

// An attribute set as an entry of its own: "%name  (attribute set)  (line N)", "" for a hook,
// its rows under it.
void write_attribute_set(const attribute_set& set) {
  const std::vector<const attribute_node*> rows = attribute_set_rows(set);
  put_text(stdout, "%" + set.name + (rows.empty() ? "  \"\"" : "  (attribute set)") + "  (line " +
                       std::to_string(line_of(set.source)) + ")\n");
  for (const attribute_node* row : rows) put_text(stdout, "  " + row_text(row) + "\n");
}

void write_subtree(const element_node* element, const std::string& margin, const tree_marks& marks) {
  for (const element_node* child = element->next; child && child->level > element->level; child = child->after) {
    const bool last = !child->after || child->after->level <= element->level;
    put_text(stdout, margin + (last ? marks.last : marks.branch) + describe(child) + line_marks(child, element) + "\n");
    const std::string inner = margin + (last ? marks.space : marks.through);
    write_attributes_of(child, inner + "  ");
    write_subtree(child, inner, marks);
  }
}

}  // namespace

void run_tree() {
  // The tree writes no file, so -G has no entity.ent to write the models of "%" elements into.
  entity_file = 0;
  // Nothing but the tree goes to standard output: the run's own notes are findings on standard
  // error, after it.
  std::vector<finding> findings;
  take_diagnostics_as_findings(&findings);
  try {
    open_input();
    load_whole_description();
  } catch (const run_end&) {
    take_diagnostics_as_findings(nullptr);
    print_findings(stderr, file_in, findings);
    throw;
  }
  take_diagnostics_as_findings(nullptr);
  const tree_marks& marks = console_is_utf8() ? box_marks : ascii_marks;
  const std::vector<attribute_set>& sets = attribute_sets();
  std::size_t set = 0;
  // The outline's level-0 lines, and the groups and the attribute sets in their places.
  for (const element_node* top : tree_tops()) {
    for (; set < sets.size() && sets[set].source < top->source; ++set) write_attribute_set(sets[set]);
    put_text(stdout, describe(top) + line_marks(top, nullptr) + "\n");
    write_attributes_of(top, "  ");
    write_subtree(top, "", marks);
  }
  for (; set < sets.size(); ++set) write_attribute_set(sets[set]);
  print_findings(stderr, file_in, findings);
}
