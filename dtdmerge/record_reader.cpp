// The record reader: hands out the input lines of all operands in turn, and the lines of
// "entity.ent". Each stream is read in large blocks; a record is a view into the block, so a
// line is never copied on the way in, and only the block and the line being cut from it are
// held. The output writes copied lines straight from the block, so the reader never reads into
// a block, nor starts the next source, on its own: it answers block_needed, and the run loop
// writes the output out before it hands the block back (advance_input, advance_entity_file).
#include "dtdmerge.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

long long NR = 0;  // the input lines handed out so far in this run, for the messages

constexpr std::size_t block_capacity = 256 * 1024;
// Reads go to a place in the block at a multiple of this: reading into memory that is not so
// aligned costs up to twice the time on some machines.
constexpr std::size_t read_alignment = 4096;
std::size_t read_size = block_capacity;  // the most that one read asks for (set_read_size)
constexpr std::size_t no_nul = static_cast<std::size_t>(-1);
constexpr std::size_t nul_search_piece = 16 * 1024;  // see holds_nul
// Bytes after the data that the copy of plain lines may load with the data's last bytes; they
// are set to zero whenever the data's end moves.
constexpr std::size_t block_slack = 64;
constexpr const char* entity_file_name = "entity.ent";

struct block_deleter {
  void operator()(char* block) const { std::free(block); }
};

struct input_stream {
  int fd = -1;
  bool owns_fd = false;  // false for standard input, which is never closed
  bool standard_input = false;
  bool at_eof = false;
  std::string name;
  std::unique_ptr<char[], block_deleter> block;  // block_capacity bytes, aligned for reading
  std::size_t pos = 0;        // start of the unread bytes in block
  std::size_t end = 0;        // end of the bytes read into block
  std::size_t looked = 0;     // bytes after pos known not to end the record being read
  // The search for NUL bytes is made when a line is taken: the bytes from pos to nul_searched
  // hold none before nul_at.
  std::size_t nul_searched = 0;
  std::size_t nul_at = no_nul;
};

// cannot_open: the last try failed, so nothing is inserted at this doctype line; the next one
// tries again.
enum class entity_state { not_open, cannot_open, open, at_end };

input_stream main_input;    // the operand being read
input_stream entity_input;  // "entity.ent"
entity_state entity = entity_state::not_open;
const input_stream* last_read = nullptr;  // the stream that run-stopping messages name
char* const* next_operand = nullptr;
char* const* last_operand = nullptr;
bool file_operand_seen = false;  // a file operand or "-" has been reached, opened or not
bool operands_done = false;      // the last source has been read to its end

