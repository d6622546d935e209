// What the checker asks of an SGML parser, in our terms: parse the text of a DTD held in memory
// and hand back every message with its place in that text, its severity, its number, the
// kind of mistake it stands for and the parser's own words. The parser itself sits in a module of its own (opensp/), loaded
// only when a check runs, so that a plain run never pays for it. This header is the whole
// interface between the two: plain C types, because it crosses a dlopen boundary.
#ifndef SKELMAR_CHECK_DTD_PARSER_H
#define SKELMAR_CHECK_DTD_PARSER_H

#include <cstddef>

// Bumped whenever anything below changes, so that a module of another build is refused.
constexpr int parser_interface_version = 5;

// What a parser message says went wrong, decided from the parser's message number alone.
enum parser_kind : int {
  parser_other = 0,          // any message not listed below
  parser_syntax,             // a character or delimiter not allowed where it stands
  parser_group_open,         // the declaration ended inside an open group
  parser_entity_undefined,   // a parameter entity referenced but never declared
  parser_entity_end_in_group,  // a parameter entity's text ends inside a group it did not open
  parser_element_twice,      // an element type declared a second time (names fold to upper case)
  parser_attlist_twice,      // a second attribute-list declaration for one element
  parser_attribute_twice,    // an attribute defined twice in one list
  parser_id_twice,           // a second ID attribute for one element
  parser_id_default,         // an ID attribute with a default other than #IMPLIED or #REQUIRED
  parser_bad_default,        // a default that is not one of the values of the group
  parser_not_reserved,       // a word that should be a keyword is not one
  parser_doctype_undeclared, // the document element is never declared
  parser_quantity,           // a quantity of the SGML declaration exceeded
  parser_reference_misplaced,  // a parameter entity reference in a group where no token may stand
  parser_not_function,       // "#" before a word that is no function or keyword
  parser_literal_entity_end, // a text ends inside a literal it did not open
  parser_declaration_unknown,  // "<!" before a word that is no kind of declaration
  parser_not_declaration,    // a character that begins no declaration, such as "<" without "!"
  parser_subset_end,         // the text ends inside the declaration subset
  parser_subset_closed,      // a declaration after the declaration subset was closed
  parser_comment_invalid,    // text outside the comments of a comment declaration
  parser_map_undefined,      // a map named by USEMAP that no SHORTREF declares
  parser_not_shortref,       // a short reference map names no short reference delimiter
  parser_ambiguous,          // a content model that matches an element in two places
  parser_cannot_continue,    // the parser gives up after earlier errors
  parser_token_twice,        // one value in two groups of an attribute list
  parser_notation_undefined, // an NDATA entity names a notation that is not declared
  parser_map_entity_undefined,  // a short reference map names an entity that is not declared
  parser_notation_twice,     // a notation declared a second time
  parser_map_twice,          // a short reference map declared a second time
  parser_public_unresolved,  // a public identifier that gives no system identifier
  parser_default_unsuited,   // a default that its declared value does not allow (NUMBER, NAME, ...)
};

// Severities, the letters the parser's own tools print.
constexpr char severity_info = 'I';
constexpr char severity_warning = 'W';
constexpr char severity_quantity = 'Q';
constexpr char severity_idref = 'X';
constexpr char severity_error = 'E';

// An error, in the sense of the checker: a message that makes the parser reject the DTD.
inline bool rejects(char severity) {
  return severity == severity_error || severity == severity_quantity || severity == severity_idref;
}

struct parser_message {
  unsigned long line;    // line of the parsed text, from 1; 0 when the message has no place
  unsigned long column;  // column of that line, from 1
  char severity;         // one of the letters above
  unsigned number;       // the parser's message number
  parser_kind kind;
  // The parser's own words for the message (UTF-8), as it says them when no translation is
  // chosen; valid during the call of the sink alone. Null when the message carries none.
  const char* text;
  // A message about a place inside an external entity that the DTD names: the entity's file
  // (valid during the call alone) and the place there, while line and column above give the
  // place in the parsed text of the reference that opened it. Null for a place of the text.
  const char* entity_file;
  unsigned long entity_line;
  unsigned long entity_column;
};

// The number of the module's own last message when a cap of the parse ended it (its words say
// which caps); no message of the parser has it.
constexpr unsigned parser_limit_number = 9100;

// Where the parser may read external entities from, besides the text: the folder that relative
// system identifiers start from (the description's) and the folders of --allow, each with its
// tree below, and any file that a catalog of SGML_CATALOG_FILES names. Real paths.
struct parser_access {
  const char* folder;
  const char* const* allowed;  // ends with a null pointer
};

typedef void (*parser_message_sink)(const parser_message* message, void* context);

// The module's one entry point, found by this name. Parses the size bytes at text as an SGML
// document (an optional SGML declaration, then the document type declaration; the parse stops
// at the end of the prolog) and calls sink once per message, in the parser's order; the parse
// stops at parse_error_limit errors (check/opensp/entity_access.h has the caps). Returns 0, or -1
// when the parser could not be started at all.
extern "C" {
typedef int (*parse_dtd_entry)(int interface_version, const char* text, std::size_t size,
                               const parser_access* access, parser_message_sink sink, void* context);
}
constexpr const char* parse_dtd_entry_name = "skelmar_parse_dtd";

#endif
