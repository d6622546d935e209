// runstat: runs one command and reports its wall time and peak memory.
//
//   runstat [-t seconds] result_file command [argument...]
//
// Starts the command (searched in PATH) with the standard streams it inherits, waits for it and
// appends one line to result_file: the wall time in seconds (from just before the start to just
// after the end), the peak resident set size in kilobytes (ru_maxrss of the command, from wait4)
// and the outcome: the exit status, "signal N", or "timeout" when the command ran longer than
// the limit of -t and was killed. runstat's own exit status is the command's, or 124 on timeout.

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

volatile sig_atomic_t timed_out = 0;
volatile pid_t child = 0;

void on_alarm(int) {
  timed_out = 1;
  if (child > 0) kill(child, SIGKILL);
}

double seconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

[[noreturn]] void usage() {
  std::fputs("usage: runstat [-t seconds] result_file command [argument...]\n", stderr);
  std::exit(125);
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  unsigned limit = 0;
  if (arg + 1 < argc && std::strcmp(argv[arg], "-t") == 0) {
    limit = static_cast<unsigned>(std::strtoul(argv[arg + 1], nullptr, 10));
    arg += 2;
  }
  if (argc - arg < 2) usage();
  const char* result_file = argv[arg++];

  struct sigaction action {};
  action.sa_handler = on_alarm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);

  double start = seconds_now();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("runstat: fork");
    return 125;
  }
  if (pid == 0) {
    execvp(argv[arg], argv + arg);
    std::fprintf(stderr, "runstat: %s: %s\n", argv[arg], std::strerror(errno));
    _exit(127);
  }
  child = pid;
  if (limit > 0) alarm(limit);

  int status = 0;
  rusage usage_of_child{};
  while (wait4(pid, &status, 0, &usage_of_child) < 0) {
    if (errno != EINTR) {
      std::perror("runstat: wait4");
      return 125;
    }
  }
  double wall = seconds_now() - start;
  alarm(0);

  char outcome[32];
  int result = 0;
  if (timed_out) {
    std::snprintf(outcome, sizeof outcome, "timeout");
    result = 124;
  } else if (WIFSIGNALED(status)) {
    std::snprintf(outcome, sizeof outcome, "signal%d", WTERMSIG(status));
    result = 128 + WTERMSIG(status);
  } else {
    result = WEXITSTATUS(status);
    std::snprintf(outcome, sizeof outcome, "%d", result);
  }

  std::FILE* out = std::fopen(result_file, "a");
  if (!out) {
    std::perror(result_file);
    return 125;
  }
  std::fprintf(out, "%.6f %ld %s\n", wall, static_cast<long>(usage_of_child.ru_maxrss), outcome);
  if (std::fclose(out) != 0) {
    std::perror(result_file);
    return 125;
  }
  return result;
}