void attach_stream(input_stream& in, int fd, bool owns_fd, bool standard_input, std::string name) {
  in.fd = fd;
  in.owns_fd = owns_fd;
  in.standard_input = standard_input;
  in.at_eof = false;
  in.name = std::move(name);
  if (!in.block) {
    in.block.reset(static_cast<char*>(std::aligned_alloc(read_alignment, block_capacity + read_alignment)));
    static_assert(block_slack <= read_alignment);
    if (!in.block) throw std::bad_alloc();
  }
  in.pos = 0;
  in.end = 0;
  in.looked = 0;
  in.nul_searched = 0;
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

// Moves the unread bytes (the start of a line, at most max_line_chars + 1 bytes) to the front
// of the block, to end where the next read can start aligned. While half the block is still
// free behind them they stay where they are: a source that hands out a few bytes at a time (a
// pipe written slowly) would otherwise have its unfinished line moved again for every read. A
// file fills the block at every read, so that its reads all start aligned.
void compact_block(input_stream& in) {
  std::size_t held = in.end - in.pos;
  if (held != 0 && block_capacity - in.end >= block_capacity / 2) return;
  std::size_t end = (held + read_alignment - 1) / read_alignment * read_alignment;
  std::size_t start = end - held;
  std::memmove(in.block.get() + start, in.block.get() + in.pos, held);
  if (in.nul_at != no_nul) in.nul_at = in.nul_at - in.pos + start;
  in.nul_searched = in.nul_searched > in.pos ? in.nul_searched - in.pos + start : start;
  in.pos = start;
  in.end = end;
}

// Reads more of the stream behind the unread bytes; at end of file, at_eof is set instead.
// Nothing in the output may point into the block any more.
void fill_block(input_stream& in) {
  if (in.at_eof) return;
  compact_block(in);
  ssize_t count;
  do
    count = read(in.fd, in.block.get() + in.end, std::min(read_size, block_capacity - in.end));
  while (count < 0 && errno == EINTR);
  if (count < 0) stop_run(stop_reason::read_failed, errno);
  if (count == 0) {
    in.at_eof = true;
    std::memset(in.block.get() + in.end, 0, block_slack);  // the moved bytes end elsewhere now
    return;
  }
  in.end += static_cast<std::size_t>(count);
  std::memset(in.block.get() + in.end, 0, block_slack);
}

// Whether the bytes from the reader's place to stop hold a NUL byte that is data (when RS is
// NUL, a NUL ends a line and is never inside one). Each byte is searched once, in pieces that
// reach to stop and at least nul_search_piece bytes on: where the reader takes every line, one
// search serves many of them, and the few lines that it takes between the runs of the copy of
// plain lines do not each cost a search of the rest of the block.
bool holds_nul(input_stream& in, std::size_t stop) {
  if (RS.terminator == '\0' && !RS.paragraph) return false;
  if (in.nul_at == no_nul && in.nul_searched < stop) {
    const std::size_t from = std::max(in.nul_searched, in.pos);
    const std::size_t until = std::min(in.end, std::max(stop, from + nul_search_piece));
    const void* nul = std::memchr(in.block.get() + from, '\0', until - from);
    if (nul != nullptr) in.nul_at = static_cast<std::size_t>(static_cast<const char*>(nul) - in.block.get());
    in.nul_searched = until;
  }
  return in.nul_at < stop;
}

[[noreturn]] void stop_line_too_long() {
  stop_run(stop_reason::line_too_long);
}

// The record is block[start, stop), ended by block[stop, next); reading goes on at next.
read_result take_record(input_stream& in, std::size_t start, std::size_t stop, std::size_t next,
                        input_record& record) {
  if (stop - start > max_line_chars) stop_line_too_long();
  if (holds_nul(in, stop)) stop_run(stop_reason::binary_file);
  record.text = std::string_view(in.block.get() + start, stop - start);
  record.ending = std::string_view(in.block.get() + stop, next - stop);
  in.pos = next;
  in.looked = 0;
  if (in.pos == in.end) {
    in.pos = 0;
    in.end = 0;
    in.nul_searched = 0;
  }
  return read_result::line;
}

// A record ends at the RS character; a last record without one ends at the end of the file.
read_result read_terminated_record(input_stream& in, input_record& record) {
  const char* data = in.block.get();
  const void* hit = std::memchr(data + in.pos + in.looked, RS.terminator, in.end - in.pos - in.looked);
  if (hit != nullptr) {
    std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    return take_record(in, in.pos, stop, stop + 1, record);
  }
  in.looked = in.end - in.pos;
  if (in.looked > max_line_chars) stop_line_too_long();
  if (!in.at_eof) return read_result::block_needed;
  if (in.pos == in.end) return read_result::done;
  return take_record(in, in.pos, in.end, in.end, record);
}

// Paragraph mode: line breaks before a record are skipped, and a record ends at the first empty
// line; the line breaks at the end of the file end the last record.
read_result read_paragraph_record(input_stream& in, input_record& record) {
  while (in.pos < in.end && in.block[in.pos] == '\n') ++in.pos;
  if (in.pos == in.end) return in.at_eof ? read_result::done : read_result::block_needed;
  const char* data = in.block.get();
  std::size_t at = in.pos + in.looked;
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
  in.looked = at - in.pos;
  // max_line_chars + 2 bytes without an empty line cannot end a record short enough.
  if (in.end - in.pos >= max_line_chars + 2) stop_line_too_long();
  if (!in.at_eof) return read_result::block_needed;
  std::size_t stop = in.end;
  while (stop > in.pos && in.block[stop - 1] == '\n') --stop;
  return take_record(in, in.pos, stop, in.end, record);
}

// The next line of the stream by the current RS: a line, block_needed when the block holds no
// whole line before the end of the file, or done at the end of the file.
read_result read_stream_record(input_stream& in, input_record& record) {
  last_read = &in;
  if (RS.paragraph) return read_paragraph_record(in, record);
  return read_terminated_record(in, record);
}

// Standard input, unless it is the output itself.
bool open_standard_input() {
  if (is_output_file(0)) {
    warn_input_is_output("-");
    return false;
  }
  attach_stream(main_input, 0, false, true, "-");
  return true;
}

bool open_input_file(const char* name) {
  int fd = open_for_reading(name);
  if (fd < 0) {
    warn_input_file(name, errno);
    return false;
  }
  if (is_output_file(fd)) {
    close(fd);
    warn_input_is_output(name);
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
      if (open_standard_input()) return true;
      continue;
    }
    if (open_input_file(operand)) return true;
  }
  if (file_operand_seen) return false;
  file_operand_seen = true;
  return open_standard_input();
}

}  // namespace

