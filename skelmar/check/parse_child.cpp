// The child process of a parse: its limits, its large stack, and the pipe that brings its result
// back. The parse runs on the child's one thread, switched onto a stack mapped for it, so that the
// process stays single-threaded (glibc's malloc takes no lock then, and the heap is the main one).
// Under a sanitizer, which keeps a record of each stack and does not follow such a switch, it runs
// on a thread with the large stack instead, and a watch over the resident size stands in for the
// address-space limit that the sanitizer's own reservations leave out.
#include "check/parse_child.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <new>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKELMAR_SANITIZER_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define SKELMAR_SANITIZER_MEMORY 1
#endif
#endif

namespace {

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

struct parse_job {
  int (*work)(int fd, void* context);
  void* context;
  int fd;
  int status;
};

[[noreturn]] void stop_at_memory_end() { _exit(parse_limit_status); }

void run_work(parse_job& job) {
  std::set_new_handler(stop_at_memory_end);
  try {
    job.status = job.work(job.fd, job.context);
  } catch (const std::bad_alloc&) {
    job.status = parse_limit_status;
  }
}

[[noreturn]] void end_child(const parse_job& job) {
  std::fflush(nullptr);
  _exit(job.status < 0 || job.status > 124 ? parse_limit_status : job.status);
}

#ifndef SKELMAR_SANITIZER_MEMORY

// Below the parse's stack, pages without access: a parse that outgrows its stack ends at a fault
// there, however large its last frame.
constexpr std::size_t stack_guard_bytes = std::size_t{1} << 20;

parse_job* job_on_stack = nullptr;  // the child's one job, for the entry of its stack

void run_on_stack() {
  run_work(*job_on_stack);
  end_child(*job_on_stack);
}

// The child: the limits, then the parse on the stack mapped for it; the address-space limit bounds
// the resident size as well.
[[noreturn]] void run_child(parse_job& job) {
  set_limit(RLIMIT_AS, memory_in_force());
  set_limit(RLIMIT_CPU, cpu_in_force());
  void* base = mmap(nullptr, parse_stack_bytes + stack_guard_bytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (base == MAP_FAILED || mprotect(base, stack_guard_bytes, PROT_NONE) != 0) _exit(parse_limit_status);
  static ucontext_t parse, caller;
  if (getcontext(&parse) != 0) _exit(parse_limit_status);
  parse.uc_stack.ss_sp = static_cast<char*>(base) + stack_guard_bytes;
  parse.uc_stack.ss_size = parse_stack_bytes;
  parse.uc_link = &caller;
  job_on_stack = &job;
  makecontext(&parse, run_on_stack, 0);
  swapcontext(&caller, &parse);
  _exit(parse_limit_status);  // run_on_stack ends the process; nothing comes back here
}

#else

void* run_thread(void* argument) {
  run_work(*static_cast<parse_job*>(argument));
  return nullptr;
}

// How often the child looks at its resident size while the parse runs.
constexpr long watch_nanoseconds = 5 * 1000 * 1000;

// The resident size at which the child stops: four times the memory limit, as the sanitizer keeps
// shadow memory, red zones and freed blocks of its own.
constexpr std::size_t resident_limit = 4 * parse_memory_bytes;

long resident_kilobytes() {
  struct rusage usage;
  return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

// The child: the limit on processor time, the parse on its own thread, and the watch over its
// resident size.
[[noreturn]] void run_child(parse_job& job) {
  set_limit(RLIMIT_CPU, cpu_in_force());
  // The parse thread allocates from the main heap: an arena of its own would start empty and
  // grow page by page.
  mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, parse_stack_bytes) != 0 ||
      pthread_create(&thread, &attributes, run_thread, &job) != 0)
    _exit(parse_limit_status);
  const long most_kilobytes = static_cast<long>(resident_limit / 1024);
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
  end_child(job);
}

#endif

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

bool write_whole(int fd, const void* data, std::size_t size) {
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
    parse_job job{work, context, ends[1], 0};
    run_child(job);
  }
  close(ends[1]);
  const bool whole = read_all(ends[0], output);
  close(ends[0]);
  int how = 0;
  while (waitpid(child, &how, 0) < 0)
    if (errno != EINTR) return child_end::not_started;
  if (WIFSIGNALED(how) && WTERMSIG(how) == SIGPIPE) return child_end::output_closed;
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
