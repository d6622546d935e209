// skelmar: records, lists, run settings and streams shared by the driver, the loaders, the DTD
// writer and the companion generators. Nothing else crosses source files.
#ifndef SKELMAR_H
#define SKELMAR_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <type_traits>
#include <vector>

// Maps the pages of a large new block in one call rather than by a page fault on each first touch
// of 4 KiB. Where the system has no such call, or refuses it, the pages come as they are touched.
inline void prefault(void* start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t page = 4096;
  constexpr std::size_t worth_it = 64 * 1024;
  if (bytes < worth_it) return;
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
  const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)bytes;
#endif
}

// Owns records that stay until the end of the run. They are made in blocks that never move, so
// a record keeps its address while more are added; the blocks grow from 64 records to 16384, so
// that a small description stays small and a large one takes few allocations.
template <typename record_type>
class record_store {
 public:
  record_store() = default;
  record_store(const record_store&) = delete;
  record_store& operator=(const record_store&) = delete;
  ~record_store() { clear(); }

  // A new record with every field at its start value; a failed allocation throws bad_alloc.
  record_type& emplace_back() {
    if (blocks.empty() || in_last == blocks.back().capacity) add_block();
    record_type* record = new (blocks.back().records + in_last) record_type();
    ++in_last;
    ++count;
    return *record;
  }

  std::size_t size() const { return count; }

  void clear() {
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      block& each = blocks[b];
      std::size_t made = b + 1 == blocks.size() ? in_last : each.capacity;
      for (std::size_t i = 0; i < made; ++i) each.records[i].~record_type();
      std::allocator<record_type>().deallocate(each.records, each.capacity);
    }
    blocks.clear();
    in_last = count = 0;
  }

 private:
  struct block {
    record_type* records;
    std::size_t capacity;
  };
  std::vector<block> blocks;
  std::size_t in_last = 0;  // records made in the last block
  std::size_t count = 0;

  void add_block() {
    std::size_t capacity = blocks.empty() ? 64 : blocks.back().capacity;
    if (!blocks.empty() && capacity < 16384) capacity *= 2;
    // Room first, so that the push cannot fail once the block is allocated.
    if (blocks.size() == blocks.capacity()) blocks.reserve(2 * blocks.size() + 8);
    blocks.push_back(block{std::allocator<record_type>().allocate(capacity), capacity});
    in_last = 0;
    prefault(blocks.back().records, capacity * sizeof(record_type));
  }
};

// ---- records ----------------------------------------------------------------------------------

struct line_node {  // one stored description line
  std::uint32_t length = 0;
  std::string_view text;  // a line of description_text
  line_node* prev = nullptr;
  line_node* next = nullptr;
};

struct element_node {  // one element-section line
  std::int16_t kind = 0;  // 0 ordinary, 3 duplicate or content-keyword line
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
};

struct attribute_node {  // one attribute of one element
  std::string elem_name;
  std::string attr_name;
  std::string decl_value;
  std::string default_value;
  attribute_node* next = nullptr;
  std::size_t position = 0;  // place in the attribute list, counted from 0
};

struct attribute_group {  // the attribute records of one element name, in list order
  std::string name;
  std::vector<attribute_node*> records;
};

constexpr std::int32_t general_entity = 7;
constexpr std::int32_t parameter_entity = 8;

struct entity_node {  // one declared entity name
  std::int32_t type = general_entity;
  std::size_t name_len = 0;
  std::string name;  // without the "%" of a parameter entity
  std::string text;  // replacement text with its quote characters
  entity_node* next = nullptr;
};

// Finds the first record of a name among records that are never removed: an open-addressing
// table of hashes and record pointers, at most 70 % full, compared by the record's name.
template <typename record_type>
class name_index {
 public:
  void clear() {
    slots.clear();
    used = 0;
  }

  // Makes room for count records, so that loading them never grows the table.
  void reserve(std::size_t count) {
    if (count * 10 > slots.size() * 7) rebuild(count * 10 / 7 + 1);
  }

  record_type* find(std::string_view name) const {
    if (slots.empty()) return nullptr;
    std::size_t hash = std::hash<std::string_view>()(name);
    for (std::size_t at = hash & (slots.size() - 1);; at = (at + 1) & (slots.size() - 1)) {
      const slot& s = slots[at];
      if (!s.record) return nullptr;
      if (s.hash == hash && s.record->name == name) return s.record;
    }
  }

  // Starts loading the slot where the search for name begins.
  void prefetch(std::string_view name) const {
    if (!slots.empty())
      __builtin_prefetch(&slots[std::hash<std::string_view>()(name) & (slots.size() - 1)]);
  }

