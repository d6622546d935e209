// The XML parser module of --check --xml: libxml2 reads the DTD as the external subset of a
// probe document, with validation on. libxml2 builds, and tests for determinism, the content
// model of an element only when it validates an element of that type, so the probe holds one
// empty element of every type the DTD declares, inside a root of its own with content ANY. The
// probe breaks most models; only the messages about the DTD, and the determinism of its models,
// are handed back.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check/xml_dtd_parser.h"

namespace {

// The name under which the probe asks for the DTD; no other entity is ever read.
constexpr const char* dtd_name = "skelmar-check.dtd";
constexpr const char* probe_name = "skelmar-probe.xml";

struct parse_run {
  const char* text;
  std::size_t size;
  xml_parser_message_sink sink;
  void* context;
};

parse_run* current = nullptr;  // libxml2's loader hook has no context of its own

bool names_dtd(const char* file) {
  if (!file) return false;
  const std::string_view name(file);
  const std::string_view wanted(dtd_name);
  return name.size() >= wanted.size() && name.substr(name.size() - wanted.size()) == wanted;
}

// Gives the DTD text for the probe's system identifier, and nothing for any other entity, so
// that a declaration of the description cannot make the check read a file or the network.
xmlParserInputPtr load_entity(const char* url, const char*, xmlParserCtxtPtr ctxt) {
  if (!current || !names_dtd(url)) return nullptr;
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateMem(current->text, static_cast<int>(current->size), XML_CHAR_ENCODING_NONE);
  if (!buffer) return nullptr;
  xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
  if (!input) return nullptr;
  input->filename = reinterpret_cast<const char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(dtd_name)));
  return input;
}

std::string one_line(const char* text) {
  std::string line = text ? text : "";
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  for (char& c : line)
    if (c == '\n') c = ' ';
  return line;
}

void take_error(void*, xmlErrorPtr error) {
  if (!current || !error) return;
  xml_parser_message message{};
  message.severity = error->level == XML_ERR_WARNING ? xml_severity_warning : xml_severity_error;
  message.code = error->code;
  const std::string text = one_line(error->message);
  message.text = text.c_str();
  if (error->code == XML_DTD_CONTENT_NOT_DETERMINIST) {
    message.element = error->str1;
  } else if (names_dtd(error->file)) {
    message.line = error->line > 0 ? static_cast<unsigned long>(error->line) : 0;
    message.column = error->int2 > 0 ? static_cast<unsigned long>(error->int2) : 0;
  } else {
    return;  // about the probe document, not about the DTD
  }
  current->sink(&message, current->context);
}

void ignore_text(void*, const char*, ...) {}

// The names of the DTD's element declarations, each at the start of a line of its own.
std::vector<std::string> declared_names(std::string_view text) {
  std::vector<std::string> names;
  constexpr std::string_view head = "<!ELEMENT ";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    if (line.substr(0, head.size()) == head) {
      const std::string_view rest = line.substr(head.size());
      const std::size_t stop = rest.find_first_of(" \r");
      names.emplace_back(rest.substr(0, stop));
    }
    at = end + 1;
  }
  return names;
}

bool is_probe_element(const std::string& name) {
  if (name.empty() || name[0] == '%') return false;
  for (char c : name)
    if (c == '<' || c == '>' || c == '/' || c == '"' || c == '\'' || c == '&' || c == '=') return false;
  return true;
}

std::string probe_document(const std::vector<std::string>& names) {
  std::string root = "skelmar-probe";
  for (bool taken = true; taken;) {
    taken = false;
    for (const std::string& name : names) taken = taken || name == root;
    if (taken) root += "-";
  }
  std::string probe = "<!DOCTYPE " + root + " SYSTEM \"" + dtd_name + "\" [<!ELEMENT " + root + " ANY>]>\n<" + root + ">";
  for (const std::string& name : names)
    if (is_probe_element(name)) probe += "<" + name + "/>";
  return probe + "</" + root + ">\n";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int skelmar_parse_xml_dtd(
    int interface_version, const char* text, std::size_t size, xml_parser_message_sink sink, void* context) {
  if (interface_version != xml_parser_interface_version || !sink) return -1;
  xmlInitParser();
  parse_run run{text, size, sink, context};
  current = &run;
  const std::string probe = probe_document(declared_names(std::string_view(text, size)));
  xmlExternalEntityLoader old_loader = xmlGetExternalEntityLoader();
  xmlSetExternalEntityLoader(load_entity);
  xmlSetStructuredErrorFunc(nullptr, take_error);
  xmlSetGenericErrorFunc(nullptr, ignore_text);
  int status = -1;
  if (xmlParserCtxtPtr ctxt = xmlNewParserCtxt()) {
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, probe.data(), static_cast<int>(probe.size()), probe_name, "UTF-8",
                                      XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID | XML_PARSE_NONET);
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    status = 0;
  }
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  xmlSetGenericErrorFunc(nullptr, nullptr);
  xmlSetExternalEntityLoader(old_loader);
  current = nullptr;
  return status;
}
