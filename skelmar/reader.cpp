// Reading the description file into the line store, and handing the stored lines out.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "description_limits.h"
#include "diagnostics.h"
#include "functions.h"
#include "record_store.h"
#include "skelmar.h"

std::FILE* fd_in = nullptr;
std::string in_buff;
long record_num = 0;
std::size_t line_source = 0;

namespace {

struct line_node {  // one stored description line
  std::string_view text;  // a line of description_text
  line_node* next = nullptr;
  std::uint32_t line = 0;  // the physical line of the file it comes from, counted from 1
};

// The description file's bytes, read by read_data_line into description_space, which is never
// filled with anything but the file: a small description touches only the pages it needs.
std::unique_ptr<char[]> description_space;
std::string_view description_text;
record_store<line_node> line_nodes;  // storage of the line store, filled by create_line
line_node* line0 = nullptr;  // head of the line store (carries no text), made by load_line0
line_node* linen = nullptr;  // tail while loading, then the next line to hand out
std::int32_t got_eof = 0;  // set when the last stored line has been handed out

// Room for a description whose size the system does not tell (a pipe, a file of /proc); it is
// doubled as often as the text needs.
constexpr std::size_t first_room = 1 << 16;

std::size_t read_at = 0;       // first byte of description_text not yet split into lines
std::size_t piece_at = 0;      // the rest of the physical line being cut into pieces
std::size_t piece_end = 0;
bool line_open = false;        // a physical line still has a piece to hand out
std::uint32_t physical_line = 0;  // physical lines found so far, comments and empty ones included
std::uint32_t handed_out_line = 0;  // physical line of the line handed out last
bool description_read = false;
std::string_view data_line;    // the data line that read_data_line found last

// Reads the whole description file into memory; every stored line is a view into it. A regular
// file is read in one piece into room for one byte more than its size, so that its end is seen
// without a second buffer; a file that grows meanwhile gets more room.
void read_description() {
  description_read = true;
  struct stat status {};
  try {
    std::size_t room = first_room;
    if (fstat(fileno(fd_in), &status) == 0 && status.st_size > 0)
      room = static_cast<std::size_t>(status.st_size) + 1;
    std::unique_ptr<char[]> space(new char[room]);
    std::size_t used = 0;
    for (;;) {
      if (used == room) {
        std::unique_ptr<char[]> larger(new char[2 * room]);
        std::memcpy(larger.get(), space.get(), used);
        space.swap(larger);
        room *= 2;
      }
      const std::size_t wanted = room - used;
      const std::size_t got = std::fread(space.get() + used, 1, wanted, fd_in);
      used += got;
      if (got < wanted) break;  // the end of the file, or an error
    }
    description_space.swap(space);
    description_text = std::string_view(description_space.get(), used);
  } catch (const std::bad_alloc&) {
    fatal(stdout, 1, "Could not malloc() - tname\n  " + file_in + "\n");
  }
  if (std::ferror(fd_in)) fatal(stderr, 1, "Cannot read input file.\n  " + file_in + "\n");
}

std::size_t offset_of(std::string_view line) {
  return static_cast<std::size_t>(line.data() - description_text.data());
}

// The end of the text of a physical line from start on, whose line end is at end (or which ends
// the file there): a carriage return right before it goes with the line end.
std::size_t text_end(std::size_t start, std::size_t end) {
  return end > start && description_text[end - 1] == '\r' ? end - 1 : end;
}

// Finds the next physical line.
bool open_physical_line() {
  if (read_at >= description_text.size()) return false;
  std::size_t end = description_text.find('\n', read_at);
  std::size_t next = end == std::string::npos ? description_text.size() : end + 1;
  if (end == std::string::npos) end = description_text.size();
  end = text_end(read_at, end);
  ++physical_line;
  piece_at = read_at;
  piece_end = end;
  read_at = next;
  line_open = true;
  return true;
}

// The next line as the reader hands it out: a physical line, or the next 4095 characters of one.
bool next_piece(std::string_view& piece) {
  if (!line_open && !open_physical_line()) return false;
  std::size_t length = piece_end - piece_at < longest_line ? piece_end - piece_at : longest_line;
  piece = description_text.substr(piece_at, length);
  piece_at += length;
  line_open = piece_at < piece_end;
  return true;
}

bool read_data_line() {
  if (!description_read) read_description();
  for (;;) {
    if (!next_piece(data_line)) return false;
    if (data_line.empty() || data_line[0] == ';') continue;  // empty lines and comments
    in_buff.assign(data_line);
    line_source = offset_of(data_line);
    if (data_line.find('\t') != std::string_view::npos)
      fatal(tab_in_line, stdout, 1, "Tab character detected in line: \n" + in_buff + "\n", in_buff,
            offset_of(data_line) + data_line.find('\t'));
    return true;
  }
}

line_node* create_line(std::string_view text) {
  line_node* node = &make_record(line_nodes, [&] {
    return "Could not malloc() - temp\n  " + std::string(text) + "\n";
  });
  node->text = text;
  return node;
}

void load_line0() {
  line0 = create_line(std::string_view());
  linen = line0;
}

// Appends the line that read_data_line found; its text stays in the description_text buffer.
// Set when a line of the file begins with the marker of shared groups, which the element loader
// wants to know of before it reads the outline.
bool groups_marker = false;

void load_line() {
  if (data_line[0] == '<' && data_line.compare(0, 8, "<GROUPS>") == 0) groups_marker = true;
  line_node* node = create_line(data_line);
  node->line = physical_line;
  linen->next = node;
  linen = node;
}

void close_stream(std::FILE*& stream) {
  if (stream) std::fclose(stream);
  stream = nullptr;
}

}  // namespace

