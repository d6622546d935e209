// Loading the description: the stored lines handed to the loader of their section, one after
// the other, and what the outline needs once it is whole. Every run that reads a description
// (the outputs, the check, the tree) loads it through here and nothing else.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "declaration_line_comments.h"
#include "diagnostics.h"

#include "functions.h"
#include "modular.h"
#include "places.h"
#include "sections.h"
#include "skelmar.h"

namespace {

bool stored = false;  // the whole file is in the line store, and the element index has its room

struct reading_warning {
  unsigned long line;
  unsigned long column;
  std::string text;
};
std::vector<reading_warning> reading_warnings;

}  // namespace

void queue_reading_warning(unsigned long line, unsigned long column, std::string text) {
  reading_warnings.push_back(reading_warning{line, column, std::move(text)});
}

void print_reading_warnings() {
  std::stable_sort(reading_warnings.begin(), reading_warnings.end(),
                   [](const reading_warning& one, const reading_warning& other) {
                     return one.line != other.line ? one.line < other.line : one.column < other.column;
                   });
  for (const reading_warning& each : reading_warnings) warn_at(each.line, each.column, each.text);
  reading_warnings.clear();
}

// Hands every stored line to the loader of its section; an unknown marker leaves the lines that
// follow to the entity loader. Switch lines and comments for the DTD leave the section as it is.
void interpret_lines() {
  std::int16_t section = elements_section;
  while (read_next_line()) {
    if (!in_buff.empty() && in_buff[0] == '<') {
      if (read_switch_line()) continue;
      if (section != declarations_section && read_comment_line()) continue;
      const std::int16_t marker = set_rec_type();
      // Inside <DECLARATIONS> only the six markers are markers: "<!NOTATION" is a declaration.
      if (section == declarations_section && marker == unknown_section) {
        load_declaration();
        continue;
      }
      section = marker;
      continue;
    }
    if (section == elements_section || section == attributes_section || section == groups_section)
      take_declaration_line_comment(section);
    switch (section) {
      case elements_section: load_element(); break;
      case attributes_section:
        load_attribute();
        attach_row_line_comment();
        break;
      case minimization_section: load_minimization(current_line_number()); break;
      case declarations_section: load_declaration(); break;
      case groups_section: load_group_line(); break;
      default: load_entity(); break;
    }
  }
  finish_switches();
  if (has_name_groups()) finish_name_groups();
  resolve_minimization();  // once the whole outline is known
  print_reading_warnings();
}

void load_whole_description() {
  // Every stored line makes at most one element record, so the element index never has to grow.
  reserve_elements(load_description());
  stored = true;
  find_group_names();
  interpret_lines();
  link_subtrees();
  link_subtrees_of(group0);
}

bool description_stored() { return stored; }

void reset_line_loop() {
  stored = false;
  reading_warnings.clear();
  reset_declaration_line_comments();
}
