// A parse kept apart from the program: it runs in a child process, on a large stack, under limits
// on memory and processor time, so that a DTD too deep or too large for the parser
// ends that process and never the program. The parser modules of --check and dtd2skm's reading
// of a DTD both run this way; what the child has to hand back comes through a pipe.
#ifndef SKELMAR_CHECK_PARSE_CHILD_H
#define SKELMAR_CHECK_PARSE_CHILD_H

#include <cstddef>
#include <string>

// The limits of a parse. The parsers recurse once for each nested group, parameter entity or
// open element, so the stack is large; memory and time are far above what the largest real DTDs
// and the benchmark take (DocBook reads in 30 MB and a tenth of a second). A lower limit that the
// program was started with stays in force.
constexpr std::size_t parse_stack_bytes = std::size_t{256} << 20;
constexpr std::size_t parse_memory_bytes = std::size_t{1} << 30;  // address space and resident size
constexpr unsigned long parse_cpu_seconds = 60;

// The exit status of a child that stopped at a limit by itself (resident size, no memory left).
constexpr int parse_limit_status = 125;

enum class child_end {
  finished,       // work returned; status holds what it returned
  limit_reached,  // the child died or stopped at a limit
  not_started,    // no child could be made (no process, no pipe)
  output_closed,  // the child wrote to a pipe that nobody reads, and SIGPIPE ended it
};

// Runs work(fd, context) in a child process and collects into output what it writes to fd.
// work runs on a stack of parse_stack_bytes, under the limits above (the address-space limit only
// where no sanitizer reserves memory of its own); its return value, from 0 to 124, is the child's
// exit status. What work writes to the program's own streams goes out as it writes it.
child_end run_parse_child(int (*work)(int fd, void* context), void* context, std::string& output,
                          int& status);

// From here on, an allocation that finds no memory ends the child at its limit: the parser
// library sets a handler of its own that would end it as if the DTD held an error.
void stop_when_memory_runs_out();

// Writes the size bytes at data to fd, the whole of them; false when that fails (errno says why).
bool write_whole(int fd, const void* data, std::size_t size);

// "the DTD is too deep or too large for the parser (limits: ...)", the limits as they were in
// force; extra names the caps of the caller's own, which come first in the list.
std::string too_large_text(const std::string& extra);

#endif
