// What the files of the HTML reference share, by the file that owns it: the texts of the
// description (html_text.cpp), the entries that the page describes (html_entries.cpp, with the
// XML DTD's declarations from html_xml_declarations.cpp), how they relate (html_relations.cpp,
// html_attributes.cpp), and the steps that write the page (html_linked_text.cpp,
// html_comments.cpp, html_sections.cpp, html_outline.cpp, html_index.cpp), within the frame that
// html_reference.cpp writes. The page's names stay inside namespace html_page.
#ifndef HTML_PAGE_H
#define HTML_PAGE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dtd/xml_content.h"
#include "generators/html_reference.h"
#include "skelmar.h"

namespace html_page {

// ---- texts of the description (html_text.cpp) -------------------------------------------------

void read_description_encoding();  // valid UTF-8 is read as UTF-8, any other as ISO 8859-1
void append_utf8(std::string& out, std::string_view text);  // a description text in UTF-8
// A description text as HTML text or attribute value, in UTF-8.
void put_escaped(std::string& out, std::string_view text);
std::string escaped(std::string_view text);
std::size_t text_columns(std::string_view text);  // its characters, for the width of a label
std::string fold_name(std::string_view name);     // an SGML name in one case; an XML name as written
std::string href_of(std::string_view id);         // "#" and the id, percent-encoded
std::string give_id(const char* prefix, std::string_view name);  // an id no other part has
void reset_ids();

// ---- the entries (html_entries.cpp) -----------------------------------------------------------

struct attribute_row {  // an attribute definition as the DTD declares it
  std::string name;
  std::string value;
  std::string default_value;
};

// An attribute definition with the element name of its list: as the XML DTD writer declares it,
// or for a name that the DTD declares no element for.
struct stray_row {
  std::string element;
  attribute_row row;
};

struct entry {  // an element the DTD declares, or the group of a "%" element
  const element_node* record = nullptr;
  bool group = false;
  std::string name;  // the element's name; a group's entity name, without "%" and ";"
  std::string id;
  std::string content;  // the declared content: a keyword or a model group
  bool has_model = false;
  particle model;                    // content read back, when it is a model group
  std::string declared_by;           // a group: where the DTD declares its entity
  std::vector<std::size_t> parents;  // entries whose models name it (groups: that refer to it)
  std::vector<std::size_t> included_in;
  std::vector<std::size_t> excluded_from;
  std::vector<attribute_row> attributes;
  std::vector<std::string> attribute_sets;           // the sets its attribute lists refer to, in order
  bool unfolded = false;                             // drawn with its children in the outline tree
  bool in_tree = false;                              // drawn in the outline tree, unfolded or as a link
  std::size_t stamp = static_cast<std::size_t>(-1);  // the last entry that listed it as a parent
};

extern std::vector<entry> entries;  // elements in outline order, each group once; collect_entries

void collect_entries();
entry* find_declared(std::string_view name);  // the entry of the element the DTD declares by that name
// The entry of an element name of a model; with --xml the XML name, or the description's.
const entry* find_element(std::string_view name);
const entry* find_group(const std::string& name);
std::size_t index_of(const entry* each);    // its place in entries
std::string shown_name(const entry& each);  // the name as the page shows it: "%name;" for a group
bool has_exceptions(const entry& each);     // an element of the SGML DTD with exceptions
void reset_entries();

// ---- the groups of <GROUPS> (html_shared_groups.cpp) ------------------------------------------

// A declaration at source is one the DTD makes: no switch around it is IGNORE.
bool in_effect(std::size_t source);
// A declared value "%name" as the DTD reads it: the text of the entity line that declares it.
std::string declared_value_read(const std::string& value);

struct shared_group {
  const element_node* head;  // the declaration shown: the first in effect, else the first
  std::string name;          // without "%" and ";"
  std::string content;       // its members as a model group, hooks left out; empty for a hook
  std::string declared_by;
  std::vector<std::string> hooks;  // the empty groups its members refer to
};
void collect_shared_groups(std::vector<shared_group>& groups);  // each name once, in their order

// ---- the XML DTD's declarations (html_xml_declarations.cpp) -----------------------------------

struct xml_element {  // an element declaration of the XML DTD
  std::string name;
  std::string content;
};

// The XML DTD writer, run as --xml runs it (its warnings included), for its names and contents.
void read_xml_declarations();
const xml_element* xml_element_of(const element_node* record);  // null: it declares none
std::vector<stray_row>& xml_attribute_rows();  // in the order written, by the element's XML name
void reset_xml_declarations();

// ---- where each element may appear (html_relations.cpp) ---------------------------------------

struct exception_name {  // a name in an element's exceptions
  std::size_t at;
  std::size_t length;
  bool inclusion;
};

// The names of an exception text, "+(a|b) -(c)": the inclusions after a "+(", the exclusions
// after a "-(".
std::vector<exception_name> exception_names(std::string_view text);
void relate_entries();  // parents, exceptions and attributes of every entry

// ---- attributes (html_attributes.cpp) ---------------------------------------------------------

void collect_attributes();  // each entry's rows; the lists for names without an element apart
void put_attributes(const std::vector<attribute_row>& attributes);  // an element's table
void put_stray_attributes();  // the table of the lists for names without an element, if any
bool has_stray_attributes();
void reset_attribute_rows();

// ---- attribute sets (html_attribute_sets.cpp) -------------------------------------------------

void collect_attribute_sets();  // each declared set once, its rows and the sets it refers to
void note_set_reference(entry& element, const std::string& set);  // a row of element refers to set
void put_element_sets(const entry& element);  // the links to the sets an element's lists refer to
void put_attribute_set_sections();            // after the shared groups
void reset_attribute_sets_part();

// ---- the page (html_reference.cpp) ------------------------------------------------------------

extern std::string page;  // built here and written out in large pieces
void put(std::string_view text);
void put_text_of(std::string_view text);  // a description text, escaped
void flush_page(bool all);                // writes the page built so far, once it is large or when all

// ---- texts with links (html_linked_text.cpp) --------------------------------------------------

struct text_span {  // a name in a model or exception text that links to its entry
  std::size_t at;
  std::size_t length;
  const entry* target;
};

std::string link_to(const entry& target);
std::vector<text_span> model_spans_of(const entry& each);  // of its model text, in the order of the model
void put_model_piece(std::string_view text);  // plain model text, a place to break after connectors
void put_linked_text(std::string_view text, std::vector<text_span> spans);
void put_exceptions(const std::string& text);
void put_entry_list(const char* css, const std::vector<std::size_t>& list);
diagram_links page_links();  // what a diagram links to and how it writes texts

// ---- the sections (html_comments.cpp, html_sections.cpp) --------------------------------------

void put_comments(const element_node* element);  // the ";" lines above its defining line
void put_comments_above(std::size_t source);     // the ";" lines above the line at source
void put_section(const entry& each, const diagram_links& links);

// ---- the outline tree (html_outline.cpp) ------------------------------------------------------

void put_tree();
void reset_tree();

// ---- the index (html_index.cpp) ---------------------------------------------------------------

void put_index();
void put_declarations();  // the <DECLARATIONS> lines and the stray attribute lists

}  // namespace html_page

#endif
