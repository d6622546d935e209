// Runs a small description through every output type once for each allocation the run makes,
// failing that allocation: each run must end with status 1 and a "no memory" message, never a
// crash or a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "run_program.h"

namespace {

using run_program_test::run_result;
using run_program_test::scratch_folder;
using run_program_test::split_blanks;
using run_program_test::write_file;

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

bool has_no_memory_message(const std::string& out) {
  return out.find("cannot alloc memory") != std::string::npos ||
         out.find("Could not malloc()") != std::string::npos;
}

// One run in folder.work with the n-th allocation failing; a run that has not ended after 20
// seconds is killed. The runs are not put under GOLDEN_WRAPPER: a tool that replaces the
// allocator would take the failures away.
run_result run_failing_at(const scratch_folder& folder, const std::string& options, long n) {
  run_program_test::run_request request;
  request.program = ALLOC_FAIL_SKELMAR;
  request.name = ALLOC_FAIL_SKELMAR;
  request.args = split_blanks(options);
  request.args.insert(request.args.end(), {"book.skm", "out.txt"});
  request.env = {"SKELMAR_FAIL_AT=" + std::to_string(n)};
  request.wrapped = false;
  request.patience = std::chrono::seconds(20);
  return run_program_test::run_program(folder, request);
}

class alloc_failure : public testing::TestWithParam<const char*> {};

TEST_P(alloc_failure, every_failed_allocation_ends_the_run_with_status_1) {
  scratch_folder folder;
  write_file(folder.work / "book.skm", description);

  constexpr long most_allocations = 5000;
  long n = 1;
  for (; n < most_allocations; ++n) {
    const run_result result = run_failing_at(folder, GetParam(), n);
    const std::string& out = result.out;
    ASSERT_FALSE(result.timed_out) << "allocation " << n << ": the run did not end";
    if (result.status == 0 && out.find("End of run.") != std::string::npos) break;  // n is past the last
    ASSERT_EQ(result.status, 1) << "allocation " << n << "\n" << out;
    ASSERT_TRUE(has_no_memory_message(out)) << "allocation " << n << "\n" << out;
  }
  EXPECT_GT(n, 10) << "the run made hardly any allocation";
  EXPECT_LT(n, most_allocations) << "the run never completed";
}

INSTANTIATE_TEST_SUITE_P(output_types, alloc_failure,
                         testing::Values("-V -G -N -P -C", "-X", "-A", "-K", "-Y -M", "-W", "-Z", "--xml -V",
                                         "--xml -X"));

}  // namespace
