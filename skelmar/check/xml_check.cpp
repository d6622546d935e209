// --check --xml: the XML DTD that the same options would write is built in memory with its
// source map and read by the XML parser (libxml2, in a module of its own); each message about
// the DTD becomes a finding at the description line, and column, that produced the text at fault.
// The writer's own warnings reach the check through warn_at.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "check/check.h"
#include "check/xml_dtd_parser.h"
#include "diagnostics.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "skelmar.h"

#ifndef SKELMAR_XML_PARSER_MODULE
#define SKELMAR_XML_PARSER_MODULE "../lib/skelmar/skelmar-libxml2.so"
#endif

namespace {

struct collected {
  std::vector<xml_message>* messages;
  bool out_of_memory;
};

void collect_message(const xml_parser_message* message, void* context) {
  collected* into = static_cast<collected*>(context);
  try {
    into->messages->push_back(xml_message{message->line, message->column, message->severity == xml_severity_error,
                                          message->element ? message->element : "",
                                          message->text ? message->text : ""});
  } catch (const std::bad_alloc&) {
    into->out_of_memory = true;
  }
}

parse_xml_dtd_entry open_module(std::string& problem) {
  static parse_xml_dtd_entry entry = nullptr;
  if (!entry)
    entry = reinterpret_cast<parse_xml_dtd_entry>(
        find_module_entry(SKELMAR_XML_PARSER_MODULE, parse_xml_dtd_entry_name, "XML parser", problem));
  return entry;
}

// The XML DTD as the run would write it, with its source map; empty when the run would stop on
// the way (its finding is made).
std::string write_xml_in_memory(source_map& map) {
  char* buffer = nullptr;
  std::size_t size = 0;
  fd_out = open_memstream(&buffer, &size);
  if (!fd_out) throw std::bad_alloc();
  map.stream = fd_out;
  keep_source_map(&map);
  bool written = true;
  try {
    write_xml_dtd();
  } catch (const run_end&) {
    written = false;
  }
  drop_source_maps();
  std::fclose(fd_out);
  fd_out = nullptr;
  std::string text = written && buffer ? std::string(buffer, size) : std::string();
  std::free(buffer);
  return text;
}

// The offset in the DTD text of the element declaration of name, or of the text's end.
std::size_t declaration_of(const std::string& dtd, const std::string& name) {
  const std::string head = "<!ELEMENT " + name + " ";
  for (std::size_t at = dtd.find(head); at != std::string::npos; at = dtd.find(head, at + 1))
    if (at == 0 || dtd[at - 1] == '\n') return at;
  return dtd.size();
}

std::string finding_text(const xml_message& message) {
  if (!message.element.empty())
    return "the content model of " + message.element + " is ambiguous, which XML does not allow (libxml2: " +
           message.text + ")";
  if (!message.error) return "libxml2 warns about the XML DTD here: " + message.text;
  return "the XML DTD is not XML here (libxml2: " + message.text + ")";
}

}  // namespace

bool parse_xml_dtd_text(const std::string& text, std::vector<xml_message>& messages, std::string& problem) {
  parse_xml_dtd_entry entry = open_module(problem);
  if (!entry) return false;
  collected into{&messages, false};
  if (entry(xml_parser_interface_version, text.data(), text.size(), collect_message, &into) != 0) {
    problem = "the XML parser could not be started";
    return false;
  }
  if (into.out_of_memory) throw std::bad_alloc();
  return true;
}

void add_xml_dtd_findings(std::vector<finding>& findings) {
  source_map map;
  const std::string dtd = write_xml_in_memory(map);
  if (dtd.empty()) return;
  std::vector<xml_message> messages;
  std::string problem;
  if (!parse_xml_dtd_text(dtd, messages, problem)) {
    findings.push_back(finding{0, 0, finding_error, "cannot check the XML DTD: " + problem});
    return;
  }
  const std::size_t document_source = element0 ? element0->source : 0;
  const std::vector<std::size_t> starts = line_starts_of(dtd);
  std::set<std::pair<unsigned long, unsigned long>> told;  // one finding for each place of the DTD
  for (const xml_message& message : messages) {
    std::size_t offset = dtd.size();
    if (!message.element.empty()) {
      offset = declaration_of(dtd, message.element);
    } else if (message.line >= 1 && message.line <= starts.size()) {
      if (!told.insert({message.line, message.column}).second) continue;
      offset = offset_in_lines(starts, message.line, message.column);
    }
    if (offset > dtd.size()) offset = dtd.size();
    const std::size_t source = message.line == 0 && message.element.empty()
                                   ? document_source
                                   : source_of(map, offset, document_source);
    const text_position at = position_in_description(source);
    findings.push_back(finding{at.line, at.column, message.error ? finding_error : finding_warning,
                               finding_text(message)});
  }
}
