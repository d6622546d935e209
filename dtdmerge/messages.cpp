// Messages on standard error: the line that ends a stopped run, the lines about operands that
// are skipped, and the answer to an unknown option. This file writes to standard error only;
// the run loop sends the output that comes before a message first.
#include "dtdmerge.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

std::string program_name = "dtdmerge";
int exit_status = 0;

namespace {

int message_fd = 2;  // standard error

// Every condition that stops a run, with its text: %d stands for number, %s for the value the
// condition names. When the condition has a cause, ": " and the cause follow the text.
struct stop_text {
  stop_reason reason;
  std::string_view text;
  long long number;
};

constexpr stop_text stop_texts[] = {
    {stop_reason::line_too_long, "line too long: limit %d", line_buffer_size},
    {stop_reason::binary_file, "file is binary", 0},
    {stop_reason::read_failed, "error reading file", 0},
    {stop_reason::too_many_fields, "Too many fields (LIMIT: %d)", max_fields},
    {stop_reason::print_failed, "error on print", 0},
    {stop_reason::printf_failed, "error on printf", 0},
    {stop_reason::bad_field_separator, "bad FS regular expression \"%s\"", 0},
    {stop_reason::out_of_memory, "out of memory", 0},
};

const stop_text& stop_text_for(stop_reason reason) {
  for (const stop_text& entry : stop_texts)
    if (entry.reason == reason) return entry;
  return stop_texts[0];
}

void write_message(std::string_view message) {
  std::size_t done = 0;
  while (done < message.size()) {
    ssize_t count = write(message_fd, message.data() + done, message.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    done += static_cast<std::size_t>(count);
  }
}

// program: input file "NAME": REASON, for an operand that is skipped.
void write_skipped_input(std::string_view name, std::string_view reason) {
  std::string message = program_name + ": input file \"";
  message += name;
  message += "\": ";
  message += reason;
  write_message(message + "\n");
  exit_status = 1;
}

}  // namespace

[[noreturn]] void stop_run(stop_reason reason, int error_number) {
  throw run_stop{reason, std::string(), error_number != 0 ? std::strerror(error_number) : std::string()};
}

[[noreturn]] void stop_run(stop_reason reason, std::string value, std::string cause) {
  throw run_stop{reason, std::move(value), std::move(cause)};
}

// The line of a stopped run: name, the input position, the text, and its cause when it has one.
void write_stop_message(const run_stop& stop, std::string_view position) {
  const stop_text& entry = stop_text_for(stop.reason);
  std::string message = program_name + ": ";
  message += position;
  message += ": ";
  for (std::size_t at = 0; at < entry.text.size(); ++at) {
    if (entry.text[at] == '%' && at + 1 < entry.text.size()) {
      if (entry.text[at + 1] == 'd') {
        message += std::to_string(entry.number);
        ++at;
        continue;
      }
      if (entry.text[at + 1] == 's') {
        message += stop.value;
        ++at;
        continue;
      }
    }
    message += entry.text[at];
  }
  if (!stop.cause.empty()) {
    message += ": ";
    message += stop.cause;
  }
  write_message(message + "\n");
}

// No memory for a message line either: the parts go out one by one.
void report_out_of_memory() {
  write_message(program_name);
  write_message(": ");
  write_message(stop_text_for(stop_reason::out_of_memory).text);
  write_message("\n");
}

// An option: the program has none. Returns the status the run ends with.
int reject_option(const char* argument) {
  std::string message = "Unknown option \"-";
  message += argument + 1;
  message += "\"\nUsage: " + program_name + "\n";
  write_message(message);
  return 2;
}

// An input file operand that cannot be opened: reported, skipped, and the run ends with 1.
void warn_input_file(std::string_view name, int error_number) {
  write_skipped_input(name, std::strerror(error_number));
}

// An input that is the output itself: reported and skipped like an operand that cannot be
// opened.
void warn_input_is_output(std::string_view name) {
  write_skipped_input(name, "input file is output file");
}

void reset_messages(int fd) {
  message_fd = fd;
}
