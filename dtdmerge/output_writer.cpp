// The output writer: every line goes through one large buffer that is written to standard output
// when it fills and at the end of the run. A failed write stops the run with the text of the
// write during which the failure shows.
#include "dtdmerge.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr std::size_t output_capacity = 256 * 1024;

char output_block[output_capacity];
std::size_t held = 0;
int output_fd = 1;
write_kind last_kind = write_kind::print;  // the kind of the write the final flush completes
bool output_failed = false;

const char* failure_text(write_kind kind) {
  return kind == write_kind::print ? "error on print" : "error on printf";
}

// Writes out what the buffer holds.
void flush_block(write_kind kind) {
  std::size_t done = 0;
  while (done < held) {
    ssize_t count = write(output_fd, output_block + done, held - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      int error = count < 0 ? errno : EIO;
      held = 0;
      output_failed = true;
      stop_run(failure_text(kind), error);
    }
    done += static_cast<std::size_t>(count);
  }
  held = 0;
}

void put_bytes(std::string_view bytes, write_kind kind) {
  last_kind = kind;
  while (!bytes.empty()) {
    if (held == output_capacity) flush_block(kind);
    std::size_t count = std::min(bytes.size(), output_capacity - held);
    std::memcpy(output_block + held, bytes.data(), count);
    held += count;
    bytes.remove_prefix(count);
  }
}

}  // namespace

// A copied line: the line, then ORS.
void write_line(std::string_view line) {
  if (output_capacity - held >= line.size() + ORS.size()) {
    std::memcpy(output_block + held, line.data(), line.size());
    held += line.size();
    std::memcpy(output_block + held, ORS.data(), ORS.size());
    held += ORS.size();
    last_kind = write_kind::print;
    return;
  }
  put_bytes(line, write_kind::print);
  put_bytes(ORS, write_kind::print);
}

// A fixed row, which carries its own line break.
void write_fixed_row(std::string_view row) {
  put_bytes(row, write_kind::printf_row);
}

// Writes out the buffer, reporting a failure like the write it belongs to.
void flush_output() {
  flush_block(last_kind);
}

// The end of the output: the last flush and the close of standard output are checked too.
void finish_output() {
  flush_block(last_kind);
  int fd = output_fd;
  output_fd = -1;
  // A descriptor that was never open (EBADF) has lost nothing: every write to it failed already.
  if (close(fd) != 0 && errno != EBADF && errno != EINTR) {
    output_failed = true;
    stop_run(failure_text(last_kind), errno);
  }
}

// Before a message: what was written so far goes out first, without a message of its own.
void flush_output_quietly() {
  if (output_failed || output_fd < 0) {
    held = 0;
    return;
  }
  std::size_t done = 0;
  while (done < held) {
    ssize_t count = write(output_fd, output_block + done, held - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  held = 0;
}

void reset_output(int fd) {
  held = 0;
  output_fd = fd;
  last_kind = write_kind::print;
  output_failed = false;
}
