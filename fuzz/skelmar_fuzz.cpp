// libFuzzer target: whole skelmar runs in-process, the input bytes (after the first) being the
// description file and the first byte choosing the output type and the option set.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "skelmar.h"

namespace {

constexpr const char* option_sets[] = {
    "-D",    "-DC",   "-DP",   "-DM",       "-DGN",    "-DG",   "-S'|'O'?'", "-DVL",
    "-X",    "-A",    "-K",    "-Y",        "-YM",     "-YVG",  "-W",        "-Z",
    "-T'0'", "-T'30'", "-S''", "-O'+'NG",   "-ST'-4'", "-QE",   "-DCPMV",    "-KV",
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/skelmar-fuzz.XXXXXX";
  if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::size_t sets = sizeof option_sets / sizeof option_sets[0];
  std::string options = option_sets[data[0] % sets];
  std::FILE* description = std::fopen("in.skm", "wb");
  if (!description) std::abort();
  std::fwrite(data + 1, 1, size - 1, description);
  std::fclose(description);

  std::string program = "skelmar";
  std::string input = "in.skm";
  std::string output = "out.txt";
  std::vector<char*> argv{program.data(), options.data(), input.data(), output.data()};
  run_skelmar(static_cast<int>(argv.size()), argv.data());
  return 0;
}
