// Findings about a place in the description file, in the form compilers use, so that editors
// can jump to the line.
#include <cstdio>
#include <string>

#include "sections.h"
#include "skelmar.h"

std::string format_finding(const std::string& file, unsigned long line, unsigned long column,
                           const char* level, const std::string& text) {
  std::string place = file + ":";
  if (line > 0) place += std::to_string(line) + ":" + std::to_string(column) + ":";
  return place + " " + level + ": " + text + "\n";
}

void warn_at(unsigned long line, unsigned long column, const std::string& text) {
  if (check_description) {  // a check prints its findings together, in line order
    add_check_warning(line, column, text);
    return;
  }
  put_text(stderr, format_finding(file_in, line, column, "warning", text));
}