// For tests: each read asks for at most most bytes, as reads from a pipe may return, so that
// lines cross the ends of what was read at any place; 0 lets a read fill the block again. It
// holds for all later runs.
void set_read_size(std::size_t most) {
  read_size = most == 0 ? block_capacity : most;
}

void set_operands(char* const* first, char* const* last) {
  next_operand = first;
  last_operand = last;
  file_operand_seen = false;
  operands_done = false;
}

// Hands out the next input line of the stream of all operands. block_needed: the block holds
// no whole line, or the source is read to its end, and advance_input is to be called; done after
// the last line of the last source.
read_result read_next_record(input_record& record) {
  // The common case first: a whole line ending in the RS character is already in the block.
  input_stream& in = main_input;
  if (in.fd >= 0 && !RS.paragraph) {
    const char* data = in.block.get();
    const std::size_t from = in.pos + in.looked;  // the bytes before from hold no RS character
    const void* hit = std::memchr(data + from, RS.terminator, in.end - from);
    if (hit != nullptr) {
      std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      if (stop - in.pos <= max_line_chars && !holds_nul(in, stop)) {
        record.text = std::string_view(data + in.pos, stop - in.pos);
        record.ending = std::string_view(data + stop, 1);
        in.pos = stop + 1;
        in.looked = 0;
        last_read = &in;
        ++NR;
        return read_result::line;
      }
    }
  }
  if (operands_done) return read_result::done;
  if (in.fd < 0) return read_result::block_needed;
  const read_result got = read_stream_record(in, record);
  if (got == read_result::line) {
    ++NR;
    return got;
  }
  return read_result::block_needed;  // more of this source, or the next one
}

// Reads more of the source into the block, or, once the source is read to its end, moves on to
// the next one; operands that are skipped are reported on the way. Nothing in the output may
// point into the block any more.
void advance_input() {
  input_stream& in = main_input;
  if (in.fd >= 0 && !in.at_eof) {
    fill_block(in);
    return;
  }
  close_stream(in);
  if (!open_next_source()) operands_done = true;
}

// The next line of "entity.ent". block_needed: the file is to be opened, or its block holds no
// whole line, and advance_entity_file is to be called. done at its end, and when it cannot be
// opened. Once opened it stays open, so after one complete copy it only reports its end.
read_result read_entity_line(input_record& line) {
  switch (entity) {
    case entity_state::at_end:
      return read_result::done;
    case entity_state::cannot_open:
      entity = entity_state::not_open;
      return read_result::done;
    case entity_state::not_open:
      return read_result::block_needed;
    case entity_state::open:
      break;
  }
  const read_result got = read_stream_record(entity_input, line);
  if (got == read_result::done) entity = entity_state::at_end;
  return got;
}

// Opens "entity.ent" (refused when it is the output), or reads more of it into its block. Nothing in the output may point into
// the block any more.
void advance_entity_file() {
  if (entity == entity_state::open) {
    fill_block(entity_input);
    return;
  }
  int fd = open_for_reading(entity_file_name);
  if (fd < 0) {
    entity = entity_state::cannot_open;
    return;
  }
  if (is_output_file(fd)) {
    close(fd);
    warn_input_is_output(entity_file_name);
    entity = entity_state::at_end;  // refused once, and never copied in this run
    return;
  }
  attach_stream(entity_input, fd, true, false, entity_file_name);
  entity = entity_state::open;
}

// The input after the last line handed out that is already in the block, for a caller that
// handles many lines at once; it may hold NUL bytes, which the caller must not copy. Empty when
// no input is open or in paragraph mode, and while the reader has looked into the line at its
// place without finding the line's end: that line is left to the reader, whose search goes on
// from where it stopped when more of it has been read, so that a long line arriving in small
// pieces is not looked at again from its start after each of them. It stays valid until the
// block is handed back to the reader, and the block_slack bytes after it can be read.
std::string_view buffered_input() {
  const input_stream& in = main_input;
  if (in.fd < 0 || RS.paragraph || in.looked != 0) return {};
  return std::string_view(in.block.get() + in.pos, in.end - in.pos);
}

// The caller has handled the first bytes of buffered_input(): whole lines, lines of them.
void skip_buffered_input(std::size_t bytes, long long lines) {
  main_input.pos += bytes;
  main_input.looked = 0;
  last_read = &main_input;
  NR += lines;
}

void close_inputs() {
  close_stream(main_input);
  close_stream(entity_input);
  entity = entity_state::not_open;
  last_read = nullptr;
  next_operand = nullptr;
  last_operand = nullptr;
  file_operand_seen = false;
  operands_done = false;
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
