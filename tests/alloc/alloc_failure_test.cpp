// Runs a small description through every output type once for each allocation the run makes,
// failing that allocation: each run must end with status 1 and a "no memory" message, never a
// crash or a hang.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* description =
    "book +(fn)\n"
    "  (front,\n"
    "    title\n"
    "  body)\n"
    "    %chap+\n"
    "      #PCDATA\n"
    "  back\n"
    "    EMPTY\n"
    "  front\n"
    "<ATTRIBUTES>\n"
    "book id lang\n"
    "front\n"
    "  type (a|b) a\n"
    "<ENTITIES>\n"
    "co \"(c)\"\n"
    "%ents \"long text\n"
    "  over two lines\"\n"
    "co \"dup\"\n";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool has_no_memory_message(const std::string& out) {
  return out.find("cannot alloc memory") != std::string::npos ||
         out.find("Could not malloc()") != std::string::npos;
}

int run_failing_at(const fs::path& dir, const std::string& options, long n, std::string& out) {
  std::string command = "cd '" + dir.string() + "' && SKELMAR_FAIL_AT=" + std::to_string(n) +
                        " timeout 20 '" ALLOC_FAIL_SKELMAR "' " + options +
                        " book.skm out.txt </dev/null >stdout.txt 2>stderr.txt";
  int status = std::system(command.c_str());
  out = read_file(dir / "stdout.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

class alloc_failure : public testing::TestWithParam<const char*> {};

TEST_P(alloc_failure, every_failed_allocation_ends_the_run_with_status_1) {
  char pattern[] = "/tmp/allocfail.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  std::ofstream(dir / "book.skm") << description;

  constexpr long most_allocations = 5000;
  long n = 1;
  for (; n < most_allocations; ++n) {
    std::string out;
    int status = run_failing_at(dir, GetParam(), n, out);
    if (status == 0 && out.find("End of run.") != std::string::npos) break;  // n is past the last
    ASSERT_EQ(status, 1) << "allocation " << n << "\n" << out;
    ASSERT_TRUE(has_no_memory_message(out)) << "allocation " << n << "\n" << out;
  }
  EXPECT_GT(n, 10) << "the run made hardly any allocation";
  EXPECT_LT(n, most_allocations) << "the run never completed";
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(output_types, alloc_failure,
                         testing::Values("-V -G -N -P -C", "-X", "-A", "-K", "-Y -M", "-W", "-Z"));

}  // namespace
