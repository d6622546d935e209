// write_case_files CASE DIR: makes the files and folders of a golden case in DIR, as the golden
// runner makes them before its run, for the tests that take a case's input further (the round
// trip of dtd2skm's documents through skelmar and the parser).
#include <filesystem>
#include <iostream>

#include "case_file.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_case_files CASE DIR\n";
    return 2;
  }
  const fs::path dir = argv[2];
  if (!fs::is_regular_file(argv[1]) || !fs::is_directory(dir)) {
    std::cerr << "write_case_files: " << argv[1] << " is no file or " << dir << " no folder\n";
    return 1;
  }
  const case_file::golden_case c = case_file::parse_case(argv[1], CASES_DIR);
  for (const std::string& name : c.dirs) fs::create_directories(dir / name);
  for (const auto& [name, text] : c.files) {
    run_program_test::write_file(dir / name, text);
    if (run_program_test::read_file(dir / name) != text) {
      std::cerr << "write_case_files: cannot write " << dir / name << "\n";
      return 1;
    }
  }
  return 0;
}
