// Loading the description: the stored lines handed to the loader of their section, one after
// the other, and what the outline needs once it is whole. Every run that reads a description
// (the outputs, the check, the tree) loads it through here and nothing else.
#include <cstdint>
#include <string>

#include "functions.h"
#include "sections.h"
#include "skelmar.h"

namespace {

bool stored = false;  // the whole file is in the line store, and the element index has its room

}  // namespace

// Hands every stored line to the loader of its section; an unknown marker leaves the lines that
// follow to the entity loader.
void interpret_lines() {
  std::int16_t section = elements_section;
  while (read_next_line()) {
    if (!in_buff.empty() && in_buff[0] == '<') {
      const std::int16_t marker = set_rec_type();
      // Inside <DECLARATIONS> only the five markers are markers: "<!NOTATION" is a declaration.
      if (section == declarations_section && marker == unknown_section) {
        load_declaration();
        continue;
      }
      section = marker;
      continue;
    }
    switch (section) {
      case elements_section: load_element(); break;
      case attributes_section: load_attribute(); break;
      case minimization_section: load_minimization(current_line_number()); break;
      case declarations_section: load_declaration(); break;
      default: load_entity(); break;
    }
  }
  resolve_minimization();  // once the whole outline is known
}

void load_whole_description() {
  // Every stored line makes at most one element record, so the element index never has to grow.
  reserve_elements(load_description());
  stored = true;
  interpret_lines();
  link_subtrees();
}

bool description_stored() { return stored; }

void reset_line_loop() { stored = false; }
