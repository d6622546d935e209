// Reading the description file into the line store, and handing the stored lines out.
#include <cstdio>
#include <deque>
#include <new>
#include <string>

#include "skelmar.h"

line_node* line0 = nullptr;
line_node* linen = nullptr;
std::int32_t got_eof = 0;
long record_num = 0;

namespace {

// A physical line longer than this is handed out as several lines.
constexpr std::size_t longest_line = 4095;

// Pieces of a long physical line that are still to be handed out.
std::deque<std::string> pending_pieces;

// Reads one physical line without its line end; false at the end of the file. A carriage return
// right before the line end (or at the very end of the file) goes with it.
bool read_physical_line(std::string& line) {
  line.clear();
  int c = 0;
  while ((c = getc(fd_in)) != EOF && c != '\n') line += static_cast<char>(c);
  if (std::ferror(fd_in)) fatal(stderr, 1, "Cannot read input file.\n  " + file_in + "\n");
  if (c == EOF && line.empty()) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool next_piece(std::string& piece) {
  if (pending_pieces.empty()) {
    std::string line;
    if (!read_physical_line(line)) return false;
    for (std::size_t at = longest_line; at < line.size(); at += longest_line)
      pending_pieces.push_back(line.substr(at, longest_line));
    if (line.size() > longest_line) line.resize(longest_line);
    piece.swap(line);
    return true;
  }
  piece.swap(pending_pieces.front());
  pending_pieces.pop_front();
  return true;
}

}  // namespace

bool read_data_line() {
  for (;;) {
    if (!next_piece(in_buff)) {
      pending_pieces.clear();
      return false;
    }
    if (in_buff.empty() || in_buff[0] == ';') continue;  // empty lines and comments
    if (in_buff.find('\t') != std::string::npos)
      fatal(stdout, 1, "Tab character detected in line: \n" + in_buff + "\n");
    return true;
  }
}

line_node* create_line(const std::string& text) {
  line_node* node = nullptr;
  try {
    node = new line_node;
  } catch (const std::bad_alloc&) {
    fatal(stdout, 1, "Could not malloc() - temp\n  " + text + "\n");
  }
  try {
    node->text = text;
  } catch (const std::bad_alloc&) {
    delete node;
    fatal(stdout, 1, "Could not malloc() - tname\n  " + text + "\n");
  }
  node->length = static_cast<std::uint32_t>(text.size());
  return node;
}

void load_line0() {
  pending_pieces.clear();
  line0 = create_line("");
  linen = line0;
}

void load_line() {
  line_node* node = create_line(in_buff);
  node->prev = linen;
  linen->next = node;
  linen = node;
}

const std::string* read_next_data_line() {
  if (got_eof || !linen) return nullptr;
  if (!linen->next) got_eof = 1;
  in_buff = linen->text;
  const std::string* text = &linen->text;
  linen = linen->next;
  return text;
}

const std::string* read_next_line() {
  ++record_num;
  return read_next_data_line();
}

std::int16_t set_rec_type() {
  if (in_buff.compare(0, 10, "<ELEMENTS>") == 0) return 4;
  if (in_buff.compare(0, 10, "<ENTITIES>") == 0) return 6;
  if (in_buff.compare(0, 12, "<ATTRIBUTES>") == 0) return 5;
  return 255;
}
