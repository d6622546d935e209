// Messages on standard error and the end of a run.
#include "dtdmerge.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

std::string program_name = "dtdmerge";
int exit_status = 0;

namespace {

int message_fd = 2;  // standard error

void write_message(const std::string& message) {
  std::size_t done = 0;
  while (done < message.size()) {
    ssize_t count = write(message_fd, message.data() + done, message.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    done += static_cast<std::size_t>(count);
  }
}

}  // namespace

// Ends the run: the output so far goes out before the message, so that the two stay in order.
[[noreturn]] void end_run(int status, const std::string& message) {
  flush_output_quietly();
  write_message(message);
  throw run_end{status};
}

// A condition that stops the run: name, input position, the text, and the system's description
// of the error when there is one.
[[noreturn]] void stop_run(std::string_view text, int error_number) {
  std::string message = program_name + ": " + describe_input_position() + ": ";
  message += text;
  if (error_number != 0) {
    message += ": ";
    message += std::strerror(error_number);
  }
  end_run(1, message + "\n");
}

// No memory for a message line either: the parts go out one by one.
void report_out_of_memory() {
  constexpr std::string_view text = ": out of memory\n";
  flush_output_quietly();
  if (write(message_fd, program_name.data(), program_name.size()) < 0) return;
  if (write(message_fd, text.data(), text.size()) < 0) return;
}

void reset_messages(int fd) {
  message_fd = fd;
}

// An input file operand that cannot be opened: reported, skipped, and the run ends with 1.
void warn_input_file(std::string_view name, int error_number) {
  flush_output();
  std::string message = program_name + ": input file \"";
  message += name;
  message += "\": ";
  message += std::strerror(error_number);
  write_message(message + "\n");
  exit_status = 1;
}
