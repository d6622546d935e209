// The record reader: hands out the input lines of all operands in turn, and the lines of
// "entity.ent". Each stream is read in large blocks; a record is a view into the block, so a
// line is never copied on the way in, and only the block and the line being cut from it are
// held.
#include "dtdmerge.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

long long NR = 0;

namespace {

constexpr std::size_t block_capacity = 256 * 1024;
constexpr std::size_t least_read = 64 * 1024;  // compact the block before reading less than this
constexpr std::size_t no_nul = static_cast<std::size_t>(-1);
constexpr const char* entity_file_name = "entity.ent";

struct input_stream {
  int fd = -1;
  bool owns_fd = false;  // false for standard input, which is never closed
  bool standard_input = false;
  bool at_eof = false;
  std::string name;
  std::vector<char> block;
  std::size_t pos = 0;        // start of the unread bytes in block
  std::size_t end = 0;        // end of the bytes read into block
  std::size_t nul_at = no_nul;  // first NUL byte at or after pos, once one has been read
};

enum class entity_state { not_open, open, at_end };

input_stream main_input;    // the operand being read
input_stream entity_input;  // "entity.ent"
entity_state entity = entity_state::not_open;
const input_stream* last_read = nullptr;  // the stream that run-stopping messages name
char* const* next_operand = nullptr;
char* const* last_operand = nullptr;
bool file_operand_seen = false;  // a file operand or "-" has been reached, opened or not

void attach_stream(input_stream& in, int fd, bool owns_fd, bool standard_input, std::string name) {
  in.fd = fd;
  in.owns_fd = owns_fd;
  in.standard_input = standard_input;
  in.at_eof = false;
  in.name = std::move(name);
  in.block.resize(block_capacity);
  in.pos = 0;
  in.end = 0;
  in.nul_at = no_nul;
}

void close_stream(input_stream& in) {
  if (in.fd >= 0 && in.owns_fd) close(in.fd);
  in.fd = -1;
}

// Opens a file for reading; a directory counts as a file that cannot be opened. Returns the
// descriptor, or -1 with errno set.
int open_for_reading(const char* name) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// Moves the unread bytes to the front of the block.
void compact_block(input_stream& in) {
  std::size_t held = in.end - in.pos;
  std::memmove(in.block.data(), in.block.data() + in.pos, held);
  if (in.nul_at != no_nul) in.nul_at -= in.pos;
  in.pos = 0;
  in.end = held;
}

// Reads more of the stream behind the unread bytes; false at end of file.
bool fill_block(input_stream& in) {
  if (in.at_eof) return false;
  if (in.block.size() - in.end < least_read) compact_block(in);
  ssize_t count;
  do
    count = read(in.fd, in.block.data() + in.end, in.block.size() - in.end);
  while (count < 0 && errno == EINTR);
  if (count < 0) stop_run("error reading file", errno);
  if (count == 0) {
    in.at_eof = true;
    return false;
  }
  // When RS is NUL, a NUL ends a line and is never inside one.
  bool nul_is_data = RS.paragraph || RS.terminator != '\0';
  if (in.nul_at == no_nul && nul_is_data) {
    const void* nul = std::memchr(in.block.data() + in.end, '\0', static_cast<std::size_t>(count));
    if (nul != nullptr) in.nul_at = static_cast<std::size_t>(static_cast<const char*>(nul) - in.block.data());
  }
  in.end += static_cast<std::size_t>(count);
  return true;
}

[[noreturn]] void stop_line_too_long() {
  stop_run("line too long: limit " + std::to_string(line_buffer_size));
}

// The record is block[start, stop); reading goes on at next.
bool take_record(input_stream& in, std::size_t start, std::size_t stop, std::size_t next, std::string_view& record) {
  if (stop - start > max_line_chars) stop_line_too_long();
  if (in.nul_at < stop) stop_run("file is binary");
  record = std::string_view(in.block.data() + start, stop - start);
  in.pos = next;
  if (in.pos == in.end) {
    in.pos = 0;
    in.end = 0;
  }
  return true;
}

// A record ends at the RS character; a last record without one ends at the end of the file.
bool read_terminated_record(input_stream& in, std::string_view& record) {
  const char terminator = RS.terminator;
  std::size_t looked = 0;  // bytes after pos known to hold no terminator
  for (;;) {
    const char* data = in.block.data();
    const void* hit = std::memchr(data + in.pos + looked, terminator, in.end - in.pos - looked);
    if (hit != nullptr) {
      std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      return take_record(in, in.pos, stop, stop + 1, record);
    }
    looked = in.end - in.pos;
    if (looked > max_line_chars) stop_line_too_long();
    if (!fill_block(in)) {
      if (in.pos == in.end) return false;
      return take_record(in, in.pos, in.end, in.end, record);
    }
  }
}

// Paragraph mode: line breaks before a record are skipped, and a record ends at the first empty
// line; the line breaks at the end of the file end the last record.
bool read_paragraph_record(input_stream& in, std::string_view& record) {
  for (;;) {
    while (in.pos < in.end && in.block[in.pos] == '\n') ++in.pos;
    if (in.pos < in.end) break;
    if (!fill_block(in)) return false;
  }
  std::size_t looked = 0;  // bytes after pos known to hold no empty line
  for (;;) {
    const char* data = in.block.data();
    std::size_t at = in.pos + looked;
    while (at < in.end) {
      const void* hit = std::memchr(data + at, '\n', in.end - at);
      if (hit == nullptr) {
        at = in.end;
        break;
      }
      std::size_t line_break = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      if (line_break + 1 == in.end) {
        at = line_break;  // the next byte decides
        break;
      }
      if (data[line_break + 1] == '\n') return take_record(in, in.pos, line_break, line_break + 2, record);
      at = line_break + 1;
    }
    looked = at - in.pos;
    // max_line_chars + 2 bytes without an empty line cannot end a record short enough.
    if (in.end - in.pos >= max_line_chars + 2) stop_line_too_long();
    if (!fill_block(in)) {
      std::size_t stop = in.end;
      while (stop > in.pos && in.block[stop - 1] == '\n') --stop;
      return take_record(in, in.pos, stop, in.end, record);
    }
  }
}

// The next line of the stream by the current RS; false at its end.
bool read_stream_record(input_stream& in, std::string_view& record) {
  last_read = &in;
  if (RS.paragraph) return read_paragraph_record(in, record);
  return read_terminated_record(in, record);
}

void open_standard_input() {
  attach_stream(main_input, 0, false, true, "-");
}

bool open_input_file(const char* name) {
  int fd = open_for_reading(name);
  if (fd < 0) {
    warn_input_file(name, errno);
    return false;
  }
  attach_stream(main_input, fd, true, false, name);
  return true;
}

// Moves on to the next input source, applying the assignments and skipping the empty operands
// on the way. Standard input is the source when the operands name no file at all.
bool open_next_source() {
  while (next_operand != last_operand) {
    const char* operand = *next_operand++;
    if (operand[0] == '\0') continue;
    if (std::strchr(operand, '=') != nullptr) {
      apply_assignment(operand);
      continue;
    }
    file_operand_seen = true;
    if (std::strcmp(operand, "-") == 0) {
      open_standard_input();
      return true;
    }
    if (open_input_file(operand)) return true;
  }
  if (file_operand_seen) return false;
  file_operand_seen = true;
  open_standard_input();
  return true;
}

}  // namespace

