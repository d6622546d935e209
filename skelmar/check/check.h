// The check of a description (--check), shared by the files under check/ and the driver, grouped
// by the file that defines each part. Its findings are the located findings of places.h.
#ifndef SKELMAR_CHECK_CHECK_H
#define SKELMAR_CHECK_CHECK_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/dtd_parser.h"
#include "dtd/line_writer.h"
#include "places.h"

struct entity_node;

// ---- the run (check_run.cpp) ---------------------------------------------------------------------

// What the check of one output type adds to the findings once the description is loaded and its
// own warnings are made: the output type table's checker column.
using output_checker = void (*)(std::vector<finding>& findings);

// Loads the description, writes nothing, prints the findings: those of the run's diagnostics,
// those about the description itself, and those of check_output (null: none). The exit status.
int run_check(output_checker check_output);

// ---- the checkers of the output types ------------------------------------------------------------

// The skeleton DTD, built in memory and parsed by the SGML parser (sgml_check.cpp).
void add_sgml_dtd_findings(std::vector<finding>& findings);
// The XML DTD of --xml, built in memory and read by the XML parser (xml_check.cpp).
void add_xml_dtd_findings(std::vector<finding>& findings);
// The AWK programs of -W and -Z (awk_findings.cpp).
void add_awk_findings(std::vector<finding>& findings);

// ---- mistakes in the texts of groups and attribute sets (shared_texts.cpp) -----------------------

// The SGML parser tells a mistake in a group's or a set's text where the text is used: each group
// or set that an error is told at the line of a reference to is parsed again on its own, and
// the errors it has of itself are told at the lines of its members or rows instead.
void retell_shared_texts(std::vector<finding>& findings, const std::string& dtd);
// The findings of the parser's messages about text, a DTD whose source map is map, in the words
// of the check; subject names the document element's declaration (sgml_check.cpp).
void add_probe_findings(std::vector<finding>& findings, const std::string& text, const source_map& map,
                        const std::string& subject, std::size_t fallback);

// ---- the description itself (description_warnings.cpp) -------------------------------------------

// What is legal but probably not meant, once the description is read.
void add_description_warnings(std::vector<finding>& findings);

// ---- lines that do not reach the output as written (lost_lines.cpp) ----------------------------------

// Findings at the lines that a run reads without complaint but drops or takes otherwise than
// they were meant: wrong sections, swallowed lines, children of a name given again, keywords,
// exceptions, a byte order mark, skipped levels, option values.
void add_lost_line_findings(std::vector<finding>& findings);
// A finding of add_lost_line_findings explains whatever the parser says about this line.
bool line_is_explained(unsigned long line);
// The description offset of the closing quote of an entity's text (of its last character when
// the text is never closed).
std::size_t entity_text_end(const entity_node* entity);

// ---- the DTD built in memory (written_dtd.cpp) -----------------------------------------------------

struct written_dtd {  // what a writer wrote, and where each piece of it came from
  std::string dtd;
  std::string entities;  // the entity file, with -G
  source_map dtd_map;
  source_map entity_map;
};

// Runs writer with fd_out (and with -G fd_entity) writing to memory while their source maps are
// kept; false when the run would stop on the way (its diagnostic has reached the check).
bool write_in_memory(void (*writer)(), written_dtd& out);

// The description offset that wrote the byte at offset of a text whose source map is map: within
// the line of its mark, at most its last character; fallback where no mark names a source.
std::size_t source_of(const source_map& map, std::size_t offset, std::size_t fallback);

// ---- every line accounted for (accounted_words.cpp) -------------------------------------------------

// A finding at each description line with a word that reaches neither the written DTD nor the
// entity file, as their source maps tell, and that no finding at its line (at its section's
// marker, at the entity whose quoted text runs over it) accounts for. Runs after every other rule.
void add_unaccounted_words(std::vector<finding>& findings, const written_dtd& written);

// ---- the parser modules (parser_modules.cpp) -------------------------------------------------------

struct sgml_message : parser_message {  // a message of the SGML parser, its words kept
  std::string words;  // the parser's own words, or empty
  std::string file;   // the external entity's file where the message stands, or empty
};

// Parses text, a DTD, with the SGML parser module; false, with problem set, when the module cannot
// be had or started.
bool parse_dtd_text(const std::string& text, std::vector<sgml_message>& messages, std::string& problem);

struct xml_message {  // a message of the XML parser about the DTD, its words kept
  unsigned long line;    // of the DTD text, from 1; 0 for a message about a whole element
  unsigned long column;  // from 1, or 0
  bool error;
  std::string element;   // the element whose content model is not deterministic, or empty
  std::string text;
};

// Parses text, an XML DTD, with the XML parser module; false, with problem set, when the module
// cannot be had or started.
bool parse_xml_dtd_text(const std::string& text, std::vector<xml_message>& messages, std::string& problem);

// ---- what the SGML parser's messages mean (parser_findings.cpp) ------------------------------------

