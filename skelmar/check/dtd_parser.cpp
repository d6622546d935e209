// Finds and opens the parser module, and runs it on a DTD text. The module lies at a fixed place
// relative to the running program (the program's own path, never the search path, the current
// directory or the environment), in the build tree and once installed alike.
#include "check/dtd_parser.h"

#include <dlfcn.h>
#include <limits.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "check/check.h"

#ifndef SKELMAR_PARSER_MODULE
#define SKELMAR_PARSER_MODULE "../lib/skelmar/skelmar-opensp.so"
#endif

namespace {

// The directory of the running program, with its final "/"; empty when it cannot be told.
std::string program_directory() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  std::string directory(path, static_cast<std::size_t>(length));
  const std::size_t slash = directory.rfind('/');
  return slash == std::string::npos ? "" : directory.substr(0, slash + 1);
}

struct collected {
  std::vector<parser_message>* messages;
  bool out_of_memory;
};

void collect_message(const parser_message* message, void* context) {
  collected* into = static_cast<collected*>(context);
  try {
    into->messages->push_back(*message);
  } catch (const std::bad_alloc&) {
    into->out_of_memory = true;
  }
}

// The module stays loaded for the rest of the process once opened.
parse_dtd_entry open_module(std::string& problem) {
  static parse_dtd_entry entry = nullptr;
  if (!entry)
    entry = reinterpret_cast<parse_dtd_entry>(
        find_module_entry(SKELMAR_PARSER_MODULE, parse_dtd_entry_name, "SGML parser", problem));
  return entry;
}

}  // namespace

void* find_module_entry(const char* relative_path, const char* entry_name, const char* what,
                        std::string& problem) {
  const std::string path = program_directory() + relative_path;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    problem = std::string("cannot load the ") + what + " module " + path + (why ? std::string(": ") + why : "");
    return nullptr;
  }
  void* entry = dlsym(module, entry_name);
  if (!entry) problem = std::string("the ") + what + " module " + path + " has no entry point";
  return entry;
}

bool parse_dtd_text(const std::string& text, std::vector<parser_message>& messages,
                    std::string& problem) {
  parse_dtd_entry entry = open_module(problem);
  if (!entry) return false;
  collected into{&messages, false};
  if (entry(parser_interface_version, text.data(), text.size(), collect_message, &into) != 0) {
    problem = "the SGML parser could not be started";
    return false;
  }
  if (into.out_of_memory) throw std::bad_alloc();
  return true;
}
