// dtd2skm's command line: -c and -r with their values, --allow and its folder, --xml, --modular, --help,
// --version and one FILE.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "description.h"
#include "check/entity_access.h"
#include "run.h"

namespace {

const char usage_text[] =
    "Usage: dtd2skm [-c CATALOG]... [-r ROOT] [--allow DIR]... [--xml] [--modular] FILE\n"
    "Writes a description file for skelmar from the DTD that FILE names in its DOCTYPE\n"
    "declaration, or that FILE holds, on standard output.\n"
    "  -c CATALOG  read this SGML Open or XML catalog before those of SGML_CATALOG_FILES\n"
    "              and XML_CATALOG_FILES (repeatable)\n"
    "  -r ROOT     start the outline at element ROOT\n"
    "  --allow DIR let the parser read entity files in DIR and below, besides those in\n"
    "              the DTD's own folder and those that a catalog names (repeatable)\n"
    "  --xml       read the DTD as XML (an XML declaration, or an XML catalog that knows\n"
    "              the DTD, says so too)\n"
    "  --modular   keep the DTD's parameter entities, marked sections and comments\n"
    "  --help      show this text\n"
    "  --version   show the version\n";

int usage_error(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", program_name, text.c_str());
  write_usage(stderr);
  return status_usage;
}

// Takes the value of -c or -r, written right after the letter or as the next argument.
bool take_value(int argc, char** argv, int& i, std::string& value) {
  if (argv[i][2] != '\0') {
    value = argv[i] + 2;
    return true;
  }
  if (i + 1 >= argc) return false;
  value = argv[++i];
  return true;
}

// -r names an element: it goes into the made-up prolog of a DTD file, so it may hold only the
// characters of a name.
bool is_name(const std::string& text) {
  for (unsigned char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_' || c == ':' || c >= 0x80))
      return false;
  return true;
}

// The real path of the folder that --allow names, or "" when it names none.
std::string allowed_folder(const std::string& name) {
  struct stat status;
  if (stat(name.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return "";
  return real_path_of(name);
}

}  // namespace

void write_usage(std::FILE* stream) { std::fputs(usage_text, stream); }

int parse_command_line(int argc, char** argv, command_line& line) {
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
    } else if (arg == "--help") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--allow") {
      if (i + 1 >= argc) return usage_error("option --allow needs a folder");
      const std::string folder = allowed_folder(argv[++i]);
      if (folder.empty()) return usage_error(std::string("--allow ") + argv[i] + ": no such folder");
      line.request.allowed.push_back(folder);
    } else if (arg == "--xml") {
      line.request.xml = true;
    } else if (arg == "--modular") {
      line.modular = true;
      line.request.source = true;
    } else if (arg[1] == 'c' || arg[1] == 'r') {
      std::string value;
      if (!take_value(argc, argv, i, value) || value.empty())
        return usage_error(std::string("option -") + arg[1] + " needs a value");
      if (arg[1] == 'c') {
        line.request.catalogs.push_back(value);
      } else if (!is_name(value)) {
        return usage_error("-r " + value + ": not an element name");
      } else {
        line.request.root = value;
      }
    } else {
      return usage_error("unknown option " + arg);
    }
  }
  if (line.help || line.version) return 0;
  if (files.size() != 1) return usage_error(files.empty() ? "no FILE given" : "more than one FILE given");
  line.request.file = files[0];
  return 0;
}
