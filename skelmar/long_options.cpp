// The long options: one row each, with its name, one line of help and what it does. The help
// screen and the command line read the same rows, so that they cannot disagree. And what --xml
// allows together with the option letters, decided once the whole command line is read.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "diagnostics.h"
#include "functions.h"
#include "generators/html_reference.h"
#include "project_version.h"
#include "skelmar.h"

std::int16_t check_description = 0;
std::int16_t print_tree = 0;
std::int16_t xml_output = 0;
std::vector<std::string> allowed_folders;

namespace {

void set_check() { check_description = 1; }

void set_tree() { print_tree = 1; }

void set_xml() { xml_output = 1; }

// --allow DIR: the folder's real path, which the parser's access rule compares with.
void add_allowed_folder(const char* folder) {
  if (!folder) fatal(stdout, 1, "parse_cmd_line_options: --allow needs a folder!\n");
  char* real = realpath(folder, nullptr);
  const std::string path = real ? real : "";
  std::free(real);
  struct stat status;
  if (path.empty() || stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    fatal(stdout, 1, std::string("parse_cmd_line_options: --allow ") + folder + " names no folder!\n");
  allowed_folders.push_back(path);
}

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
  void (*take)(const char* value);  // instead of run, for an option with a value
};

constexpr long_option long_options[] = {
    {"--check", "report every mistake of the description at its line; write no file", set_check, nullptr},
    {"--tree", "print the element outline as a tree; write no file", set_tree, nullptr},
    {"--xml", "write the DTD (with -X the entity declarations) in XML syntax", set_xml, nullptr},
    {"--html", "write a reference of the document type as one HTML page (.html)", choose_html_output, nullptr},
    {"--allow", "DIR: --check may read entity files in DIR and below (repeatable)", nullptr, add_allowed_folder},
    {"--help", "print this screen and end", show_help, nullptr},
    {"--version", "print the program's name and version and end", show_version, nullptr},
};

// The help column starts after the longest name and two blanks.
constexpr std::size_t help_column = 11;

void warn_option(const std::string& text) { put_text(stderr, "skelmar: warning: " + text + "\n"); }

}  // namespace

int process_long_option(const std::string& argument, const char* next) {
  for (const long_option& option : long_options) {
    if (argument != option.name) continue;
    if (option.take) {
      option.take(next);
      return 2;
    }
    option.run();
    return 1;
  }
  return 0;
}

void write_long_options() {
  put_text(stdout, "long options are:\n");
  for (const long_option& option : long_options) {
    const std::size_t blanks = help_column > option.name.size() ? help_column - option.name.size() : 1;
    put_text(stdout, std::string(option.name) + std::string(blanks, ' ') + option.help + "\n");
  }
}

void settle_xml_options(char output_letter, bool has_xml_form) {
  if (!xml_output) return;
  if (!has_xml_form) {
    warn_option(std::string("-") + output_letter + " writes no DTD: --xml is ignored");
    xml_output = 0;
    return;
  }
  if (SGML_declaration)
    fatal(stdout, 1, "parse_cmd_line_options: -C has no meaning with --xml: XML has no SGML declaration\n");
  if (short_ref)
    fatal(stdout, 1, "parse_cmd_line_options: -P has no meaning with --xml: XML has no short references\n");
  if (entity_file) {
    warn_option("with --xml the models of \"%\" elements are declared in the DTD itself: -G writes no entity.ent");
    entity_file = 0;
  }
  if (entity_elements) {
    warn_option("with --xml \"%\" elements are parameter entities only: -N is ignored");
    entity_elements = 0;
  }
  if (minimize) warn_option("XML has no tag minimization: -M is ignored");
}

void reset_long_options() {
  check_description = print_tree = xml_output = 0;
  allowed_folders.clear();
}
