// Helpers for the tests that start dtdmerge (and the awk interpreters) as programs: a scratch
// folder, files in it, and a /bin/sh command run there with its output caught.
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dtdmerge_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A fresh folder under /tmp with a work folder (the current directory of the runs) and a
// scratch folder for caught output; removed with the object.
struct scratch_folder {
  fs::path root;
  fs::path work;
  fs::path scratch;
  scratch_folder() {
    char pattern[] = "/tmp/dtdmerge_test.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    root = pattern;
    work = root / "work";
    scratch = root / "scratch";
    fs::create_directories(work);
    fs::create_directories(scratch);
  }
  ~scratch_folder() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;
};

struct command_result {
  int status = -1;
  std::string out;
  std::string err;
  long max_rss_kib = 0;  // the largest resident size among the command's processes
};

// Runs command with /bin/sh in folder.work, standard input from /dev/null unless the command
// redirects it, the folder of dtdmerge first on PATH (so "dtdmerge" is its argv[0]) and LC_ALL=C.
inline command_result run_command(const scratch_folder& folder, const std::string& command) {
  const fs::path out_path = folder.scratch / "stdout";
  const fs::path err_path = folder.scratch / "stderr";
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.work.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::string path = fs::path(DTDMERGE_PATH).parent_path().string();
    if (const char* old_path = std::getenv("PATH")) path += std::string(":") + old_path;
    setenv("PATH", path.c_str(), 1);
    setenv("LC_ALL", "C", 1);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  command_result result;
  int wait_status = 0;
  struct rusage usage {};
  wait4(child, &wait_status, 0, &usage);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.max_rss_kib = usage.ru_maxrss;
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

}  // namespace dtdmerge_test