  // Adds record unless a record of its name is there already.
  void add_first(record_type* record) {
    if ((used + 1) * 10 > slots.size() * 7) rebuild(slots.size() * 2);
    std::size_t hash = std::hash<std::string_view>()(record->name);
    for (std::size_t at = hash & (slots.size() - 1);; at = (at + 1) & (slots.size() - 1)) {
      slot& s = slots[at];
      if (s.record && s.hash == hash && s.record->name == record->name) return;
      if (s.record) continue;
      s = slot{hash, record};
      ++used;
      return;
    }
  }

 private:
  struct slot {
    std::size_t hash;
    record_type* record;
  };
  std::vector<slot> slots;
  std::size_t used = 0;

  void rebuild(std::size_t least) {
    std::size_t size = 16;
    while (size < least) size *= 2;
    std::vector<slot> old(size, slot{0, nullptr});
    old.swap(slots);
    for (const slot& s : old) {
      if (!s.record) continue;
      std::size_t at = s.hash & (slots.size() - 1);
      while (slots[at].record) at = (at + 1) & (slots.size() - 1);
      slots[at] = s;
    }
  }
};

// ---- lists ------------------------------------------------------------------------------------

extern std::string description_text;  // the description file's bytes, read by read_data_line
extern record_store<line_node> line_nodes;  // storage of the line store, filled by create_line
extern line_node* line0;  // head of the line store (carries no text), made by load_line0
extern line_node* linen;  // tail while loading, then the next line to hand out
extern std::int32_t got_eof;  // set when the last stored line has been handed out
extern long record_num;  // lines fetched by the line loop, counted by read_next_line

extern element_node* element0;  // document element, first of the element list
extern element_node* elementn;  // tail of the element list
extern record_store<element_node> element_nodes;  // storage of the records, filled by create_element
extern name_index<element_node> element_index;  // first record per name, kept by link_element
extern attribute_node* attribute0;  // head of the attribute list
extern attribute_node* attributen;  // tail of the attribute list
extern record_store<attribute_node> attribute_nodes;  // storage, filled by create_attribute
extern record_store<attribute_group> attribute_groups;  // storage, filled by link_attribute
extern name_index<attribute_group> attribute_index;  // the group of each element name
extern entity_node* entity0;  // head of the entity list
extern entity_node* entityn;  // tail of the entity list
extern record_store<entity_node> entity_nodes;  // storage of the records, filled by create_entity
extern name_index<entity_node> entity_index;  // record per entity name, kept by link_entity

// ---- run settings (written only by the command line) ------------------------------------------

constexpr std::int16_t type_app = 11;       // -A  Q-Runner application skeleton
constexpr std::int16_t type_dtd = 12;       // -D  skeleton DTD (default)
constexpr std::int16_t type_entities = 13;  // -X  entity declarations only
constexpr std::int16_t type_omni = 14;      // -K  OmniMark program
constexpr std::int16_t type_dd = 15;        // -Y  data dictionary
constexpr std::int16_t type_awk_refs = 20;  // -W  AWK program replacing &name;
constexpr std::int16_t type_awk_names = 21; // -Z  AWK program replacing bare names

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
extern const std::string file_entity;  // "entity.ent", never changed
extern const std::string ptitle;       // "SKELMAR V2.3"
extern const std::string pdate;        // "Mar 07 1995"
extern std::string file_in;            // input name, with ".skm" added when it has no extension
extern std::string file_out;           // output name, given or derived

// ---- streams and shared buffers ---------------------------------------------------------------

extern std::FILE* fd_in;      // description file, open while init_skelmar loads it
extern std::FILE* fd_out;     // output file of the run, opened by init_skelmar
extern std::FILE* fd_entity;  // entity.ent with -G, opened by init_skelmar
extern std::string in_buff;   // current description line, set by the reader
extern std::string out_buff;  // output line being assembled by a writer

// ---- state of the readers and writers that lasts from line to line ----------------------------

extern std::int16_t attr_state;  // 16 simple, 17 block (18 while a block header is handled)
extern std::string attr_elem_name;  // element named by the last unindented attribute line
extern std::int16_t trace_count;  // trace lines numbered so far by the content-model builder
extern std::int16_t subtrees_linked;  // 1 once link_subtrees has set every element's after
extern std::string attlist_elem;  // element of the attribute row written last
extern std::int16_t attlist_open; // 1 once an attribute-list declaration has been started

// ---- ending a run -----------------------------------------------------------------------------

struct run_end {  // thrown by fatal, caught by run_skelmar
  int status;
};

// Flushes standard output, prints message on stream and ends the run with status.
[[noreturn]] void fatal(std::FILE* stream, int status, const std::string& message);

// Copies text into a record's field; a failed allocation ends the run with message, a text or a
// function that makes the text (called only then).
template <typename message_maker>
void copy_text(std::string& field, std::string_view text, const message_maker& message) {
  try {
    field.assign(text);
  } catch (const std::bad_alloc&) {
    if constexpr (std::is_invocable_v<message_maker>)
      fatal(stdout, 1, message());
    else
      fatal(stdout, 1, message);
  }
}

