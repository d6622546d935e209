#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "functions.h"
#include "safe_output.h"
#include "skelmar.h"

int main(int argc, char** argv) {
  open_standard_descriptors();  // before any file is opened: none may take descriptor 0, 1 or 2
  // Standard error stays unbuffered on a terminal, so that each message shows at once. Written to
  // a file or a pipe, the many warnings of a large description go out in large writes instead of
  // one write each; the run flushes them before its last output and before a fatal message.
  static char error_space[1 << 16];
  if (!isatty(fileno(stderr))) std::setvbuf(stderr, error_space, _IOFBF, sizeof error_space);
  int status = run_skelmar(argc, argv);
  // The records live until the process ends: handing a million of them back to the heap one by
  // one just before the exit would only cost time.
  std::fflush(nullptr);
  std::_Exit(status);
}
