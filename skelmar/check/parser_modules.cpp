// The parser modules behind the check, the SGML parser's and the XML parser's: each is found and
// opened once, on its first use, and run on a text held in memory. A module lies at a fixed
// place relative to the running program (the program's own path, never the search path, the
// current directory or the environment), in the build tree and once installed alike.
#include <dlfcn.h>
#include <limits.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "check/check.h"
#include "check/dtd_parser.h"
#include "check/xml_dtd_parser.h"

#ifndef SKELMAR_PARSER_MODULE
#define SKELMAR_PARSER_MODULE "../lib/skelmar/skelmar-opensp.so"
#endif

#ifndef SKELMAR_XML_PARSER_MODULE
#define SKELMAR_XML_PARSER_MODULE "../lib/skelmar/skelmar-libxml2.so"
#endif

namespace {

struct parser_module {
  const char* relative_path;  // from the program's own directory
  const char* entry_name;
  const char* what;  // the parser's name in a problem
  int version;       // of the interface the entry point must speak
  void* entry;       // null until the module is opened; it stays loaded for the rest of the process
};

parser_module sgml_module{SKELMAR_PARSER_MODULE, parse_dtd_entry_name, "SGML parser", parser_interface_version,
                          nullptr};
parser_module xml_module{SKELMAR_XML_PARSER_MODULE, parse_xml_dtd_entry_name, "XML parser",
                         xml_parser_interface_version, nullptr};

// The directory of the running program, with its final "/"; empty when it cannot be told.
std::string program_directory() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  std::string directory(path, static_cast<std::size_t>(length));
  const std::size_t slash = directory.rfind('/');
  return slash == std::string::npos ? "" : directory.substr(0, slash + 1);
}

// The module's entry point; null, with problem set, when the module cannot be opened or has none.
void* open_module(parser_module& module, std::string& problem) {
  if (module.entry) return module.entry;
  const std::string path = program_directory() + module.relative_path;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    problem = std::string("cannot load the ") + module.what + " module " + path + (why ? std::string(": ") + why : "");
    return nullptr;
  }
  module.entry = dlsym(handle, module.entry_name);
  if (!module.entry) problem = std::string("the ") + module.what + " module " + path + " has no entry point";
  return module.entry;
}

xml_message kept_message(const xml_parser_message& told) {
  return xml_message{told.line, told.column, told.severity == xml_severity_error, told.element ? told.element : "",
                     told.text ? told.text : ""};
}

sgml_message kept_message(const parser_message& told) {
  sgml_message kept;
  static_cast<parser_message&>(kept) = told;
  kept.text = nullptr;  // the module's words live only during its call
  if (told.text) kept.words = told.text;
  return kept;
}

// Where a module's messages go while it runs: kept in our own terms, and a failed allocation
// remembered, since it cannot be thrown through the module.
template <typename kept_type>
struct collected {
  std::vector<kept_type>* messages;
  bool out_of_memory;
};

template <typename kept_type, typename told_type>
void collect_message(const told_type* message, void* context) {
  auto* into = static_cast<collected<kept_type>*>(context);
  try {
    into->messages->push_back(kept_message(*message));
  } catch (const std::bad_alloc&) {
    into->out_of_memory = true;
  }
}

// Runs the module on text; false, with problem set, when the module cannot be had or started.
template <typename entry_type, typename kept_type, typename told_type>
bool run_module(parser_module& module, const std::string& text, std::vector<kept_type>& messages,
                std::string& problem) {
  auto entry = reinterpret_cast<entry_type>(open_module(module, problem));
  if (!entry) return false;
  collected<kept_type> into{&messages, false};
  if (entry(module.version, text.data(), text.size(), collect_message<kept_type, told_type>, &into) != 0) {
    problem = std::string("the ") + module.what + " could not be started";
    return false;
  }
  if (into.out_of_memory) throw std::bad_alloc();
  return true;
}

}  // namespace

bool parse_dtd_text(const std::string& text, std::vector<sgml_message>& messages, std::string& problem) {
  return run_module<parse_dtd_entry, sgml_message, parser_message>(sgml_module, text, messages, problem);
}

bool parse_xml_dtd_text(const std::string& text, std::vector<xml_message>& messages, std::string& problem) {
  return run_module<parse_xml_dtd_entry, xml_message, xml_parser_message>(xml_module, text, messages, problem);
}
