// What the tests that start our programs as processes share: a scratch folder, files in it, and
// one run of a program there with its standard output, standard error, status and peak memory
// caught. GOLDEN_WRAPPER (for example "valgrind -q --error-exitcode=99") runs the program under
// a tool, which finds it on PATH, so that its argv[0] stays the bare name.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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

struct run_request {
  std::string program;  // path of the program
  std::string name;     // its argv[0]
  std::vector<std::string> args;
  std::string stdin_path = "/dev/null";
  std::vector<std::string> env;  // NAME=VALUE, set for the run
  bool wrapped = true;           // run under GOLDEN_WRAPPER when it is set
  std::chrono::seconds patience = std::chrono::seconds(120);  // only a hang gets near it
};

struct run_result {
  int status = -1;
  bool timed_out = false;
  std::string out;
  std::string err;
  long max_rss_kib = 0;  // the largest resident size among the run's processes
};

inline run_result run_program(const scratch_folder& folder, const run_request& request) {
  const fs::path out_path = folder.scratch / "stdout";
  const fs::path err_path = folder.scratch / "stderr";
  std::vector<std::string> argv_text;
  const char* wrapper = request.wrapped ? std::getenv("GOLDEN_WRAPPER") : nullptr;
  if (wrapper) argv_text = split_blanks(wrapper);
  const bool wrapped = !argv_text.empty();
  const std::string program = wrapped ? argv_text.front() : request.program;
  argv_text.push_back(request.name);
  argv_text.insert(argv_text.end(), request.args.begin(), request.args.end());

  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.work.c_str()) != 0) _exit(127);
    int in = open(request.stdin_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const std::string& assignment : request.env) {
      std::size_t eq = assignment.find('=');
      setenv(assignment.substr(0, eq).c_str(), assignment.substr(eq + 1).c_str(), 1);
    }
    if (wrapped) {
      std::string path = fs::path(request.program).parent_path().string();
      if (const char* old_path = std::getenv("PATH")) path += std::string(":") + old_path;
      setenv("PATH", path.c_str(), 1);
    }
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  run_result result;
  const auto deadline = std::chrono::steady_clock::now() + request.patience;
  int wait_status = 0;
  struct rusage usage {};
  while (wait4(child, &wait_status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      wait4(child, &wait_status, 0, &usage);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.max_rss_kib = usage.ru_maxrss;
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

}  // namespace run_program_test
