// The child process of a parse: its limits, its thread with the large stack, the watch over its
// resident size, and the pipe that brings its result back.
#include "check/parse_child.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <new>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKELMAR_SANITIZER_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define SKELMAR_SANITIZER_MEMORY 1
#endif
#endif

namespace {

// How often the child looks at its resident size while the parse runs.
constexpr long watch_nanoseconds = 5 * 1000 * 1000;

// A limit lowered to what the process was started with, if that is lower.
rlim_t within_current(int resource, rlim_t wanted) {
  struct rlimit now;
  if (getrlimit(resource, &now) != 0) return wanted;
  if (now.rlim_cur != RLIM_INFINITY && now.rlim_cur < wanted) return now.rlim_cur;
  return wanted;
}

void set_limit(int resource, rlim_t value) {
  struct rlimit limit {
    value, value
  };
  struct rlimit now;
  if (getrlimit(resource, &now) == 0 && now.rlim_max != RLIM_INFINITY && now.rlim_max < value)
    limit.rlim_max = now.rlim_max;
  setrlimit(resource, &limit);
}

#ifndef SKELMAR_SANITIZER_MEMORY
std::size_t memory_in_force() { return within_current(RLIMIT_AS, parse_memory_bytes); }
#endif
unsigned long cpu_in_force() { return within_current(RLIMIT_CPU, parse_cpu_seconds); }

struct thread_work {
  int (*work)(int fd, void* context);
  void* context;
  int fd;
  int status;
};

[[noreturn]] void stop_at_memory_end() { _exit(parse_limit_status); }

void* run_work(void* argument) {
  auto* job = static_cast<thread_work*>(argument);
  std::set_new_handler(stop_at_memory_end);
  try {
    job->status = job->work(job->fd, job->context);
  } catch (const std::bad_alloc&) {
    job->status = parse_limit_status;
  }
  return nullptr;
}

// The resident size at which the child stops: the memory limit, and under a sanitizer, which
// keeps shadow memory, red zones and freed blocks of its own, four times that.
std::size_t resident_limit() {
#ifdef SKELMAR_SANITIZER_MEMORY
  return 4 * parse_memory_bytes;
#else
  return parse_memory_bytes;
#endif
}

long resident_kilobytes() {
  struct rusage usage;
  return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

// The child: the limits, the parse on its own thread, and the watch over its resident size.
[[noreturn]] void run_child(thread_work& job) {
#ifndef SKELMAR_SANITIZER_MEMORY
  set_limit(RLIMIT_AS, memory_in_force());
#endif
  set_limit(RLIMIT_CPU, cpu_in_force());
  // The parse thread allocates from the main heap: an arena of its own would start empty and
  // grow page by page, which costs a parse of DocBook a fifth of its time.
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, parse_stack_bytes) != 0 ||
      pthread_create(&thread, &attributes, run_work, &job) != 0)
    _exit(parse_limit_status);
  const long most_kilobytes = static_cast<long>(resident_limit() / 1024);
  for (;;) {
    struct timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += watch_nanoseconds;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    if (pthread_timedjoin_np(thread, nullptr, &deadline) == 0) break;
    if (resident_kilobytes() > most_kilobytes) _exit(parse_limit_status);
  }
  std::fflush(nullptr);
  _exit(job.status < 0 || job.status > 124 ? parse_limit_status : job.status);
}

bool read_all(int fd, std::string& output) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    try {
      output.append(buffer, static_cast<std::size_t>(got));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
}

std::string size_text(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

void stop_when_memory_runs_out() { std::set_new_handler(stop_at_memory_end); }

bool write_to_parent(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t wrote = write(fd, at, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    at += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

child_end run_parse_child(int (*work)(int fd, void* context), void* context, std::string& output,
                          int& status) {
  int ends[2];
  if (pipe(ends) != 0) return child_end::not_started;
  std::fflush(nullptr);  // else what the buffers hold would be written twice
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return child_end::not_started;
  }
  if (child == 0) {
    close(ends[0]);
    thread_work job{work, context, ends[1], 0};
    run_child(job);
  }
  close(ends[1]);
  const bool whole = read_all(ends[0], output);
  close(ends[0]);
  int how = 0;
  while (waitpid(child, &how, 0) < 0)
    if (errno != EINTR) return child_end::not_started;
  if (!whole || !WIFEXITED(how) || WEXITSTATUS(how) == parse_limit_status) return child_end::limit_reached;
  status = WEXITSTATUS(how);
  return child_end::finished;
}

std::string too_large_text(const std::string& extra) {
  std::string limits = extra.empty() ? "" : extra + ", ";
#ifndef SKELMAR_SANITIZER_MEMORY
  limits += size_text(memory_in_force()) + " of memory, ";
#else
  limits += size_text(parse_memory_bytes) + " of memory, ";  // the sanitizer's own memory not counted
#endif
  limits +=
      size_text(parse_stack_bytes) + " of stack, " + std::to_string(cpu_in_force()) + " s of processor time";
  return "the DTD is too deep or too large for the parser (limits: " + limits + ")";
}
