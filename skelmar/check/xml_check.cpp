// --check --xml: the XML DTD that the same options would write is built in memory with its
// source map and read by the XML parser (libxml2, in a module of its own); each message about
// the DTD becomes a finding at the description line, and column, that produced the text at fault.
// The writer's own warnings reach the check through warn_at.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "check/check.h"
#include "functions.h"
#include "places.h"
#include "skelmar.h"

namespace {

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

void add_xml_dtd_findings(std::vector<finding>& findings) {
  written_dtd written;
  if (!write_in_memory(write_xml_dtd, written) || written.dtd.empty()) return;
  const std::string& dtd = written.dtd;
  std::vector<xml_message> messages;
  std::string problem;
  if (!parse_xml_dtd_text(dtd, messages, problem)) {
    add_finding_at(findings, finding_error, 0, 0, "cannot check the XML DTD: " + problem);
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
                                   : source_of(written.dtd_map, offset, document_source);
    add_finding(findings, message.error ? finding_error : finding_warning, source, finding_text(message));
  }
}
