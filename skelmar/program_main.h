// What the main functions of skelmar and dtd2skm do around a run: standard error buffered
// unless it is a terminal, and at the end a quick exit that leaves the records to the system.
#ifndef PROGRAM_MAIN_H
#define PROGRAM_MAIN_H

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Standard error stays unbuffered on a terminal, so that each message shows at once. Written to
// a file or a pipe, the many messages of a large run go out in large writes instead of one write
// each; the run flushes them before its last output and before a fatal message.
inline void buffer_standard_error() {
  static char error_space[1 << 16];
  if (!isatty(fileno(stderr))) std::setvbuf(stderr, error_space, _IOFBF, sizeof error_space);
}

// Ends the process with the run's status once every stream is flushed. The records live until
// the process ends: handing a million of them back to the heap one by one just before the exit
// would only cost time.
[[noreturn]] inline void end_process(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

#endif
