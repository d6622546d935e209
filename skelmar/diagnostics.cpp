// How a run ends: the one helper that stops it with a message, and the writing of plain texts
// and diagnostics to the console.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "skelmar.h"

diagnostic_catcher catch_diagnostic = nullptr;

[[noreturn]] void fatal(std::FILE* stream, int status, const std::string& message) {
  fatal(run_stopped, stream, status, message, message);
}

[[noreturn]] void fatal(diagnostic_kind kind, std::FILE* stream, int status, const std::string& message,
                        std::string_view subject, std::size_t source) {
  if (catch_diagnostic) {
    catch_diagnostic(kind, subject, source);
    throw run_end{status};
  }
  std::fflush(stderr);  // warnings held in its buffer go first, as they came first
  std::fflush(stdout);
  put_text(stream, message);
  std::fflush(stream);
  throw run_end{status};
}

void put_text(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

bool console_is_utf8() {
  const char* old = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = old ? old : "C";
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::string(nl_langinfo(CODESET)) == "UTF-8";
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

namespace {

void report_console_error(const char* stream_name, int error) {
  put_text(stderr, std::string("skelmar: write error on ") + stream_name + ": " + std::strerror(error) + "\n");
  std::fflush(stderr);
}

// Flushes stream and tells whether every write to it reached it; error takes the reason.
bool flush_console(std::FILE* stream, int& error) {
  errno = 0;
  const bool failed = std::fflush(stream) != 0 || std::ferror(stream) != 0;
  error = errno != 0 ? errno : EIO;
  return !failed;
}

}  // namespace

int check_console() {
  int error = 0;
  if (!flush_console(stdout, error)) {
    report_console_error("standard output", error);
    return 1;
  }
  if (!flush_console(stderr, error)) {
    report_console_error("standard error", error);
    return 1;
  }
  return 0;
}

void report(diagnostic_kind kind, std::FILE* stream, std::string_view text, std::string_view subject,
            std::size_t source) {
  if (catch_diagnostic)
    catch_diagnostic(kind, subject, source);
  else
    put_text(stream, text);
}
