// What the tests that start our programs as processes share: a scratch folder, files in it, and
// one run of a program there with its standard output, standard error, status and peak memory
// caught. GOLDEN_WRAPPER (for example "valgrind -q --error-exitcode=99") runs the program under
// a tool, which finds it on PATH, so that its argv[0] stays the bare name. A request can also
// set what a run inherits (limits, ignored signals, closed standard descriptors, a umask, the
// user), and start_program/finish_program let a test act on the program while it runs;
// program_for_user gives a path from which another user can start a program of the build.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace run_program_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& path, const std::string& text) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::vector<std::string> split_blanks(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A fresh folder under /tmp: work is the current directory of the runs, scratch takes their
// output. It is removed with the object, after giving back any permission a test took away.
struct scratch_folder {
  fs::path root;
  fs::path work;
  fs::path scratch;
  scratch_folder() {
    char pattern[] = "/tmp/skelmar_test.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    root = pattern;
    work = root / "work";
    scratch = root / "scratch";
    fs::create_directories(work);
    fs::create_directories(scratch);
  }
  ~scratch_folder() {
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
      if (!entry.is_symlink())
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
  }
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;
};

// A limit put on the run with setrlimit, soft and hard alike.
struct resource_limit {
  int resource;  // RLIMIT_FSIZE, ...
  rlim_t value;
};

// The user a run is switched to (groups cleared) before the program starts; the files of its
// standard output and error are opened before the switch.
struct user_ids {
  uid_t uid;
  gid_t gid;
};

struct run_request {
  std::string program;  // path of the program
  std::string name;     // its argv[0]
  std::vector<std::string> args;
  std::string stdin_path = "/dev/null";
  std::vector<std::string> env;  // NAME=VALUE, set for the run
  std::vector<std::string> unset_env;  // NAME, removed from what the run inherits
  bool wrapped = true;           // run under GOLDEN_WRAPPER when it is set
  std::chrono::seconds patience = std::chrono::seconds(120);  // only a hang gets near it
  // What only some tests need; the defaults leave the run as above.
  std::string stdout_path;        // empty: the scratch folder's "stdout"
  std::string stderr_path;        // empty: the scratch folder's "stderr"
  bool stdout_broken_pipe = false;  // standard output a pipe whose reader is gone
  std::vector<int> closed_descriptors;  // left closed for the program, e.g. 0 for <&-
  std::vector<int> ignored_signals;     // SIG_IGN, which the program inherits
  std::vector<resource_limit> limits;
  std::optional<mode_t> creation_mask;  // the umask; none: the test's own
  std::optional<user_ids> user;         // none: the test's own user
};

struct run_result {
  int status = -1;        // the exit status, or 128 + the signal that ended the run
  int signal_number = 0;  // the signal that ended the run, or 0
  bool timed_out = false;
  std::string out;
  std::string err;
  long max_rss_kib = 0;  // the largest resident size among the run's processes
};

// A program started by start_program and not yet waited for.
struct running_program {
  pid_t pid = -1;
  fs::path out_path;  // empty: a pipe, nothing to read back
  fs::path err_path;
  std::chrono::steady_clock::time_point deadline;
};

