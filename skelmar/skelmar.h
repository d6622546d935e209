// skelmar: the records, the run state, and what each source file offers the others. Nothing else
// crosses source files; the storage and the indexes of the records belong to their loaders.
#ifndef SKELMAR_H
#define SKELMAR_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// ---- records ----------------------------------------------------------------------------------

constexpr std::int16_t ordinary_element = 0;
// A line that repeats an earlier element name, or holds a content keyword: a child in its
// parent's model, but no declaration or handler of its own.
constexpr std::int16_t child_only_element = 3;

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

// Run settings: written only by the command line (driver.cpp).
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
extern const std::string file_entity;  // "entity.ent", never changed
extern const std::string ptitle;       // "SKELMAR V2.3"
extern const std::string pdate;        // "Mar 07 1995"
extern std::string file_in;            // input name, with ".skm" added when it has no extension
extern std::string file_out;           // output name, given or derived

extern std::FILE* fd_in;      // description file, open while the reader loads it (reader.cpp)
extern std::FILE* fd_out;     // output file of the run (outputs.cpp)
extern std::FILE* fd_entity;  // entity.ent with -G (outputs.cpp)
extern std::string in_buff;   // current description line, set by the reader
extern long record_num;       // lines fetched by the line loop, counted by read_next_line
extern std::size_t line_source;  // description offset of the line in in_buff; the reader
extern std::int16_t check_description;  // --check  report mistakes at their lines, write no file
extern std::int16_t print_tree;         // --tree  print the outline as a tree, write no file

// ---- driver (driver.cpp) ----------------------------------------------------------------------

int run_skelmar(int argc, char** argv);  // one whole run; returns the exit status
void write_usage(bool pause);            // the usage screen; without the pause, the help screen

// ---- long options (long_options.cpp), the check (check/) and the tree (tree.cpp) ---------------

bool process_long_option(const std::string& argument);  // false: not a long option of ours
void write_long_options();  // the help screen's rows of the long options
// After the whole command line: the letters that --xml ignores or refuses, for an output chosen
// by output_letter, which has an XML form or not.
void settle_xml_options(char output_letter, bool has_xml_form);
void reset_long_options();
int run_check();  // reads the description, writes nothing, prints the findings; the status
void run_tree();  // reads the description, writes nothing, prints the outline as a tree
void reset_skelmar();                    // every list, setting and stream back to its start
std::int16_t read_tag_width(const std::string& value);  // the -T number, for its unit test

// ---- ending a run (run_end.cpp) ---------------------------------------------------------------

struct run_end {  // thrown by fatal, caught by run_skelmar
  int status;
};

// What a message of the run says, so that a check can say it at its line instead of printing it.
enum diagnostic_kind : std::int16_t {
  console_text,        // not a diagnostic: listings, traces, a line end between outputs
  continuation_text,   // the second line of a diagnostic already reported
  run_stopped,         // any other fatal condition: a file, no memory
  tab_in_line,
  marks_too_long,
  model_too_big,
  element_name_long,   // -L
  duplicate_element,
  occurs_after_connector,
  attribute_element_unknown,
  attribute_name_missing,
  declared_value_unknown,
  default_unknown,
  duplicate_entity,
  entity_name_long,
  entity_text_missing,
  located_warning,     // a warning at a line and column of the description (warn_at)
};

// Takes, in place of the printing, every diagnostic of a run that a check is making: its kind,
// the name or text it is about and its description offset (no_source: the line in in_buff).
using diagnostic_catcher = void (*)(diagnostic_kind kind, std::string_view subject, std::size_t source);
extern diagnostic_catcher catch_diagnostic;  // null, or set by the check for its run

// Flushes standard output, prints message on stream and ends the run with status.
[[noreturn]] void fatal(std::FILE* stream, int status, const std::string& message);
[[noreturn]] void fatal(diagnostic_kind kind, std::FILE* stream, int status, const std::string& message,
                        std::string_view subject, std::size_t source = no_source);
void put_text(std::FILE* stream, std::string_view text);  // writes text as it is
bool console_is_utf8();  // the console's character set (LC_CTYPE of the environment) is UTF-8
// After the output files are in place: 1 when a write to standard output or standard error
// failed, reported on standard error as far as it can be; else 0.
int check_console();
// Prints a diagnostic of the run, or hands it to the catcher.
void report(diagnostic_kind kind, std::FILE* stream, std::string_view text, std::string_view subject = {},
            std::size_t source = no_source);
// A warning about a place of the description file, LINE and COL from 1, in the form compilers
// use; a check gets it at its description offset. The run goes on. (places.cpp)
void warn_at(unsigned long line, unsigned long column, const std::string& text);

// Ends the run for want of memory with message: a text, or a function that makes the text
// (called only then).
template <typename message_maker>
[[noreturn]] void fatal_no_memory(const message_maker& message) {
  if constexpr (std::is_invocable_v<message_maker>)
    fatal(stdout, 1, message());
  else
    fatal(stdout, 1, message);
}

// A new record from store, or the end of the run with message when there is no memory for it.
template <typename store_type, typename message_maker>
auto& make_record(store_type& store, const message_maker& message) {
  try {
    return store.emplace_back();
  } catch (const std::bad_alloc&) {
    fatal_no_memory(message);
  }
}