// Where in the parsed text the fault of a message stands, given the message's place there: the
// parser tells some at the end of a declaration or of the whole text.
std::size_t place_of_fault(const parser_message& message, std::string_view text, std::size_t offset);

// What a parser message means for the description author; offset is the place of its fault in
// the parsed text, document the document element's name, verbatim true when the declaration at fault
// is a line of <DECLARATIONS>, written by the author as it stands.
std::string parser_finding_text(const sgml_message& message, std::string_view text, std::size_t offset,
                                const std::string& document, bool verbatim);

// The '(' of the author's own text that the element declaration ending at offset, its '>', leaves
// open, the innermost one; authored tells whether a byte of text is a copy of the description
// (the writers add a '(' and a ')' of their own around each model). npos when there is none.
std::size_t unclosed_group(std::string_view text, std::size_t offset,
                           const std::function<bool(std::size_t)>& authored);
// The words for that '(', in the element declaration that ends at offset.
std::string unclosed_group_text(std::string_view text, std::size_t offset, const std::string& document);

// The message at offset complains only that a ')' or a connector follows nothing, where the parser
// dropped the undefined parameter entity reference told at reference: it says the first again.
bool restates_undefined_reference(const parser_message& message, std::string_view text, std::size_t reference,
                                  std::size_t offset);

// The message is about a quoted text as a whole (too long, or a public identifier that holds what
// it may not, or is no formal one: each of them may be a text that runs on); its place of fault
// is the text's opening quote.
bool tells_quoted_text(const parser_message& message);

// The message says that a parameter entity's text gives a content model no name where one is
// wanted; its place of fault is the reference.
bool reference_gives_no_name(const parser_message& message);

// The message at offset, the '>' of a declaration, complains only that a group is still open where
// the parser told at told_at, in the same declaration, that a parameter entity's text opens a group
// it does not close.
bool restates_entity_group(const parser_message& message, std::string_view text, std::size_t told_at,
                           std::size_t offset);

// ---- the parts of rejected declarations, judged apart (judged_apart.cpp) -------------------------

struct judged_text {  // a DTD text reduced for a parse of the parts not judged yet
  std::string text;   // of the same length and lines as the text it was made from
  std::vector<std::pair<std::size_t, std::size_t>> open;     // the declarations read again, [from, to)
  std::vector<std::pair<std::size_t, std::size_t>> blanked;  // the parts blanked or filled in
  std::vector<std::pair<std::size_t, std::size_t>> whole;    // the declarations blanked whole, in order
};

// Reduces text for another parse: the element and attribute-list declarations without a fault
// blanked, and in the others the part at each fault (places of text). False when no declaration
// is left to read again.
bool judge_apart(const std::string& text, const std::vector<std::size_t>& faults, judged_text& out);
// The reduced text as the parser reads it: without its blank lines, so that the declarations
// blanked whole cost the parse nothing. kept_lines gets the line of the reduced text that each
// of its lines is.
std::string compact_text(const judged_text& judged, std::vector<unsigned long>& kept_lines);
// The place stands in a declaration read again, outside its blanked parts.
bool in_judged_part(const judged_text& judged, std::size_t place);

// ---- the DTD as dtdmerge merges it (merge_text.cpp) ---------------------------------------------

enum text_origin { from_dtd, from_entity_file, from_fixed_row };

struct merged_piece {  // the merged text from offset on came from origin, starting at from
  std::size_t offset;
  text_origin origin;
  std::size_t from;  // offset in the DTD or the entity file; a fixed row names its line's start
};

struct merged_text {
  std::string text;
  std::vector<merged_piece> pieces;
};

// "id" or "idref" for a line of the DTD whose first field is one of them, which dtdmerge replaces
// by its fixed attribute row; empty for any other line.
std::string_view fixed_row_word(std::string_view line);
void merge_entity_file(const std::string& dtd, const std::string& entities, merged_text& merged);
void origin_of(const merged_text& merged, std::size_t offset, text_origin& origin, std::size_t& from);
// With -G: a warning at each id or idref attribute whose row dtdmerge replaces by one of another
// declared value or default, saying what the merged DTD has.
void add_rewritten_row_findings(std::vector<finding>& findings);
// The other way: where the byte at from of the DTD or the entity file stands in the merged text;
// npos when it is not there (a line that a fixed row replaced).
std::size_t merged_offset_of(const merged_text& merged, text_origin origin, std::size_t from);

// ---- quoted texts and comments never closed (open_texts.cpp) -----------------------------------

struct open_text {  // a quote or comment of the description that nothing closes
  std::size_t source;  // description offset of its opening quote or "<!--"
  std::string text;    // the finding's words
};

// The first such place in the DTD: an entity whose quoted text runs to the end of the file, a
// quote or a comment of a <DECLARATIONS> line left open at the end of the section, or an attribute
// row's quoted default that its row does not close. False when there is none.
bool find_open_text(open_text& found);
bool entity_text_closed(const std::string& text);  // the quoted text ends with its opening quote

#endif
