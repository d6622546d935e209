// The layout that the skeleton DTD and the XML DTD share, over the line writer: the name
// columns, the banners, entity declarations, the start of an element declaration and the
// attribute-list declarations. A writer chooses the names, the contents and the values, and the
// description offsets they came from; these functions put them into their columns.
#ifndef DTD_LAYOUT_H
#define DTD_LAYOUT_H

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description_limits.h"
#include "dtd/line_writer.h"

// ---- columns ----------------------------------------------------------------------------------

long declared_name_width();   // the name field of an entity or element declaration, from -T
long attribute_name_width();  // the name column of an attribute row, from -T

inline constexpr wrap_rule entity_rule{entity_wrap, entity_indent, " ,|"};

// Further lines of a long content model start in this column: in the skeleton DTD a fixed one;
// in the XML DTD, which has no minimization field, where its content starts at the default tag
// width. XML has no & connector.
inline constexpr std::size_t model_indent = 30;
inline constexpr std::size_t xml_content_column = 25;
inline constexpr wrap_rule model_rule{model_wrap + 1, model_indent, ",&|"};
inline constexpr wrap_rule xml_model_rule{model_wrap + 1, xml_content_column, ",|"};

// The content model comes next under rule, its positions counted from its own start, not from
// the start of its line; end_wrap ends it.
void start_content_model(line_writer& writer, const wrap_rule& rule);

// ---- banners ----------------------------------------------------------------------------------

// The comment at the head of the DTD: which DTD ("DTD", "XML DTD") was made, the caution, and the
// writer's own note lines (each with its line end) before the comment ends.
void write_caution_comment(std::FILE* stream, std::string_view dtd, std::string_view note);
void write_entities_banner(std::FILE* stream);
// The banner of the element declarations, and their column headings: with the MIN column of the
// minimization field, or content only.
void write_elements_banner(std::FILE* stream, bool minimization_column);
void write_attributes_banner(std::FILE* stream);

// ---- declarations -----------------------------------------------------------------------------

// Where the mark of a declaration's source stands: before its keyword, so that it covers the whole
// declaration, or before its name, which is then the description's own text.
enum class mark_place { keyword, name };

struct entity_declaration {
  bool parameter;           // "% " before the name, counted as part of the name column
  std::string_view name;
  std::string_view text;    // the entity text, its quotes included
  std::size_t source;       // description offset of the declaration
  std::size_t text_source;  // description offset of its text
  mark_place mark;
  // Where the pieces of a text made of several description lines came from: each mark's offset
  // counts in text. Null: the whole text came from text_source.
  const std::vector<source_mark>* text_marks = nullptr;
};

// The declaration in the name column, its lines ended after a blank, comma or bar that stands in
// the wrap column or later, written to stream.
void write_entity_declaration(line_writer& writer, const entity_declaration& entity, std::FILE* stream);

// Starts a declaration with "<!ELEMENT " and name in the name field (which a longer name
// overflows with no blank after it); source is marked at mark. The caller puts the rest.
void start_element_declaration(line_writer& writer, std::string_view name, std::size_t source, mark_place mark);

struct attribute_row {
  std::string_view element;  // the element whose attribute-list declaration holds the row
  std::string_view name;
  std::string_view value;    // the declared value
  std::string_view default_value;
  std::size_t list_source;   // marked at the attribute-list declaration that the row starts
  std::size_t row_source;    // marked at the start of the row
  // Marked before each field, where the writer knows that field's own place.
  std::optional<std::size_t> name_source;
  std::optional<std::size_t> value_source;
  std::optional<std::size_t> default_source;
};

struct attribute_lists {     // the attribute-list declarations written so far
  std::string element;       // of the row written last
  bool open = false;         // an attribute-list declaration has been started
  bool rows = false;         // a row has been written
};

// A row of the attribute columns, with its line end, into writer. A row without a declared value
// is a reference to an attribute set: its name alone.
void put_attribute_row(line_writer& writer, const attribute_row& row);

// One row of the attribute columns. A row of another element than the row before (at first: of
// the empty name) ends the open attribute-list declaration and starts its own.
void write_attribute_row(attribute_lists& lists, line_writer& writer, const attribute_row& row, std::FILE* stream);

// Ends the attribute-list declarations once a row was written. The skeleton DTD's rows of an
// attribute line before any element name stand in no declaration, yet the ">" is written all the
// same: what a run without the name has always written.
void end_attribute_lists(const attribute_lists& lists, std::FILE* stream);

#endif
