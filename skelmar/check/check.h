// The checker's own interface, shared by the files under check/: findings, their printer, and
// the parser run.
#ifndef SKELMAR_CHECK_CHECK_H
#define SKELMAR_CHECK_CHECK_H

#include <cstdio>
#include <string>
#include <vector>

#include "check/dtd_parser.h"

enum finding_level { finding_warning, finding_error };

struct finding {  // one mistake, at its place in the description file
  unsigned long line;    // physical line of the file, from 1
  unsigned long column;  // column of that line, from 1
  finding_level level;
  std::string text;
};

// Writes "FILE:LINE:COL: error: TEXT" (or "warning:") for each finding, in line order and, within
// a line, in column order; findings at one place keep the order in which they were made.
void print_findings(std::FILE* stream, const std::string& file, std::vector<finding> findings);

bool has_error(const std::vector<finding>& findings);

// Parses text with the parser module; false, with problem set, when the module cannot be had.
bool parse_dtd_text(const std::string& text, std::vector<parser_message>& messages,
                    std::string& problem);

#endif