void set_operands(char* const* first, char* const* last) {
  next_operand = first;
  last_operand = last;
  file_operand_seen = false;
}

// Hands out the next input line of the stream of all operands; false after the last one.
bool read_next_record(std::string_view& record) {
  // The common case first: a whole line ending in the RS character is already in the block.
  input_stream& in = main_input;
  if (in.fd >= 0 && !RS.paragraph) {
    const char* data = in.block.data();
    const void* hit = std::memchr(data + in.pos, RS.terminator, in.end - in.pos);
    if (hit != nullptr) {
      std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      if (stop - in.pos <= max_line_chars && (in.nul_at == no_nul || in.nul_at >= stop)) {
        record = std::string_view(data + in.pos, stop - in.pos);
        in.pos = stop + 1;
        last_read = &in;
        ++NR;
        return true;
      }
    }
  }
  for (;;) {
    if (main_input.fd >= 0) {
      if (read_stream_record(main_input, record)) {
        ++NR;
        return true;
      }
      close_stream(main_input);
    }
    if (!open_next_source()) return false;
  }
}

// The next line of "entity.ent": 1 when a line was read, 0 at the end of the file, -1 when it
// cannot be opened. Once opened it stays open, so after one complete copy it only reports its
// end.
int read_entity_line(std::string_view& line) {
  if (entity == entity_state::at_end) return 0;
  if (entity == entity_state::not_open) {
    int fd = open_for_reading(entity_file_name);
    if (fd < 0) return -1;
    attach_stream(entity_input, fd, true, false, entity_file_name);
    entity = entity_state::open;
  }
  if (read_stream_record(entity_input, line)) return 1;
  entity = entity_state::at_end;
  entity_input.block = std::vector<char>();
  return 0;
}

void close_inputs() {
  close_stream(main_input);
  close_stream(entity_input);
  entity = entity_state::not_open;
  last_read = nullptr;
  next_operand = nullptr;
  last_operand = nullptr;
  file_operand_seen = false;
  NR = 0;
}

// The position that run-stopping messages give: how many input lines had been read, and the
// file being read.
std::string describe_input_position() {
  std::string note = "input lines read: " + std::to_string(NR);
  if (last_read == nullptr) return note;
  if (last_read->standard_input) return note + ", standard input";
  return note + ", file \"" + last_read->name + "\"";
}
