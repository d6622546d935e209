// What the check of an XML DTD asks of an XML parser, in our terms: read the text of a DTD held
// in memory as a validating parser reads the external subset of a document, test every content
// model for determinism, and hand back every error and warning about the DTD with its place in
// that text. The parser sits in a module of its own (libxml2/), loaded only when --check --xml
// runs; this header is the whole interface between the two, in plain C types, because it
// crosses a dlopen boundary.
#ifndef SKELMAR_CHECK_XML_DTD_PARSER_H
#define SKELMAR_CHECK_XML_DTD_PARSER_H

#include <cstddef>

// Bumped whenever anything below changes, so that a module of another build is refused.
constexpr int xml_parser_interface_version = 1;

constexpr char xml_severity_warning = 'W';
constexpr char xml_severity_error = 'E';

struct xml_parser_message {
  unsigned long line;    // line of the DTD text, from 1; 0 for a message about a whole element
  unsigned long column;  // column of that line, from 1; 0 when the parser gives none
  char severity;         // xml_severity_warning or xml_severity_error
  int code;              // the parser's error number
  const char* element;   // the element whose content model is not deterministic, else null
  const char* text;      // the parser's words, on one line; valid during the call only
};

typedef void (*xml_parser_message_sink)(const xml_parser_message* message, void* context);

// The module's one entry point, found by this name. Reads the size bytes at text as an XML DTD
// and calls sink once per message about it, in the parser's order. Returns 0, or -1 when the
// parser could not be started at all.
extern "C" {
typedef int (*parse_xml_dtd_entry)(int interface_version, const char* text, std::size_t size,
                                   xml_parser_message_sink sink, void* context);
}
constexpr const char* parse_xml_dtd_entry_name = "skelmar_parse_xml_dtd";

#endif
