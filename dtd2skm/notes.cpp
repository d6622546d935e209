// Notes on standard error about what the description approximates or leaves out.
#include <cstdio>
#include <string>

#include "description.h"

void write_note(const std::string& subject, const std::string& text) {
  std::fprintf(stderr, "%s: %s: %s\n", program_name, subject.c_str(), text.c_str());
}