void open_input() {
  fd_in = std::fopen(file_in.c_str(), "r");
  struct stat status {};
  if (fd_in && fstat(fileno(fd_in), &status) == 0 && S_ISDIR(status.st_mode)) close_stream(fd_in);
  if (!fd_in) fatal(stderr, 1, "Cannot open input file.\n  " + file_in + "\n");
}

std::size_t load_description() {
  load_line0();
  while (read_data_line()) load_line();
  close_stream(fd_in);
  linen = line0->next;
  got_eof = 0;
  record_num = 0;
  return line_nodes.size();
}

void close_input() { close_stream(fd_in); }

const std::string_view* read_next_data_line() {
  if (got_eof || !linen) return nullptr;
  if (!linen->next) got_eof = 1;
  in_buff.assign(linen->text);
  handed_out_line = linen->line;
  line_source = offset_of(linen->text);
  const std::string_view* text = &linen->text;
  linen = linen->next;
  return text;
}

const std::string_view* read_next_line() {
  ++record_num;
  return read_next_data_line();
}

std::string_view description_bytes() { return description_text; }

std::size_t line_end_at(std::size_t offset) {
  const std::size_t end = std::min(description_text.find('\n', offset), description_text.size());
  return text_end(offset, end);
}

std::string_view peek_next_line() { return linen ? linen->text : std::string_view(); }

bool has_groups_marker() { return groups_marker; }

void visit_stored_lines(void (*visit)(std::string_view line)) {
  for (const line_node* node = line0 ? line0->next : nullptr; node; node = node->next) visit(node->text);
}

std::string_view peek_next_line_but(bool (*passed_over)(std::string_view line)) {
  for (const line_node* node = linen; node; node = node->next)
    if (!passed_over(node->text)) return node->text;
  return std::string_view();
}

unsigned long current_line_number() { return handed_out_line; }

std::int16_t set_rec_type() {
  if (in_buff.compare(0, 10, "<ELEMENTS>") == 0) return elements_section;
  if (in_buff.compare(0, 10, "<ENTITIES>") == 0) return entities_section;
  if (in_buff.compare(0, 12, "<ATTRIBUTES>") == 0) return attributes_section;
  if (in_buff.compare(0, 14, "<MINIMIZATION>") == 0) return minimization_section;
  if (in_buff.compare(0, 14, "<DECLARATIONS>") == 0) return declarations_section;
  if (in_buff.compare(0, 8, "<GROUPS>") == 0) return groups_section;
  return unknown_section;
}

void reset_reader() {
  close_stream(fd_in);
  in_buff.clear();
  record_num = 0;
  line_source = 0;
  description_space.reset();
  description_text = std::string_view();
  line_nodes.clear();
  line0 = linen = nullptr;
  got_eof = 0;
  read_at = piece_at = piece_end = 0;
  line_open = false;
  physical_line = handed_out_line = 0;
  description_read = false;
  groups_marker = false;
  data_line = std::string_view();
}
