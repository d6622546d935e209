// skelmar: the records, their lists, the run settings, the streams and the shared buffers: the
// whole state of a run on one screen. What each source file offers the others is in functions.h,
// the ending of a run and its diagnostics in diagnostics.h; the storage and the indexes of the
// records belong to their loaders.
#ifndef SKELMAR_H
#define SKELMAR_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// ---- records ----------------------------------------------------------------------------------

constexpr std::int16_t ordinary_element = 0;
// A line that repeats an earlier element name, or holds a content keyword: a child in its
// parent's model, but no declaration or handler of its own.
constexpr std::int16_t child_only_element = 3;
// The level-0 line "%name" of a <GROUPS> section: a shared content group, no element at all.
constexpr std::int16_t group_head_element = 4;

struct element_node {  // one element-section line
  std::int16_t kind = ordinary_element;
  std::int16_t level = 0;
  std::uint32_t name_len = 0;  // length of name when the record was made
  std::string name;
  std::string cm;  // open parentheses before the name, then the marks after it
  // default_separator and default_occurrance as they stood when the record was made. The
  // settings never change after the command line, so every record views the one text.
  std::string_view separator;
  std::string_view occurrence;
  std::string inclusion;  // exception text after the marks
  element_node* next = nullptr;
  element_node* after = nullptr;  // first record after its descendants, set by link_subtrees
  std::size_t source = 0;  // description offset of the line's text after its indentation
};

struct attribute_node {  // one attribute of one element
  std::string elem_name;
  std::string attr_name;
  std::string decl_value;
  std::string default_value;
  attribute_node* next = nullptr;
  std::size_t position = 0;  // place in the attribute list, counted from 0
  std::size_t source = 0;    // description offset of the line that gave it
};

constexpr std::int32_t general_entity = 7;
constexpr std::int32_t parameter_entity = 8;

struct entity_node {  // one declared entity name
  std::int32_t type = general_entity;
  std::size_t name_len = 0;
  std::string name;  // without the "%" of a parameter entity
  std::string text;  // replacement text with its quote characters
  entity_node* next = nullptr;
  std::size_t source = 0;       // description offset of the declaration's first line
  std::size_t text_source = 0;  // description offset of the text's opening quote
};

// A description offset: the place of a byte in the text of the description file.
constexpr std::size_t no_source = static_cast<std::size_t>(-1);

// ---- the run state ----------------------------------------------------------------------------

extern element_node* element0;      // document element, first of the list; load_element
extern attribute_node* attribute0;  // first of the attribute list; load_attribute
extern entity_node* entity0;        // first of the entity list; load_entity

constexpr std::int16_t type_app = 11;       // -A  Q-Runner application skeleton
constexpr std::int16_t type_dtd = 12;       // -D  skeleton DTD (default)
constexpr std::int16_t type_entities = 13;  // -X  entity declarations only
constexpr std::int16_t type_omni = 14;      // -K  OmniMark program
constexpr std::int16_t type_dd = 15;        // -Y  data dictionary
constexpr std::int16_t type_awk_refs = 20;  // -W  AWK program replacing &name;
constexpr std::int16_t type_awk_names = 21; // -Z  AWK program replacing bare names

// Run settings. The option letters are read by the command line (driver.cpp), the long options by
// long_options.cpp, which also takes back --xml, -G and -N where --xml leaves them no meaning;
// --tree turns -G off for its run (tree.cpp). Nothing else writes them, and none changes once the
// description is being read.
extern std::int16_t verbose;           // -V  print the lists and trace lines
extern std::int16_t quiet;             // -Q (also -W, -Z)  no duplicate warnings
extern std::int16_t list_elem;         // -E  print each element name as it is read
extern std::int16_t long_names;        // -L  warn about element names longer than tag_width
extern std::int16_t short_ref;         // -P  short-reference block at the end of the DTD
extern std::int16_t entity_file;       // -G  write "%" element models to entity.ent
extern std::int16_t entity_elements;   // -N  declare "%" elements in the DTD as well
extern std::int16_t minimize;          // -M  data dictionary leaves out end tags
extern std::int16_t SGML_declaration;  // -C  default SGML declaration before the DTD
extern std::int16_t tag_width;         // -T  width of the name columns, 8 at start
extern std::int16_t type_output;       // -A -D -K -W -X -Y -Z  output type code
extern std::string minimization;       // -M  " - - ", or " - o "
extern std::string default_separator;  // -S  "," at start
extern std::string default_occurrance; // -O  empty at start
extern std::int16_t xml_output;        // --xml  the DTD, or with -X the entities, in XML syntax
extern std::int16_t check_description; // --check  report mistakes at their lines, write no file
extern std::vector<std::string> allowed_folders;  // --allow  folders whose entity files --check reads (real paths)
extern std::int16_t print_tree;        // --tree  print the outline as a tree, write no file
// -O, -S and -T as the command line gave them, for a check to judge: the letter, the delimiter
// (0 when the argument ends right after the letter), the value and whether a second delimiter
// closed it. Written by the command line alone.
struct delimited_option {
  char letter;
  char delimiter;
  std::string value;
  bool closed;
};
extern std::vector<delimited_option> delimited_options;
extern const std::string file_entity;  // "entity.ent", never changed
extern const std::string ptitle;       // "SKELMAR V2.3"
extern const std::string pdate;        // "Mar 07 1995"
extern std::string file_in;            // input name, with ".skm" added when it has no extension
extern std::string file_out;           // output name, given or derived

extern std::FILE* fd_in;      // description file, open while the reader loads it (reader.cpp)
// The output streams are opened by outputs.cpp, or pointed at memory by a check (check/written_dtd.cpp).
extern std::FILE* fd_out;     // output file of the run
extern std::FILE* fd_entity;  // entity.ent with -G
extern std::string in_buff;   // current description line, set by the reader
extern long record_num;       // lines fetched by the line loop, counted by read_next_line
extern std::size_t line_source;  // description offset of the line in in_buff; the reader

#endif
