// How a run ends: the one helper that stops it with a message, and the writing of plain texts.
#include <cstdio>
#include <string>
#include <string_view>

#include "skelmar.h"

[[noreturn]] void fatal(std::FILE* stream, int status, const std::string& message) {
  std::fflush(stderr);  // warnings held in its buffer go first, as they came first
  std::fflush(stdout);
  put_text(stream, message);
  std::fflush(stream);
  throw run_end{status};
}

void put_text(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}