// ---- driver (driver.cpp) ----------------------------------------------------------------------

int run_skelmar(int argc, char** argv);  // one whole run; returns the exit status
void reset_skelmar();                    // every list, setting and stream back to its start
void parse_cmd_line_options(int argc, char** argv);
void process_1char_options(const std::string& letters);
void process_file_args(const char* argument);
std::size_t extract_string(char delimiter, const std::string& source, std::size_t from,
                           std::string& destination);
std::int16_t read_tag_width(const std::string& value);
void init_skelmar();
void usage();
void put_text(std::FILE* stream, const std::string& text);  // writes text as it is

// ---- file names (fnsplit.cpp) -----------------------------------------------------------------

void fnsplit(const std::string& path, std::string& drive, std::string& directory,
             std::string& name, std::string& extension);
int proc_ext(std::string& field, char c);
int proc_fname(std::string& field, char c);
int reverse_str(std::string& text);

// ---- description reader and line store (reader.cpp) -------------------------------------------

bool read_data_line();
line_node* create_line(std::string_view text);
void load_line0();
void load_line();
const std::string_view* read_next_data_line();
const std::string_view* read_next_line();
std::int16_t set_rec_type();

// ---- element declarations (elements.cpp) ------------------------------------------------------

// The keyword tables form one sequence; a table is named by where it starts in it.
enum lookup_table : std::size_t {
  attr_val_table = 0,
  attr_default_table = 25,
  content_model_table = 36,
};

void load_element();
void load_element0();
std::size_t calc_level(std::int16_t& level);
std::size_t extract_ename(std::string& text, std::string& parens);
void parse_ename(std::string& text, std::string& cm, std::string& inclusion);
int validate_cm(const std::string& cm);
element_node* create_element(std::string_view text, std::int16_t level);
void link_element(element_node* record);
element_node* lookup_element(std::string_view name);
int if_connector(char c);
int validate_lookup_table(lookup_table table, std::string_view word);

// ---- attribute declarations (attributes.cpp) --------------------------------------------------

void load_attribute();
std::size_t extract_name(const std::string& text, std::string& name);
void process_simple_attr(const std::string& rest, const std::string& elem_name);
void process_complex_attr(const std::string& rest, const std::string& elem_name);
std::size_t extract_token(const std::string& text, std::size_t from, std::string& out,
                          char delimiter);
std::size_t skip_leading_blanks(const std::string& text, std::size_t from);
attribute_node* create_attribute(const std::string& elem_name, const std::string& attr_name,
                                 const std::string& decl_value, const std::string& default_value);
void link_attribute(attribute_node* record);
attribute_node* lookup_elem_attribute(const std::string& name, attribute_node* start);

// ---- entity declarations (entities.cpp) -------------------------------------------------------

void load_entity();
void load_entity0();
std::int32_t parse_entity(std::string& name, std::string& text);
entity_node* create_entity(const std::string& name, const std::string& text, std::int32_t type);
void link_entity(entity_node* record);
entity_node* lookup_entity(const std::string& name);

// ---- listings (listings.cpp) ------------------------------------------------------------------

void dump_elements();
void dump_entities();
void dump_attributes();

// ---- content models (dtd/content_model.cpp) ---------------------------------------------------

void link_subtrees();
void append_next_elem(const element_node* child, std::string& model);
void create_content_model(const element_node* element, std::string& model);
void wrap_content(const std::string& model);
void make_elem_entity(const std::string& name, const std::string& model);
void build_element_rec(element_node* element);

// ---- skeleton DTD (dtd/dtd_writer.cpp, dtd/sgml_decl.cpp) -------------------------------------

void write_skeleton_dtd();
void write_dtd_header();
void write_entities();
void build_entity_rec(const entity_node* entity);
void wrap_entity_rec();
void write_elements();
void write_attributes();
void build_attrib_rec(const attribute_node* attribute);
void exit_skelmar();
void write_default_decl();

// ---- companion generators (generators/) -------------------------------------------------------

void write_dd();  // data_dictionary.cpp
void write_dd_elements();
void write_dd_attribs(const element_node* element);

void write_app_file();  // app_file.cpp
void write_app_header();
void write_app_vars();
void write_attrib_vars();
void write_app_defs();
void write_element_var(const element_node* element);
void write_attrib_v(const attribute_node* attribute);
void write_start_def(const element_node* element);
void write_end_def(const element_node* element);

void write_awk_program();  // awk_program.cpp
void awk_write_header();
void write_awk_rec(const entity_node* entity);
void awk_write_trailer();

void write_omni_program();  // omni_program.cpp
void init_omni_program();
void write_omni_rec(const element_node* element);
void om_write_output_line(const attribute_node* attribute);

#endif
