// Runs every golden case under tests/cases (see tests/cases/README.md for the format): the
// program is started in a fresh directory, and its files, standard output, standard error and
// exit status are compared byte for byte with the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "case_file.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

using case_file::golden_case;
using run_program_test::read_file;
using run_program_test::write_file;

const fs::path cases_dir = CASES_DIR;

// Shows bytes in the marks of the case format, so that a difference can be read.
std::string show(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    if (c == '\t')
      text += "→";
    else if (c == '\r')
      text += "␍";
    else if (c == '\0')
      text += "␀";
    else if (c == '\n')
      text += "¶\n";
    else
      text += c;
  }
  return text;
}

#ifdef DTD2SKM_PATH
const char* const dtd2skm_path = DTD2SKM_PATH;
#else
const char* const dtd2skm_path = nullptr;  // not built here (the fuzzing build leaves it out)
#endif

std::string program_path(const std::string& program) {
  if (program == "skelmar") return SKELMAR_PATH;
  if (program == "dtdmerge") return DTDMERGE_PATH;
  if (program == "dtd2skm" && dtd2skm_path != nullptr) return dtd2skm_path;
  return program;
}

run_program_test::run_result run_case(const golden_case& c, const run_program_test::scratch_folder& folder) {
  run_program_test::run_request request;
  request.program = program_path(c.program);
  request.name = c.program;
  request.args = c.args;
  if (c.has_stdin) {
    request.stdin_path = (folder.scratch / "stdin").string();
    write_file(request.stdin_path, c.stdin_text);
  }
  request.env.push_back("LC_ALL=C.UTF-8");
  // dtd2skm reads the catalogs of SGML_CATALOG_FILES after those of -c: a case sees only its own.
  if (c.program == "dtd2skm") request.unset_env.push_back("SGML_CATALOG_FILES");
  request.env.insert(request.env.end(), c.env.begin(), c.env.end());
  request.patience = std::chrono::seconds(60);
  return run_program_test::run_program(folder, request);
}

std::vector<std::string> find_cases() {
  std::vector<std::string> names;
  // Subfolders are searched too, and each name is kept relative to cases_dir, so that the test can
  // join it to that folder again.
  for (const auto& entry : fs::recursive_directory_iterator(cases_dir))
    if (entry.is_regular_file() && entry.path().extension() == ".case")
      names.push_back(fs::relative(entry.path(), cases_dir).string());
  // A directory is walked in no fixed order, so sorting keeps the order of the tests the same from
  // run to run.
  std::sort(names.begin(), names.end());
  return names;
}

class golden : public testing::TestWithParam<std::string> {};

TEST_P(golden, matches) {
  const fs::path case_path = cases_dir / GetParam();
  golden_case c = case_file::parse_case(case_path, cases_dir);
  if (c.program == "dtd2skm" && dtd2skm_path == nullptr) GTEST_SKIP() << "dtd2skm is not built";
  for (const std::string& kind : c.unknown_sections)
    ADD_FAILURE() << case_path << ": unknown section '" << kind << "'";

  run_program_test::scratch_folder folder;
  const fs::path& work = folder.work;
  for (const auto& [name, text] : c.files) write_file(work / name, text);
  for (const std::string& name : c.dirs) fs::create_directories(work / name);

  run_program_test::run_result result = run_case(c, folder);
  EXPECT_FALSE(result.timed_out) << "the run did not end";
  EXPECT_EQ(result.status, c.expected_status) << "exit status";
  EXPECT_EQ(show(result.out), show(c.expected_stdout)) << "standard output";
  EXPECT_EQ(show(result.err), show(c.expected_stderr)) << "standard error";
  for (const auto& [name, text] : c.expected_files) {
    EXPECT_TRUE(fs::exists(work / name)) << name << " was not written";
    EXPECT_EQ(show(read_file(work / name)), show(text)) << "file " << name;
  }
  for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(work / name)) << name << " exists";
  for (const std::string& name : c.present) EXPECT_TRUE(fs::exists(work / name)) << name << " missing";
}

// GoogleTest takes only letters, digits and underscores here, so a/b-c.case becomes a_b_c. The
// names must also be unique: two paths that differ only in punctuation would clash.
std::string case_test_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - std::strlen(".case"));
  for (char& c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
  return name;
}

// find_cases runs when the test program starts, so a new case file becomes a test without
// compiling this again.
INSTANTIATE_TEST_SUITE_P(cases, golden, testing::ValuesIn(find_cases()), case_test_name);

}  // namespace
