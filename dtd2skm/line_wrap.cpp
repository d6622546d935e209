// Lines that skelmar's reader takes whole: it hands out a physical line in pieces of at most 4095
// characters, so that a longer line would be cut in the middle of a text. A text of <ENTITIES>
// continues on the next lines, which skelmar joins with nothing between them; a declaration of
// <DECLARATIONS> is copied line by line, so it is broken only where a line end changes nothing,
// between its tokens, or at a blank of its literal, which XML normalizes as any blank.
#include <algorithm>
#include <string>

#include "description.h"
#include "description_limits.h"

namespace {

constexpr size_t reader_limit = longest_line;  // skelmar's reader hands out longer lines in pieces
constexpr size_t continue_after = 72;          // a line is broken at the first break point after this column
constexpr size_t hard_break = 4000;            // a text without blanks is broken here

// A continuation line that begins with ";" is a comment, one that begins with "<" could be read
// as a section line: a break in the middle of a text never leaves one.
bool may_begin_line(char c) { return c != ';' && c != '<'; }

}  // namespace

void write_text_lines(const std::string& line, std::string& out) {
  size_t column = 0, piece = 0;  // the column of line[i], and where the line being written starts
  for (size_t i = 0; i < line.size();) {
    if (column < continue_after) {  // no break before that column: the characters up to it go as they are
      const size_t some = std::min(continue_after - column, line.size() - i);
      i += some;
      column += some;
      continue;
    }
    bool at_blank = line[i] == ' ' && i + 1 < line.size();
    bool forced = column >= hard_break && may_begin_line(line[i]);
    if (at_blank || forced) {
      out.append(line, piece, i - piece);
      out += '\n';
      piece = i;
      column = 0;
    }
    i++;
    column++;
  }
  out.append(line, piece, std::string::npos);
  out += '\n';
}

void write_declaration_lines(const std::string& declaration, const std::string& subject, std::string& out) {
  size_t line_start = 0, longest_given = 0;
  for (size_t i = 0; i <= declaration.size(); i++)
    if (i == declaration.size() || declaration[i] == '\n') {
      longest_given = std::max(longest_given, i - line_start);
      line_start = i + 1;
    }
  if (longest_given < reader_limit) {
    out += declaration + "\n";
    return;
  }
  std::string wrapped;
  size_t column = 0, longest = 0;
  char literal = 0, nested = 0;  // the quote of the literal and of a quoted text inside it
  for (char c : declaration) {
    bool quote = c == '"' || c == '\'';
    if (quote && !literal) {
      literal = c;
    } else if (quote && c == literal && !nested) {
      literal = 0;
    } else if (quote && literal && c != literal) {
      nested = nested ? 0 : c;
    }
    if (c == '\n') column = 0;
    if (c == ' ' && !nested && column >= continue_after) {
      wrapped += "\n";
      longest = std::max(longest, column);
      column = 0;
      continue;
    }
    wrapped += c;
    column++;
  }
  longest = std::max(longest, column);
  out += wrapped + "\n";
  if (longest >= reader_limit)
    write_note(subject, "a line of " + std::to_string(longest) +
                            " characters that has no place to break: skelmar's "
                            "reader cuts it at " +
                            std::to_string(reader_limit));
}
