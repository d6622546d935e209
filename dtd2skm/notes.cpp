// Notes on standard error about what the description approximates or leaves out.
#include <cstdio>
#include <string>

#include "description.h"
#include "description_limits.h"

void write_note(const std::string& subject, const std::string& text) {
  std::fprintf(stderr, "%s: %s: %s\n", program_name, subject.c_str(), text.c_str());
}

// skelmar's reader hands out a longer line in pieces: the rest of an element's exceptions would
// be read as a line of their own.
void note_long_element_line(const std::string& name, std::size_t size) {
  if (size <= longest_line) return;
  write_note(name, "its line, exceptions included, takes " + std::to_string(size) + " characters, more than the " +
                       std::to_string(longest_line) + " that skelmar's reader takes whole");
}
