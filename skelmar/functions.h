// What each source file of skelmar offers the others, grouped by the file that defines it, in
// the order of a run. The records and the run state are in skelmar.h; the ending of a run and
// its diagnostics in diagnostics.h; places in the description in places.h; the two sections for
// what the outline cannot say in sections.h; the writers' line engine in dtd/line_writer.h.
#ifndef SKELMAR_FUNCTIONS_H
#define SKELMAR_FUNCTIONS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "skelmar.h"

// ---- driver (driver.cpp) ----------------------------------------------------------------------

int run_skelmar(int argc, char** argv);  // one whole run; returns the exit status
void write_usage(bool pause);            // the usage screen; without the pause, the help screen
void reset_skelmar();                    // every list, setting and stream back to its start
std::int16_t read_tag_width(const std::string& value);  // the -T number, for its unit test

// ---- long options (long_options.cpp) ----------------------------------------------------------

// The arguments a long option takes from argument and next (its value, or null): 0 when argument
// is no long option of ours.
int process_long_option(const std::string& argument, const char* next);
void write_long_options();  // the help screen's rows of the long options
// After the whole command line: the letters that --xml ignores or refuses, for an output chosen
// by output_letter, which has an XML form or not.
void settle_xml_options(char output_letter, bool has_xml_form);
void reset_long_options();

// ---- the tree (tree.cpp); the check has its own header, check/check.h ------------------------------

void run_tree();  // reads the description, writes nothing, prints the outline as a tree

// ---- loading the description (line_loop.cpp) -------------------------------------------------

// After open_input: reads the file into the line store, makes room for the element records,
// hands every line to the loader of its section (interpret_lines), resolves <MINIMIZATION> and
// links the outline's subtrees. What every run that reads a description does before it writes.
void load_whole_description();
void interpret_lines();  // hands every stored line to the loader of its section
bool description_stored();  // the whole file is read and stored: a diagnostic now has a line
void reset_line_loop();

// ---- description reader and line store (reader.cpp) -------------------------------------------

// Section codes that set_rec_type gives a marker line.
constexpr std::int16_t elements_section = 4;
constexpr std::int16_t attributes_section = 5;
constexpr std::int16_t entities_section = 6;
constexpr std::int16_t minimization_section = 7;
constexpr std::int16_t declarations_section = 8;
constexpr std::int16_t groups_section = 9;
constexpr std::int16_t unknown_section = 255;

void open_input();
std::size_t load_description();  // reads and closes fd_in; returns the number of stored lines
std::string_view description_bytes();  // the text of the description file, once read
// Where the text of the physical line goes on from offset ends: at its line end, or at a
// carriage return right before it (or at the end of the file).
std::size_t line_end_at(std::size_t offset);
// The pieces of text, which the loader joined from stored lines (a quoted entity text that runs
// over lines), its first byte at source: each piece's offset in the text and its description
// offset. A piece ends with its stored line (a line is stored in pieces of at most 4095 bytes;
// comments and empty lines are not stored); fewer bytes than the text's where the file ends first.
std::vector<std::pair<std::size_t, std::size_t>> stored_text_pieces(std::size_t source, std::string_view text);
// The description offset of the last byte of such a text (source for an empty one).
std::size_t stored_text_end(std::size_t source, std::string_view text);
void close_input();              // after a run that ended before the input was read
const std::string_view* read_next_data_line();
const std::string_view* read_next_line();
std::string_view peek_next_line();  // the text of the line after in_buff, empty at the end
// The text of the first line after in_buff that passed_over does not take, empty at the end.
std::string_view peek_next_line_but(bool (*passed_over)(std::string_view line));
// The next element line, switch and comment lines passed over, is deeper than level: the line in
// in_buff has children.
bool children_follow(std::int16_t level);
bool has_groups_marker();  // a line of the file begins with <GROUPS>
void visit_stored_lines(void (*visit)(std::string_view line));  // every stored line, in order
unsigned long current_line_number();  // the physical line of in_buff's line, counted from 1
std::int16_t set_rec_type();
void reset_reader();

// ---- element declarations (elements.cpp) ------------------------------------------------------

// The keyword tables form one sequence; a table is named by where it starts in it.
enum lookup_table : std::size_t {
  attr_val_table = 0,
  attr_default_table = 25,
  content_model_table = 36,
};

void reserve_elements(std::size_t lines);  // room for one record per stored line
void load_element();
// The element line in in_buff, linked after tail (the last record of its list; null for none).
void load_element_line(element_node*& tail);
// The record of in_buff's level-0 "%name" line of <GROUPS>, linked after tail, in no index.
element_node* make_group_head(element_node*& tail);
// A record of the line in in_buff named name, whose text after the name is rest (a model, a
// reference or exceptions, as after an element's name) at source, linked after tail; null, after
// the report of a repeated name, when a record of the name exists already.
element_node* add_element_line(std::string_view name, std::string_view rest, std::size_t source, std::int16_t level,
                               element_node*& tail);
void link_subtrees();  // sets every record's after, once the outline is whole
void link_subtrees_of(element_node* first);  // the same for the list that starts with first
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
// Declares the parameter entity name with the quoted text as an entity line would whose name
// stands at source and whose text opens at text_at (the switch line <IF %name "INCLUDE">).
void declare_entity_at(const std::string& name, const std::string& text, std::size_t source, std::size_t text_at);
// The offsets of the entity lines that declare name, in their order: more than one only where
// switches set them apart.
std::vector<std::size_t> entity_sources(std::string_view name);
void reset_entities();

// ---- listings (listings.cpp) ------------------------------------------------------------------

void dump_elements();
void dump_entities();
void dump_attributes();

// ---- output files (outputs.cpp) ---------------------------------------------------------------

void open_outputs();            // fd_out, and fd_entity with -G; refuses the input file
void close_outputs();           // closes them and checks that everything reached them
void close_unfinished_outputs();  // after a run that ended early
void reset_outputs();

// ---- file names (fnsplit.cpp) -----------------------------------------------------------------

void fnsplit(const std::string& path, std::string& drive, std::string& directory,
             std::string& name, std::string& extension);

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
// The minimization field of the element's declaration: its own from <MINIMIZATION>, " - o " for
// an element whose first child line is EMPTY, else the run's (" - - ", or " - o " with -M).
const std::string& minimization_field(const element_node* element);
void build_element_rec(element_node* element);
// The skeleton DTD declares the element of this record (not a repeated name, keyword, group or
// reference to one, nor a "%" element without -N).
bool skeleton_declares(const element_node* element);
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
