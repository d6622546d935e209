// dtd2skm: reads a DTD with the SGML parser and writes a description file for skelmar from it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "description.h"
#include "dtd_reader.h"
#include "project_version.h"

const char* program_name = "dtd2skm";

namespace {

constexpr int status_parse_error = 1;
constexpr int status_usage = 2;

const char usage_text[] =
    "Usage: dtd2skm [-c CATALOG]... [-r ROOT] [--xml] FILE\n"
    "Writes a description file for skelmar from the DTD that FILE names in its DOCTYPE\n"
    "declaration, or that FILE holds, on standard output.\n"
    "  -c CATALOG  read this SGML Open or XML catalog before those of SGML_CATALOG_FILES\n"
    "              and XML_CATALOG_FILES (repeatable)\n"
    "  -r ROOT     start the outline at element ROOT\n"
    "  --xml       read the DTD as XML (an XML declaration, or an XML catalog that knows\n"
    "              the DTD, says so too)\n"
    "  --help      show this text\n"
    "  --version   show the version\n";

struct command_line {
  reader_request request;
  bool help = false;
  bool version = false;
};

int usage_error(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", program_name, text.c_str());
  std::fputs(usage_text, stderr);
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
    } else if (arg == "--xml") {
      line.request.xml = true;
    } else if (arg[1] == 'c' || arg[1] == 'r') {
      std::string value;
      if (!take_value(argc, argv, i, value) || value.empty())
        return usage_error(std::string("option -") + arg[1] + " needs a value");
      if (arg[1] == 'c') line.request.catalogs.push_back(value);
      else line.request.root = value;
    } else {
      return usage_error("unknown option " + arg);
    }
  }
  if (line.help || line.version) return 0;
  if (files.size() != 1) return usage_error(files.empty() ? "no FILE given" : "more than one FILE given");
  line.request.file = files[0];
  return 0;
}

std::string fold_name(const std::string& name, bool fold) {
  std::string out = name;
  if (fold)
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The document element of the outline: -r, else the document type name, else the first element.
bool choose_root(const dtd_model& model, const std::string& requested, std::string& root) {
  if (!requested.empty()) {
    root = fold_name(requested, model.fold_general_names);
    auto found = model.elements.find(root);
    return found != model.elements.end() && found->second.declared;
  }
  auto found = model.elements.find(model.doctype_name);
  if (found != model.elements.end() && found->second.declared) {
    root = model.doctype_name;
    return true;
  }
  if (model.element_order.empty()) return false;
  root = model.element_order.front();
  return true;
}

int write_output(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write the description: %s\n", program_name, std::strerror(errno));
    return status_parse_error;
  }
  return 0;
}

}  // namespace

namespace {

int run_dtd2skm(int argc, char** argv) {
  command_line line;
  line.request.program_name = program_name;
  if (int status = parse_command_line(argc, argv, line)) return status;
  if (line.help) {
    std::fputs(usage_text, stdout);
    return 0;
  }
  if (line.version) {
    std::printf("dtd2skm %s\n", project_version);
    return 0;
  }
  dtd_model& model = *new dtd_model;  // lives until the process ends
  if (read_dtd(line.request, model) != 0) return status_parse_error;
  std::string root;
  if (!choose_root(model, line.request.root, root)) {
    std::fprintf(stderr, "%s: %s\n", program_name,
                 line.request.root.empty() ? "the DTD declares no element"
                                           : ("-r " + line.request.root + ": the DTD declares no such element").c_str());
    return status_parse_error;
  }
  std::string out;
  write_header(model, line.request.file, root, out);
  write_outline(model, root, out);
  write_attribute_section(model, out);
  note_doctype_entity(model, root);
  write_entity_section(model, out);
  write_minimization_section(model, out);
  write_declaration_section(model, out);
  return write_output(out);
}

}  // namespace

int main(int argc, char** argv) {
  // Standard error stays unbuffered on a terminal; into a file or a pipe, the notes of a large
  // DTD go out in large writes instead of one write each.
  static char error_space[1 << 16];
  if (!isatty(fileno(stderr))) std::setvbuf(stderr, error_space, _IOFBF, sizeof error_space);
  int status = run_dtd2skm(argc, argv);
  // The model and the parser's records live until the process ends, like the description.
  std::fflush(nullptr);
  std::_Exit(status);
}
