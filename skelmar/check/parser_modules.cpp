// The parser modules behind the check, the SGML parser's and the XML parser's: each is found and
// opened once, on its first use, and run on a text held in memory, in a child process within the
// parse limits (check/parse_child.h), which sends each message back through a pipe. A module lies
// at a fixed place relative to the running program (the program's own path, never the search
// path, the current directory or the environment), in the build tree and once installed alike;
// when the program's path cannot be had, there is no module.
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "check/check.h"
#include "check/dtd_parser.h"
#include "check/entity_access.h"
#include "check/parse_child.h"
#include "check/xml_dtd_parser.h"
#include "skelmar.h"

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

// The directory of the running program, with its final "/"; empty when it cannot be told: no
// /proc (a chroot), or a path that does not fit. A module is never looked for by a relative
// path, which would find whatever the current folder holds.
std::string program_directory() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", &path[0], path.size());
    if (length <= 0) return "";
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      break;
    }
    if (path.size() >= (std::size_t{1} << 20)) return "";
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.rfind('/');
  if (path.empty() || path[0] != '/' || slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// The module's entry point; null, with problem set, when the module cannot be opened or has none.
void* open_module(parser_module& module, std::string& problem) {
  if (module.entry) return module.entry;
  const std::string directory = program_directory();
  if (directory.empty()) {
    problem = std::string("cannot find the ") + module.what + ": the program's own folder cannot be told";
    return nullptr;
  }
  const std::string path = directory + module.relative_path;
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

// ---- messages through the pipe: numbers and texts, each text with its length before it ----------

void put_number(std::string& out, unsigned long value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }

void put_text(std::string& out, const char* text) {
  const std::size_t size = text ? std::strlen(text) : 0;
  put_number(out, size);
  if (size) out.append(text, size);
}

struct reader {
  const std::string& in;
  std::size_t at = 0;
  bool ok = true;

  unsigned long number() {
    unsigned long value = 0;
    if (at + sizeof value > in.size()) {
      ok = false;
      return 0;
    }
    std::memcpy(&value, in.data() + at, sizeof value);
    at += sizeof value;
    return value;
  }
  std::string text() {
    const unsigned long size = number();
    if (!ok || size > in.size() - at) {
      ok = false;
      return "";
    }
    std::string out = in.substr(at, size);
    at += size;
    return out;
  }
};

void put_message(std::string& out, const parser_message& told) {
  put_number(out, told.line);
  put_number(out, told.column);
  put_number(out, static_cast<unsigned char>(told.severity));
  put_number(out, told.number);
  put_number(out, static_cast<unsigned long>(told.kind));
  put_number(out, told.entity_line);
  put_number(out, told.entity_column);
  put_text(out, told.text);
  put_text(out, told.entity_file);
}

void put_message(std::string& out, const xml_parser_message& told) {
  put_number(out, told.line);
  put_number(out, told.column);
  put_number(out, told.severity == xml_severity_error);
  put_text(out, told.element);
  put_text(out, told.text);
}

bool take_message(reader& in, sgml_message& kept) {
  kept.line = in.number();
  kept.column = in.number();
  kept.severity = static_cast<char>(in.number());
  kept.number = static_cast<unsigned>(in.number());
  kept.kind = static_cast<parser_kind>(in.number());
  kept.entity_line = in.number();
  kept.entity_column = in.number();
  kept.text = nullptr;  // the module's words live only during its call
  kept.entity_file = nullptr;
  kept.words = in.text();
  kept.file = in.text();
  return in.ok;
}

bool take_message(reader& in, xml_message& kept) {
  kept.line = in.number();
  kept.column = in.number();
  kept.error = in.number() != 0;
  kept.element = in.text();
  kept.text = in.text();
  return in.ok;
}

// ---- the run in the child -----------------------------------------------------------------------

// Where the child's messages go: written to the pipe as they come; a pipe that is gone stops it.
struct child_sink {
  int fd;
  bool broken;
};

template <typename told_type>
void send_message(const told_type* message, void* context) {
  auto* sink = static_cast<child_sink*>(context);
  if (sink->broken) return;
  std::string record;
  put_message(record, *message);
  if (!write_whole(sink->fd, record.data(), record.size())) sink->broken = true;
}

// What the SGML parser may read: the description's folder tree and those of --allow.
struct sgml_access {
  std::string folder;
  std::vector<const char*> allowed;
  parser_access access;

  sgml_access() {
    folder = real_folder_of(file_in);
    for (const std::string& each : allowed_folders) allowed.push_back(each.c_str());
    allowed.push_back(nullptr);
    access = parser_access{folder.c_str(), allowed.data()};
  }
};

struct sgml_job {
  parse_dtd_entry entry;
  const std::string* text;
  const parser_access* access;
};

int run_sgml(int fd, void* context) {
  const sgml_job& job = *static_cast<const sgml_job*>(context);
  child_sink sink{fd, false};
  const int status =
      job.entry(parser_interface_version, job.text->data(), job.text->size(), job.access, send_message<parser_message>, &sink);
  return status == 0 && !sink.broken ? 0 : 1;
}

struct xml_job {
  parse_xml_dtd_entry entry;
  const std::string* text;
};

int run_xml(int fd, void* context) {
  const xml_job& job = *static_cast<const xml_job*>(context);
  child_sink sink{fd, false};
  const int status = job.entry(xml_parser_interface_version, job.text->data(), job.text->size(),
                               send_message<xml_parser_message>, &sink);
  return status == 0 && !sink.broken ? 0 : 1;
}

// The child's run and what it sent, taken back as messages; false, with problem set, when the
// child could not be started or did not end well.
template <typename kept_type>
bool run_child(const parser_module& module, int (*work)(int, void*), void* job, std::vector<kept_type>& messages,
               std::string& problem) {
  std::string sent;
  int status = 0;
  switch (run_parse_child(work, job, sent, status)) {
    case child_end::not_started:
      problem = std::string("the ") + module.what + " could not be started: " + std::strerror(errno);
      return false;
    case child_end::limit_reached:
    case child_end::output_closed:  // the child writes to nothing but its pipe: ended from outside
      problem = too_large_text(storage_limits_text());
      return false;
    case child_end::finished:
      break;
  }
  if (status != 0) {
    problem = std::string("the ") + module.what + " could not be started";
    return false;
  }
  reader in{sent};
  while (in.at < sent.size()) {
    kept_type kept{};
    if (!take_message(in, kept)) {
      problem = std::string("the ") + module.what + " sent a message that cannot be read";
      return false;
    }
    messages.push_back(std::move(kept));
  }
  return true;
}

}  // namespace

bool parse_dtd_text(const std::string& text, std::vector<sgml_message>& messages, std::string& problem) {
  auto entry = reinterpret_cast<parse_dtd_entry>(open_module(sgml_module, problem));
  if (!entry) return false;
  const sgml_access access;
  sgml_job job{entry, &text, &access.access};
  return run_child(sgml_module, run_sgml, &job, messages, problem);
}

bool parse_xml_dtd_text(const std::string& text, std::vector<xml_message>& messages, std::string& problem) {
  auto entry = reinterpret_cast<parse_xml_dtd_entry>(open_module(xml_module, problem));
  if (!entry) return false;
  xml_job job{entry, &text};
  return run_child(xml_module, run_xml, &job, messages, problem);
}
