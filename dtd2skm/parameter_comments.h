// Comments among a declaration's parameters (parameter_comments.cpp).
#ifndef DTD2SKM_PARAMETER_COMMENTS_H
#define DTD2SKM_PARAMETER_COMMENTS_H

#include <string>
#include <vector>

#include "dtd_source.h"

struct parameter_comment {
  std::size_t token = 0;  // the number of the declaration's tokens before it
  std::string text;       // its text on one line: each run of blanks and line ends one blank
  std::size_t lines = 1;  // the lines it took in the DTD
};

// The comments that the declaration holds itself, in their order (those inside the text of a
// reference it holds left out), without the empty ones.
std::vector<parameter_comment> own_parameter_comments(const source_item& item);
// A comment's text on one line.
std::string one_line_comment(const char_text& text);
// The name a note gives the declaration: its first name, "%name" for a parameter entity.
std::string declaration_subject(const source_item& item);

#endif
