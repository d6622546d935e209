// Runs every golden case under tests/cases (see tests/cases/README.md for the format): the
// program is started in a fresh directory, and its files, standard output, standard error and
// exit status are compared byte for byte with the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

using run_program_test::read_file;
using run_program_test::split_blanks;
using run_program_test::write_file;

const fs::path cases_dir = CASES_DIR;

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

std::string decode_lines(const std::vector<std::string>& lines);

std::string decode_include(const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(read_file(cases_dir / name));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return decode_lines(lines);
}

// Turns content lines into the bytes they stand for.
std::string decode_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::string line : lines) {
    if (line == "@usage") {
      text += decode_include("usage.txt");
      continue;
    }
    if (line == "@sgmldecl") {
      text += decode_include("sgmldecl.txt");
      continue;
    }
    bool line_end = true;
    if (ends_with(line, "∎")) {
      line.erase(line.size() - std::strlen("∎"));
      line_end = false;
    } else if (ends_with(line, "¶")) {
      line.erase(line.size() - std::strlen("¶"));
    }
    replace_all(line, "→", "\t");
    replace_all(line, "␍", "\r");
    replace_all(line, "␀", std::string(1, '\0'));
    text += line;
    if (line_end) text += '\n';
  }
  return text;
}

// One argument written on a header line.
std::string decode_inline(const std::string& text) {
  std::string bytes = decode_lines({text});
  if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
  return bytes;
}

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

struct golden_case {
  std::string program = "skelmar";
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> dirs;
  std::vector<std::string> env;
  bool has_stdin = false;
  std::string stdin_text;
  std::vector<std::pair<std::string, std::string>> expected_files;
  std::vector<std::string> absent;
  std::vector<std::string> present;
  std::string expected_stdout;
  std::string expected_stderr;
  int expected_status = 0;
};

golden_case parse_case(const fs::path& path) {
  golden_case result;
  std::istringstream in(read_file(path));
  std::string header;
  std::vector<std::string> content;
  auto finish = [&]() {
    if (header.empty()) return;
    std::string kind = header.substr(0, header.find(' '));
    std::string rest = header.size() > kind.size() ? header.substr(kind.size() + 1) : "";
    std::string text = decode_lines(content);
    if (kind == "run")
      result.program = rest;
    else if (kind == "args")
      for (const std::string& word : split_blanks(rest)) result.args.push_back(word);
    else if (kind == "arg")
      result.args.push_back(decode_inline(rest));
    else if (kind == "file")
      result.files.emplace_back(rest, text);
    else if (kind == "dir")
      result.dirs.push_back(rest);
    else if (kind == "env")
      result.env.push_back(rest);
    else if (kind == "stdin") {
      result.has_stdin = true;
      result.stdin_text = text;
    } else if (kind == "expect")
      result.expected_files.emplace_back(rest, text);
    else if (kind == "absent")
      result.absent.push_back(rest);
    else if (kind == "exists")
      result.present.push_back(rest);
    else if (kind == "stdout")
      result.expected_stdout = text;
    else if (kind == "stderr")
      result.expected_stderr = text;
    else if (kind == "status")
      result.expected_status = std::atoi(rest.c_str());
    else
      ADD_FAILURE() << path << ": unknown section '" << kind << "'";
  };
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("=== ", 0) == 0) {
      finish();
      header = line.substr(4);
      content.clear();
      continue;
    }
    content.push_back(line);
  }
  finish();
  return result;
}

std::string program_path(const std::string& program) {
  if (program == "skelmar") return SKELMAR_PATH;
  if (program == "dtdmerge") return DTDMERGE_PATH;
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
  request.env.insert(request.env.end(), c.env.begin(), c.env.end());
  request.patience = std::chrono::seconds(60);
  return run_program_test::run_program(folder, request);
}

std::vector<std::string> find_cases() {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(cases_dir))
    if (entry.is_regular_file() && entry.path().extension() == ".case")
      names.push_back(fs::relative(entry.path(), cases_dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

class golden : public testing::TestWithParam<std::string> {};

TEST_P(golden, matches) {
  const fs::path case_path = cases_dir / GetParam();
  golden_case c = parse_case(case_path);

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

std::string case_test_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - std::strlen(".case"));
  for (char& c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(cases, golden, testing::ValuesIn(find_cases()), case_test_name);

}  // namespace
