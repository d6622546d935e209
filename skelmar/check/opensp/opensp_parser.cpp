// The SGML parser behind the checker: OpenSP's event generator, run on a DTD held in memory.
// This is the only file that includes OpenSP's headers; it is built as a module of its own and
// loaded by parser_modules.cpp only when a check runs. The parser's messages are told apart by
// their numbers and severities (as its option for error numbers shows them), never by their
// words, which it translates by locale.
#include <OpenSP/config.h>  // first: it decides the width of the parser's characters
#include <OpenSP/ParserEventGeneratorKit.h>
#include <OpenSP/SGMLApplication.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "../dtd_parser.h"

namespace {

// The parser's message numbers that the checker tells apart, and the kind each stands for.
struct number_kind {
  unsigned number;
  parser_kind kind;
};

constexpr number_kind number_kinds[] = {
    {5, parser_entity_end_in_group},  // an entity end in a token separator must end a group
    {6, parser_syntax},               // character invalid in a group
    {8, parser_syntax},               // character invalid in a parameter list
    {12, parser_reference_misplaced}, // parameter entity reference where no token may occur
    {15, parser_literal_entity_end},  // an entity end in a literal it did not open
    {22, parser_not_function},        // not a function name
    {24, parser_entity_undefined},    // parameter entity not defined
    {31, parser_not_reserved},        // not a reserved name
    {39, parser_syntax},              // delimiter or name start invalid in a declaration
    {40, parser_syntax},              // delimiter invalid where a token must start
    {41, parser_syntax},              // delimiter invalid after a token of a group
    {42, parser_declaration_unknown}, // unknown declaration type
    {44, parser_not_declaration},     // character not allowed in the declaration subset
    {45, parser_subset_end},          // end of document in the declaration subset
    {48, parser_subset_closed},       // declaration not allowed in the prolog
    {51, parser_element_twice},       // element type already defined
    {53, parser_comment_invalid},     // text outside the comments of a comment declaration
    {59, parser_attlist_twice},       // duplicate attribute definition list
    {97, parser_map_undefined},       // short reference map for an element not defined
    {98, parser_not_shortref},        // not a short reference delimiter
    {113, parser_attribute_twice},    // duplicate definition of an attribute
    {122, parser_default_unsuited},   // a character the declared value does not allow in the default
    {123, parser_default_unsuited},   // a default of several tokens for a single-token value
    {125, parser_default_unsuited},   // a default that does not start as a name must
    {131, parser_bad_default},        // default not among the group's values
    {133, parser_ambiguous},          // ambiguous content model, four ways of telling it
    {134, parser_ambiguous},
    {135, parser_ambiguous},
    {136, parser_ambiguous},
    {154, parser_cannot_continue},    // cannot continue because of previous errors
    {191, parser_entity_end_in_group},  // an entity in a token separator must end in its group
    {233, parser_id_default},         // ID attribute with a default value
    {234, parser_id_twice},           // second ID attribute
    {236, parser_token_twice},        // token in more than one group of an attribute list
    {238, parser_notation_undefined}, // notation of an NDATA entity not defined
    {239, parser_map_entity_undefined},  // entity of a short reference map not defined
    {259, parser_notation_twice},     // notation already defined
    {260, parser_map_twice},          // short reference map already defined
    {323, parser_doctype_undeclared}, // no declaration for the document type name
    {337, parser_public_unresolved},  // no system identifier for a public identifier
};

parser_kind kind_of(unsigned number, char severity) {
  for (const number_kind& each : number_kinds)
    if (each.number == number) return each.kind;
  return severity == severity_quantity ? parser_quantity : parser_other;
}

char severity_of(SGMLApplication::ErrorEvent::Type type) {
  switch (type) {
    case SGMLApplication::ErrorEvent::info: return severity_info;
    case SGMLApplication::ErrorEvent::warning: return severity_warning;
    case SGMLApplication::ErrorEvent::quantity: return severity_quantity;
    case SGMLApplication::ErrorEvent::idref: return severity_idref;
    default: return severity_error;
  }
}

bool is_digit(SGMLApplication::Char c) { return c >= '0' && c <= '9'; }

// The message number and severity letter in a message that carries its number: the first
// ":MODULE.NUMBER:L:" of the text, where the place (name, line, column) comes before it and the
// words after it, from words on. False when there is none.
bool read_number(const SGMLApplication::CharString& text, unsigned& number, char& severity, std::size_t& words) {
  const SGMLApplication::Char* c = text.ptr;
  const std::size_t size = text.len;
  for (std::size_t i = 0; i < size; ++i) {
    if (c[i] != ':') continue;
    std::size_t j = i + 1;
    while (j < size && is_digit(c[j])) ++j;
    if (j == i + 1 || j >= size || c[j] != '.') continue;
    std::size_t k = j + 1;
    unsigned value = 0;
    while (k < size && is_digit(c[k])) value = value * 10 + static_cast<unsigned>(c[k++] - '0');
    if (k == j + 1 || k + 2 >= size || c[k] != ':' || c[k + 2] != ':') continue;
    number = value;
    severity = static_cast<char>(c[k + 1]);
    words = k + 3 < size && c[k + 3] == ' ' ? k + 4 : k + 3;
    return true;
  }
  return false;
}

// The characters of text from from on, in UTF-8.
std::string utf8_of(const SGMLApplication::CharString& text, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < text.len; ++i) {
    const unsigned long c = text.ptr[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

class message_collector : public SGMLApplication {
 public:
  message_collector(EventGenerator& generator, parser_message_sink sink, void* context)
      : generator(generator), sink(sink), context(context) {}

  void openEntityChange(const OpenEntityPtr& entity) override { open_entity = entity; }

  // The DTD is all there is to check: the parse ends with the prolog.
  void endProlog(const EndPrologEvent&) override { generator.halt(); }

  void error(const ErrorEvent& event) override {
    parser_message message{0, 0, severity_of(event.type), 0, parser_other, nullptr};
    char severity = message.severity;
    std::size_t words = 0;
    if (read_number(event.message, message.number, severity, words)) message.severity = severity;
    std::string text;
    try {
      text = utf8_of(event.message, words);
      message.text = text.c_str();
    } catch (...) {  // the words are a help only: the message goes without them
    }
    message.kind = kind_of(message.number, message.severity);
    if (open_entity) {
      const Location place = open_entity->location(event.pos);
      message.line = place.lineNumber;
      message.column = place.columnNumber;
    }
    sink(&message, context);
  }

 private:
  EventGenerator& generator;
  parser_message_sink sink;
  void* context;
  OpenEntityPtr open_entity;
};

// The text goes to the parser through a file descriptor on memory: no file is written, and the
// text can hold any character (a literal system identifier could not hold a "<").
int open_text(const char* text, std::size_t size) {
  int fd = memfd_create("skelmar-check", MFD_CLOEXEC);
  if (fd < 0) {
    std::FILE* file = std::tmpfile();  // unlinked at once: still no file to be seen
    if (!file) return -1;
    fd = dup(fileno(file));
    std::fclose(file);
    if (fd < 0) return -1;
  }
  for (std::size_t done = 0; done < size;) {
    ssize_t wrote = write(fd, text + done, size - done);
    if (wrote <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int skelmar_parse_dtd(
    int interface_version, const char* text, std::size_t size, parser_message_sink sink,
    void* context) {
  if (interface_version != parser_interface_version) return -1;
  const int fd = open_text(text, size);
  if (fd < 0) return -1;
  std::string system_id = "<OSFD>" + std::to_string(fd);
  int result = 0;
  try {
    ParserEventGeneratorKit kit;
    kit.setProgramName("skelmar");
    kit.setOption(ParserEventGeneratorKit::showErrorNumbers);
    char* files[] = {&system_id[0]};
    std::unique_ptr<EventGenerator> generator(kit.makeEventGenerator(1, files));
    if (generator) {
      generator->inhibitMessages(true);  // the messages come to us alone
      message_collector collector(*generator, sink, context);
      generator->run(collector);
    } else {
      result = -1;
    }
  } catch (...) {
    result = -1;
  }
  close(fd);
  return result;
}
