// A group on one line of <GROUPS>: "%name TEXT", where the head has no member lines below it, is
// the group whose members are the pieces of TEXT, each a name with the open parentheses before
// it and the marks after it, as member lines would give them. Each piece becomes a member record
// of its own, at the place of its bytes in the line, so that every output and the check read the
// group as they read one whose members stand on lines. A name in such a group is a use of the
// element: the first one declares it as a leaf line would, a later one is no repeated name.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "functions.h"
#include "modular.h"
#include "skelmar.h"

namespace {

bool reading = false;                    // the members of a one-line group are being made
std::vector<std::size_t> member_sources;  // the offsets of those made, in their order

bool is_piece_mark(char c) {
  switch (c) {
    case '&': case ')': case ',': case '*': case '+': case '?': case '|':
      return true;
    default:
      return false;
  }
}

bool ends_name(char c) { return c == ' ' || c == '(' || is_piece_mark(c); }

bool has_member_lines() {
  const std::string_view next = peek_next_line_but(is_comment_line);
  return next.size() > 2 && next[0] == ' ' && next[1] == ' ';
}

// Makes the member record of the piece of the line from at for length bytes, indented to
// level: its text stands at its own bytes of the line.
void load_piece(const std::string& line, std::size_t source, std::size_t at, std::size_t length,
                std::int16_t level, element_node*& tail) {
  const std::size_t indent = 2 * static_cast<std::size_t>(level);
  in_buff.assign(indent, ' ');
  in_buff.append(line, at, length);
  line_source = source + at - indent;
  load_element_line(tail);
  member_sources.push_back(source + at);
}

}  // namespace

void load_line_pieces(std::size_t at, std::size_t end, std::int16_t level, const char* where, element_node*& tail) {
  const std::string line = in_buff;
  const std::size_t source = line_source;
  const bool was_reading = reading;
  reading = true;
  while (at < end) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < end && line[at] == '(') ++at;
    const std::size_t name = at;
    while (at < end && !ends_name(line[at])) ++at;
    const bool named = at > name;
    while (at < end && is_piece_mark(line[at])) ++at;
    if (!named) {
      if (at == start) ++at;  // a "(" or a mark that stands alone
      queue_reading_warning(current_line_number(), start + 1,
                            "'" + line.substr(start, at - start) +
                                "' holds no name: in " + where + " a name's marks stand next to it, without a blank; ignored");
      continue;
    }
    load_piece(line, source, start, at - start, level, tail);
  }
  reading = was_reading;
  in_buff = line;
  line_source = source;
}

void load_one_line_members(element_node* head, element_node*& tail) {
  if (head->inclusion.empty() || has_member_lines()) return;  // a group whose members stand below
  const std::size_t at = in_buff.size() - head->inclusion.size();
  head->inclusion.clear();  // the text is the members' now
  load_line_pieces(at, in_buff.size(), 1, "a one-line group", tail);
}

bool reading_one_line_group() { return reading; }

bool is_one_line_member(const element_node* element) {
  return !member_sources.empty() && std::binary_search(member_sources.begin(), member_sources.end(), element->source);
}

void reset_one_line_groups() {
  reading = false;
  member_sources.clear();
}
