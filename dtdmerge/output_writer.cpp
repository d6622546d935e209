// The output writer: the output is kept as a list of pieces and written with one writev(2) when
// it reaches flush_size bytes, when the list or its buffer fills, when the run loop hands a
// block back to the reader, and at the end of the run. Copied lines whose input line end is ORS
// itself are pieces of the reader's block, so runs of unchanged lines go out straight from where
// they were read; fixed rows, and ORS after a line that ended otherwise, are copied into one
// buffer. A failed write stops the run with the text of the write during which the failure
// shows.
#include "dtdmerge.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// What is being written, for the message when the write fails: a copied line, or a fixed row.
enum class write_kind { print, printf_row };

constexpr std::size_t output_capacity = 256 * 1024;
// Into a pipe the output goes out when it holds this much: a write that fits into the pipe
// returns at once, so the program behind it reads while this one goes on filtering. A file
// takes fewer and larger writes better, each of which costs the file system some bookkeeping.
constexpr std::size_t pipe_flush_size = 32 * 1024;
#ifdef IOV_MAX
constexpr int most_pieces = IOV_MAX < 1024 ? IOV_MAX : 1024;
#else
constexpr int most_pieces = 16;  // the least that POSIX allows
#endif

char output_block[output_capacity];
std::size_t held = 0;  // bytes of output_block in use
iovec pieces[most_pieces];
int piece_count = 0;
std::size_t pending = 0;  // bytes in the pieces
std::size_t flush_size = pipe_flush_size;  // pending bytes that make a flush
int output_fd = 1;
write_kind last_kind = write_kind::print;  // the kind of the write the final flush completes
bool output_failed = false;

stop_reason failure_reason(write_kind kind) {
  return kind == write_kind::print ? stop_reason::print_failed : stop_reason::printf_failed;
}

void forget_pieces() {
  piece_count = 0;
  pending = 0;
  held = 0;
}

// Writes out the pieces in order; returns 0, or the error number of the write that failed.
int write_pieces() {
  int first = 0;
  while (first < piece_count) {
    ssize_t count = writev(output_fd, pieces + first, piece_count - first);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count < 0 ? errno : EIO;
    std::size_t done = static_cast<std::size_t>(count);
    while (first < piece_count && done >= pieces[first].iov_len) done -= pieces[first++].iov_len;
    if (done > 0) {
      pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + done;
      pieces[first].iov_len -= done;
    }
  }
  return 0;
}

void flush_block(write_kind kind) {
  int error = write_pieces();
  forget_pieces();
  if (error == 0) return;
  output_failed = true;
  stop_run(failure_reason(kind), error);
}

// Adds bytes that stay where they are until the next flush; a piece that starts where the last
// one ends extends it.
void add_piece(const char* bytes, std::size_t size, write_kind kind) {
  if (size == 0) return;
  pending += size;
  if (piece_count > 0) {
    iovec& last = pieces[piece_count - 1];
    if (static_cast<const char*>(last.iov_base) + last.iov_len == bytes) {
      last.iov_len += size;
      return;
    }
  }
  if (piece_count == most_pieces) {
    pending -= size;
    flush_block(kind);
    pending = size;
  }
  pieces[piece_count].iov_base = const_cast<char*>(bytes);
  pieces[piece_count].iov_len = size;
  ++piece_count;
}

// Adds a copy of bytes, made in output_block. The room for its piece is made first, since a
// flush empties output_block.
void put_bytes(std::string_view bytes, write_kind kind) {
  while (!bytes.empty()) {
    if (held == output_capacity || piece_count == most_pieces) flush_block(kind);
    std::size_t count = std::min(bytes.size(), output_capacity - held);
    std::memcpy(output_block + held, bytes.data(), count);
    add_piece(output_block + held, count, kind);
    held += count;
    bytes.remove_prefix(count);
  }
}

}  // namespace

// A copied line: the line, then ORS. Where the input ended the line with ORS itself, line and
// line end are one piece of the reader's block.
void write_line(const input_record& line) {
  last_kind = write_kind::print;
  if (line.ending.size() == ORS.size() && (ORS.size() == 1 ? line.ending[0] == ORS[0] : line.ending == ORS)) {
    add_piece(line.text.data(), line.text.size() + line.ending.size(), write_kind::print);
  } else {
    add_piece(line.text.data(), line.text.size(), write_kind::print);
    put_bytes(ORS, write_kind::print);
  }
  if (pending >= flush_size) flush_block(write_kind::print);
}

// Whole copied lines that already end with ORS, as they stand in the reader's block.
void write_copied_lines(std::string_view lines) {
  last_kind = write_kind::print;
  add_piece(lines.data(), lines.size(), write_kind::print);
  if (pending >= flush_size) flush_block(write_kind::print);
}

// A fixed row, which carries its own line break.
void write_fixed_row(std::string_view row) {
  last_kind = write_kind::printf_row;
  put_bytes(row, write_kind::printf_row);
  if (pending >= flush_size) flush_block(write_kind::printf_row);
}

// Writes out the pieces, reporting a failure like the last write they hold. The run loop calls
// this before it hands a block back to the reader.
void flush_output() {
  if (piece_count > 0) flush_block(last_kind);
}

// The end of the output: the last flush and the close of standard output are checked too.
void finish_output() {
  flush_block(last_kind);
  int fd = output_fd;
  output_fd = -1;
  // A descriptor that was never open (EBADF) has lost nothing: every write to it failed already.
  if (close(fd) != 0 && errno != EBADF && errno != EINTR) {
    output_failed = true;
    stop_run(failure_reason(last_kind), errno);
  }
}

// Before a message: what was written so far goes out first, without a message of its own.
void flush_output_quietly() {
  if (!output_failed && output_fd >= 0) write_pieces();
  forget_pieces();
}

void reset_output(int fd) {
  forget_pieces();
  struct stat status;
  bool to_pipe = fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
  flush_size = to_pipe ? pipe_flush_size : output_capacity;
  output_fd = fd;
  last_kind = write_kind::print;
  output_failed = false;
}
