// The long options: one row each, with its name, one line of help and what it does. The help
// screen and the command line read the same rows, so that they cannot disagree.
#include <cstdio>
#include <string>
#include <string_view>

#include "project_version.h"
#include "skelmar.h"

std::int16_t check_description = 0;
std::int16_t print_tree = 0;

namespace {

void set_check() { check_description = 1; }

void set_tree() { print_tree = 1; }

// The help screen on standard output; the run ends there, successfully.
void show_help() {
  write_usage(false);
  fatal(stdout, 0, "");
}

void show_version() { fatal(stdout, 0, std::string("skelmar ") + project_version + "\n"); }

struct long_option {
  std::string_view name;
  const char* help;
  void (*run)();
};

constexpr long_option long_options[] = {
    {"--check", "report every mistake of the description at its line; write no file", set_check},
    {"--tree", "print the element outline as a tree; write no file", set_tree},
    {"--help", "print this screen and end", show_help},
    {"--version", "print the program's name and version and end", show_version},
};

// The help column starts after the longest name and two blanks.
constexpr std::size_t help_column = 11;

}  // namespace

bool process_long_option(const std::string& argument) {
  for (const long_option& option : long_options) {
    if (argument != option.name) continue;
    option.run();
    return true;
  }
  return false;
}

void write_long_options() {
  put_text(stdout, "long options are:\n");
  for (const long_option& option : long_options) {
    const std::size_t blanks = help_column > option.name.size() ? help_column - option.name.size() : 1;
    put_text(stdout, std::string(option.name) + std::string(blanks, ' ') + option.help + "\n");
  }
}

void reset_long_options() { check_description = print_tree = 0; }