// Starts the run in folder.work and returns at once: a test can signal running.pid before it
// calls finish_program. A set-up step that fails in the child ends it with status 127.
inline running_program start_program(const scratch_folder& folder, const run_request& request) {
  running_program running;
  running.out_path = request.stdout_broken_pipe ? fs::path()
                     : request.stdout_path.empty() ? folder.scratch / "stdout"
                                                   : fs::path(request.stdout_path);
  running.err_path = request.stderr_path.empty() ? folder.scratch / "stderr" : fs::path(request.stderr_path);
  running.deadline = std::chrono::steady_clock::now() + request.patience;
  std::vector<std::string> argv_text;
  const char* wrapper = request.wrapped ? std::getenv("GOLDEN_WRAPPER") : nullptr;
  if (wrapper) argv_text = split_blanks(wrapper);
  const bool wrapped = !argv_text.empty();
  const std::string program = wrapped ? argv_text.front() : request.program;
  argv_text.push_back(request.name);
  argv_text.insert(argv_text.end(), request.args.begin(), request.args.end());
  int pipe_ends[2] = {-1, -1};
  if (request.stdout_broken_pipe && pipe(pipe_ends) != 0) return running;

  running.pid = fork();
  if (running.pid != 0) {
    if (pipe_ends[0] >= 0) {
      close(pipe_ends[0]);
      close(pipe_ends[1]);
    }
    return running;
  }
  if (chdir(folder.work.c_str()) != 0) _exit(127);
  int in = open(request.stdin_path.c_str(), O_RDONLY);
  int out = request.stdout_broken_pipe ? pipe_ends[1]
                                       : open(running.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open(running.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0) _exit(127);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (request.stdout_broken_pipe) close(pipe_ends[0]);  // no reader left
  for (int signal_number : request.ignored_signals) signal(signal_number, SIG_IGN);
  for (int descriptor : request.closed_descriptors) close(descriptor);
  for (const resource_limit& limit : request.limits) {
    struct rlimit value {};
    value.rlim_cur = value.rlim_max = limit.value;
    if (setrlimit(limit.resource, &value) != 0) _exit(127);
  }
  if (request.creation_mask) umask(*request.creation_mask);
  for (const std::string& name : request.unset_env) unsetenv(name.c_str());
  for (const std::string& assignment : request.env) {
    std::size_t eq = assignment.find('=');
    setenv(assignment.substr(0, eq).c_str(), assignment.substr(eq + 1).c_str(), 1);
  }
  if (wrapped) {
    std::string path = fs::path(request.program).parent_path().string();
    if (const char* old_path = std::getenv("PATH")) path += std::string(":") + old_path;
    setenv("PATH", path.c_str(), 1);
  }
  if (request.user) {
    if (setgroups(0, nullptr) != 0 || setgid(request.user->gid) != 0 || setuid(request.user->uid) != 0)
      _exit(127);
  }
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execvp(program.c_str(), argv.data());
  _exit(127);
}

// Waits for the run (killing it at its deadline) and reads back what it wrote.
inline run_result finish_program(const running_program& running) {
  run_result result;
  if (running.pid < 0) return result;
  int wait_status = 0;
  struct rusage usage {};
  while (wait4(running.pid, &wait_status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > running.deadline) {
      kill(running.pid, SIGKILL);
      wait4(running.pid, &wait_status, 0, &usage);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFSIGNALED(wait_status)) result.signal_number = WTERMSIG(wait_status);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.max_rss_kib = usage.ru_maxrss;
  // Only files are read back: a device such as /dev/full given as the output is not.
  if (fs::is_regular_file(running.out_path)) result.out = read_file(running.out_path);
  if (fs::is_regular_file(running.err_path)) result.err = read_file(running.err_path);
  return result;
}

inline run_result run_program(const scratch_folder& folder, const run_request& request) {
  return finish_program(start_program(folder, request));
}

// True when user can start program: every folder on its way searchable, the file executable.
inline bool user_can_run(const fs::path& program, user_ids user) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(2);
    _exit(access(program.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int wait_status = 0;
  if (pid < 0 || waitpid(pid, &wait_status, 0) != pid) return false;
  return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

// The copies of programs made for other users, removed when the tests end.
struct program_copies {
  std::vector<std::pair<std::string, std::string>> made;  // program, its copy
  std::vector<fs::path> folders;
  ~program_copies() {
    std::error_code ignored;
    for (const fs::path& folder : folders) fs::remove_all(folder, ignored);
  }
};

// Where user can start program from: the program itself, or, where the build lies under a
// folder that user cannot enter (a checkout in a mode-0700 folder), a copy under the same file
// name in a folder of its own under /tmp, made once and removed when the tests end. Empty, with
// why_not saying why, when no such copy can be made.
inline std::string program_for_user(const std::string& program, user_ids user, std::string& why_not) {
  static program_copies copies;
  if (user_can_run(program, user)) return program;
  for (const auto& [original, copy] : copies.made)
    if (original == program) return copy;
  char pattern[] = "/tmp/skelmar_program.XXXXXX";
  std::error_code error;
  if (mkdtemp(pattern) != nullptr) {
    const fs::path folder = pattern;
    copies.folders.push_back(folder);
    const fs::path copy = folder / fs::path(program).filename();
    fs::permissions(folder, fs::perms(0755), error);
    if (!error) fs::copy_file(program, copy, error);
    if (!error) fs::permissions(copy, fs::perms(0755), error);
    if (!error && user_can_run(copy, user)) {
      copies.made.emplace_back(program, copy.string());
      return copy.string();
    }
  }
  why_not = "user " + std::to_string(user.uid) + " cannot start " + program +
            ", and no copy can be made where that user could (a folder of its own under /tmp)";
  return "";
}

}  // namespace run_program_test
