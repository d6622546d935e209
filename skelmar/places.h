// Places in the description file. A description offset is the place of a byte in the text read
// from the file (description_bytes); an editor shows it as a physical line and a column, both
// counted from 1. Findings name such places and are printed in the form compilers use,
// "FILE:LINE:COL: LEVEL: TEXT", so that an editor can jump to them.
//
// For a writer that warns at its description lines: add each warning with add_finding at the
// offset it is about; at the end, sort_findings once and hand each one to warn_at (or print them
// all with print_findings). A finding without a place has line 0.
#ifndef SKELMAR_PLACES_H
#define SKELMAR_PLACES_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct attribute_node;
struct element_node;

// ---- lines and columns --------------------------------------------------------------------------

struct text_position {
  unsigned long line;    // from 1
  unsigned long column;  // from 1
};

// The offset of the first byte of each physical line of the description, in order.
const std::vector<std::size_t>& description_line_starts();
// The line and column of the byte at offset; an offset past the end names the end of the text.
text_position position_in_description(std::size_t offset);
std::size_t line_start_at(std::size_t offset);  // offset of the first byte of its physical line
std::string_view description_line_at(std::size_t offset);  // that line, without its line end
// The other way: the offset of a column of a line (a column past the line's end counts on from
// it); no_source for line 0 or a line past the last.
std::size_t offset_at_position(unsigned long line, unsigned long column);
// Offset of an element's name: its line's text begins with the open parentheses before it.
std::size_t name_source(const element_node* element);

struct attribute_places {  // where an attribute record's fields stand on its line, or no_source
  std::size_t name;
  std::size_t value;
  std::size_t default_value;
};
// Each field of an attribute record as a whole word of its description line (a name inside a
// longer one, "class" in "outputclass", is not its place). An element line names its attributes
// one after the other and gives no declared value or default (the record's are the defaults):
// from walks such a line; give the same variable, set to 0, for the records in list order.
attribute_places attribute_field_places(const attribute_node* attribute, std::size_t& from);

// The same for any text held in memory, such as a DTD that a parser reads: the offset of the
// first byte of each line, and the offset of a column of a line through that table (column 0
// counts as 1); npos for line 0 or a line past the last.
std::vector<std::size_t> line_starts_of(std::string_view text);
std::size_t offset_in_lines(const std::vector<std::size_t>& starts, unsigned long line, unsigned long column);

// ---- located findings ---------------------------------------------------------------------------

enum finding_level { finding_warning, finding_error };

struct finding {  // one thing to tell, at its place in the description file
  unsigned long line;    // physical line, from 1; 0: the finding has no place
  unsigned long column;  // from 1
  finding_level level;
  std::string text;
  std::size_t order = 0;  // place in its list when added: findings at one place keep that order
};

// "FILE:LINE:COL: LEVEL: TEXT\n", FILE the input name as derived and LEVEL "warning" or "error";
// "FILE: LEVEL: TEXT\n" for line 0.
std::string format_finding(const std::string& file, unsigned long line, unsigned long column,
                           const char* level, const std::string& text);

void add_finding(std::vector<finding>& findings, finding_level level, std::size_t source, std::string text);
void add_finding_at(std::vector<finding>& findings, finding_level level, unsigned long line,
                    unsigned long column, std::string text);
// In line order and, within a line, in column order; findings at one place keep the order in
// which they were added.
void sort_findings(std::vector<finding>& findings);
// Sorts the findings and writes each through format_finding, all in one write.
void print_findings(std::FILE* stream, const std::string& file, std::vector<finding>& findings);
bool has_error(const std::vector<finding>& findings);

// From now on every diagnostic of the run is taken, in words, as a finding into findings instead of
// being printed (located_diagnostics.cpp); null: printed again. A diagnostic that stops the run
// is an error, any other a warning.
void take_diagnostics_as_findings(std::vector<finding>* findings);
// The findings that wait for the whole description (attributes of a name no line has declared
// yet, which a line further down may declare), added now; taking the diagnostics elsewhere does it too.
void add_pending_findings();

void reset_places();

#endif