// Copies text into a record's field, or ends the run with message when there is no memory.
template <typename message_maker>
void copy_text(std::string& field, std::string_view text, const message_maker& message) {
  try {
    field.assign(text);
  } catch (const std::bad_alloc&) {
    fatal_no_memory(message);
  }
}

// ---- output files (outputs.cpp) ---------------------------------------------------------------

void open_outputs();            // fd_out, and fd_entity with -G; refuses the input file
void close_outputs();           // closes them and checks that everything reached them
void close_unfinished_outputs();  // after a run that ended early
void reset_outputs();

// ---- file names (fnsplit.cpp) -----------------------------------------------------------------

void fnsplit(const std::string& path, std::string& drive, std::string& directory,
             std::string& name, std::string& extension);

// ---- description reader and line store (reader.cpp) -------------------------------------------

// Section codes that set_rec_type gives a marker line.
constexpr std::int16_t elements_section = 4;
constexpr std::int16_t attributes_section = 5;
constexpr std::int16_t entities_section = 6;
constexpr std::int16_t minimization_section = 7;
constexpr std::int16_t declarations_section = 8;
constexpr std::int16_t unknown_section = 255;

void open_input();
std::size_t load_description();  // reads and closes fd_in; returns the number of stored lines
std::string_view description_bytes();  // the text of the description file, once read
// Where the text of the physical line goes on from offset ends: at its line end, or at a
// carriage return right before it (or at the end of the file).
std::size_t line_end_at(std::size_t offset);
void close_input();              // after a run that ended before the input was read
const std::string_view* read_next_data_line();
const std::string_view* read_next_line();
std::string_view peek_next_line();  // the text of the line after in_buff, empty at the end
unsigned long current_line_number();  // the physical line of in_buff's line, counted from 1
std::int16_t set_rec_type();
void reset_reader();

// ---- loading the description (line_loop.cpp) -------------------------------------------------

// After open_input: reads the file into the line store, makes room for the element records,
// hands every line to the loader of its section (interpret_lines), resolves <MINIMIZATION> and
// links the outline's subtrees. What every run that reads a description does before it writes.
void load_whole_description();
void interpret_lines();  // hands every stored line to the loader of its section
bool description_stored();  // the whole file is read and stored: a diagnostic now has a line
void reset_line_loop();

// ---- element declarations (elements.cpp) ------------------------------------------------------

// The keyword tables form one sequence; a table is named by where it starts in it.
enum lookup_table : std::size_t {
  attr_val_table = 0,
  attr_default_table = 25,
  content_model_table = 36,
};

void reserve_elements(std::size_t lines);  // room for one record per stored line
void load_element();
void link_subtrees();  // sets every record's after, once the outline is whole
element_node* lookup_element(std::string_view name);
int if_connector(char c);
int validate_lookup_table(lookup_table table, std::string_view word);
void reset_elements();
// The element-line splitters, outside the file only for their unit tests.
std::size_t calc_level(std::int16_t& level);
std::string_view parse_ename(std::string_view text, std::string& cm, std::string& spare,
                             std::string_view& inclusion);
int validate_cm(const std::string& cm);

// ---- attribute declarations (attributes.cpp) --------------------------------------------------

void load_attribute();
std::size_t skip_leading_blanks(const std::string& text, std::size_t from);
attribute_node* lookup_elem_attribute(const std::string& name, attribute_node* start);
void reset_attributes();

// ---- entity declarations (entities.cpp) -------------------------------------------------------

void load_entity();
void reset_entities();

// ---- listings (listings.cpp) ------------------------------------------------------------------

void dump_elements();
void dump_entities();
void dump_attributes();

// ---- content models (dtd/content_model.cpp) ---------------------------------------------------

struct model_child {  // where the text of a child starts in the model text built last
  std::size_t offset;
  const element_node* child;
};

void create_content_model(const element_node* element, std::string& model);
const std::vector<model_child>& model_children();  // of the model that was built last
// The content keyword (EMPTY, CDATA, RCDATA, ANY) that a model text stands for, "(#PCDATA)" for
// a leaf's, or null for a model written as a group.
const char* keyword_content(const std::string& model);
// What the element declaration of the skeleton DTD gives as content for a model text: a content
// keyword, or the model closed.
std::string declared_content(const std::string& model);
void build_element_rec(element_node* element);
void reset_content_models();

// ---- skeleton DTD (dtd/dtd_writer.cpp, dtd/sgml_decl.cpp) -------------------------------------

void write_skeleton_dtd();
void write_entities();
void exit_skelmar();
void write_default_decl();
void reset_dtd_writer();

// ---- XML DTD (dtd/xml_writer.cpp) -------------------------------------------------------------

void write_xml_dtd();       // the DTD with --xml
void write_xml_entities();  // the entity declarations with -X --xml
void reset_xml_writer();

// ---- companion generators (generators/) -------------------------------------------------------

void write_dd();            // data_dictionary.cpp
void write_app_file();      // app_file.cpp
void write_awk_program();   // awk_program.cpp
void write_omni_program();  // omni_program.cpp

#endif
