// The golden case format of tests/cases/README.md: a case file read into its sections, with the
// marks for invisible bytes turned into the bytes they stand for. Shared by golden_runner, which
// runs the cases, and write_fuzz_corpus, which makes fuzz seeds of their inputs.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

namespace case_file {

namespace fs = std::filesystem;
using run_program_test::read_file;
using run_program_test::split_blanks;

inline bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

inline void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

inline std::string decode_lines(const std::vector<std::string>& lines, const fs::path& cases_dir);

// A text kept once for many cases, in a file of the cases folder.
inline std::string decode_include(const std::string& name, const fs::path& cases_dir) {
  std::vector<std::string> lines;
  std::istringstream in(read_file(cases_dir / name));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return decode_lines(lines, cases_dir);
}

// Turns content lines into the bytes they stand for.
inline std::string decode_lines(const std::vector<std::string>& lines, const fs::path& cases_dir) {
  std::string text;
  for (std::string line : lines) {
    if (line == "@usage") {
      text += decode_include("usage.txt", cases_dir);
      continue;
    }
    if (line == "@sgmldecl") {
      text += decode_include("sgmldecl.txt", cases_dir);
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
inline std::string decode_inline(const std::string& text, const fs::path& cases_dir) {
  std::string bytes = decode_lines({text}, cases_dir);
  if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
  return bytes;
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
  std::vector<std::string> unknown_sections;  // headers the format does not know
};

// Reads the case at path; cases_dir holds the texts that "@usage" and "@sgmldecl" stand for.
inline golden_case parse_case(const fs::path& path, const fs::path& cases_dir) {
  golden_case result;
  std::istringstream in(read_file(path));
  std::string header;
  std::vector<std::string> content;
  auto finish = [&]() {
    if (header.empty()) return;
    std::string kind = header.substr(0, header.find(' '));
    std::string rest = header.size() > kind.size() ? header.substr(kind.size() + 1) : "";
    std::string text = decode_lines(content, cases_dir);
    if (kind == "run")
      result.program = rest;
    else if (kind == "args")
      for (const std::string& word : split_blanks(rest)) result.args.push_back(word);
    else if (kind == "arg")
      result.args.push_back(decode_inline(rest, cases_dir));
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
      result.unknown_sections.push_back(kind);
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

}  // namespace case_file
