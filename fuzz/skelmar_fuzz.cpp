// libFuzzer target: whole skelmar runs in-process, the input bytes (after the first) being the
// description file and the first byte choosing the output type and the option set. An option set
// is split at its blanks into arguments, so that a long option is an argument of its own. The
// seed corpus
// in fuzz/corpus/skelmar holds the description files of the golden cases and of the examples, each
// behind the byte of the option set nearest to its case's command line (some also behind another).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "functions.h"
#include "skelmar.h"

namespace {

constexpr const char* option_sets[] = {
    "-D",    "-DC",   "-DP",   "-DM",       "-DGN",    "-DG",   "-S'|'O'?'", "-DVL",
    "-X",    "-A",    "-K",    "-Y",        "-YM",     "-YVG",  "-W",        "-Z",
    "-T'0'", "-T'30'", "-S''", "-O'+'NG",   "-ST'-4'", "-QE",   "-DCPMV",    "-KV",
    // The long options after the letters, so that the seeds of the sets above keep their byte.
    // --check is left out: it loads a parser module for every run.
    "--xml",    "--xml -X", "--xml -G",  "--xml -YM",        "--xml -NM",  "--xml -C",
    "--xml -P", "--xml -Q", "--xml -XV", "--xml -S'|'O'?'", "--tree",     "--tree -S'|'O'?'",
    "--html",   "--html --xml",
};

// Each run happens in a folder of its own under /tmp, where skelmar also writes entity.ent (-G).
// The fuzzer's current directory is given back after every run, so that corpus and artifact paths
// given relative to it keep pointing where they were meant to.
std::string work_folder;
int home_folder = -1;

void remove_work_folder() {
  for (const char* name : {"in.skm", "out.txt", "entity.ent"})
    std::remove((work_folder + "/" + name).c_str());
  rmdir(work_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/skelmar-fuzz.XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  work_folder = pattern;
  home_folder = open(".", O_RDONLY | O_DIRECTORY);
  if (home_folder < 0) std::abort();
  std::atexit(remove_work_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::size_t sets = sizeof option_sets / sizeof option_sets[0];
  const std::string options = option_sets[data[0] % sets];
  if (chdir(work_folder.c_str()) != 0) std::abort();
  std::FILE* description = std::fopen("in.skm", "wb");
  if (!description) std::abort();
  std::fwrite(data + 1, 1, size - 1, description);
  std::fclose(description);

  std::string program = "skelmar";
  std::string input = "in.skm";
  std::string output = "out.txt";
  std::vector<std::string> arguments;
  for (std::size_t from = 0; from < options.size();) {
    const std::size_t blank = std::min(options.find(' ', from), options.size());
    arguments.push_back(options.substr(from, blank - from));
    from = blank + 1;
  }
  std::vector<char*> argv{program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(input.data());
  argv.push_back(output.data());
  run_skelmar(static_cast<int>(argv.size()), argv.data());
  if (fchdir(home_folder) != 0) std::abort();
  return 0;
}
