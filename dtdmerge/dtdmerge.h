// dtdmerge: copies a DTD to standard output, inserts "entity.ent" after the doctype entity line
// and replaces the id and idref attribute rows by fixed rows. This header holds what the steps
// share, grouped by the file that owns it. The calls go one way: the run loop (filter.cpp) calls
// the reader, the writer and the copier of plain lines; they call the messages, which call
// nothing of the others.
#pragma once

#include <cstddef>
#include <memory>
#include <regex.h>
#include <string>
#include <string_view>

// Limits that are behaviour, not buffer sizes.
constexpr std::size_t max_line_chars = 18998;  // longest line before its line break
constexpr int line_buffer_size = 19000;        // the limit the "line too long" message names
constexpr std::size_t max_fields = 4000;       // most fields an input line may have

// ---- settings (command_line.cpp) ----

enum class split_mode {
  blanks,       // the single blank: runs of blanks, tabs and line breaks
  single_char,  // any other single character, taken literally
  every_char,   // the empty text: every character is a field
  regex         // a longer text: an extended regular expression
};

struct regex_deleter {
  void operator()(regex_t* pattern) const;
};

struct field_separator {
  split_mode mode = split_mode::blanks;
  char literal = ' ';                 // the separator of single_char
  std::shared_ptr<regex_t> pattern;   // the compiled expression of regex
};

struct record_separator {
  bool paragraph = false;  // records end at blank lines; a line break also splits fields
  char terminator = '\n';  // the character that ends a record otherwise
};

extern field_separator FS;   // how a line is cut into fields; set by an FS= operand
extern record_separator RS;  // what ends a line; set by an RS= operand
extern std::string ORS;      // written after every copied line; set by an ORS= operand

// Where the leading arguments end. option is the index of the first argument that is an
// option ("--help", "--version", or one the program does not have), or -1.
struct leading_arguments {
  int first_operand;
  int option;
};

leading_arguments scan_leading_arguments(int argc, char* const* argv);
std::string decode_escapes(std::string_view text);
bool choose_field_separator(std::string_view value, field_separator& result, std::string& problem);
record_separator choose_record_separator(std::string_view value);
void apply_assignment(std::string_view operand);
void reset_settings();

// ---- the options (info_options.cpp) ----

int answer_option(const char* argument);

// ---- fields (field_splitter.cpp) ----

// The characters that separate fields when FS is the single blank.
constexpr bool is_default_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Each field after the first needs a blank before it, so a record of this many characters
// holds at most max_fields fields (at the default FS).
constexpr std::size_t longest_record_within_field_limit = 2 * max_fields;

// Walks the fields of one record; next_field hands them out in order.
struct field_cursor {
  std::string_view record;
  const field_separator* separator;
  bool paragraph;
  std::size_t pos = 0;
  bool done = false;    // the last field has been handed out (single_char and regex)
  std::string scratch;  // NUL-terminated copy of the record for the regular expression
};

struct record_fields {
  std::string_view field1;
  std::string_view field3;
  bool too_many = false;  // more than max_fields fields
};

field_cursor start_fields(std::string_view record, const field_separator& separator, bool paragraph);
bool next_field(field_cursor& cursor, std::string_view& field);
record_fields split_record(std::string_view record, const field_separator& separator, bool paragraph,
                           std::size_t last_needed = 3);

// ---- the id and idref rows (replacement_rows.cpp) ----

// The letter that both words of the replaced rows begin with: a line whose field 1 starts
// otherwise is never replaced.
constexpr char replaced_initial = 'i';

// The fixed row, with its line break, that replaces a line whose field 1 is field1, or null.
const std::string_view* replacement_row(std::string_view field1);

// ---- input (record_reader.cpp) ----

// One line as the reader hands it out: its text, and right behind it in the reader's block the
// bytes that ended it (the RS character, the line breaks that end a paragraph, or nothing for a
// last line without a line break). Both views stay valid until the reader's block is handed
// back to it (advance_input, advance_entity_file).
struct input_record {
  std::string_view text;
  std::string_view ending;
};

// What a read gave: a line; nothing until the reader gets its block back to read into it or to
// start the next source; or nothing ever again.
enum class read_result { line, block_needed, done };

void set_operands(char* const* first, char* const* last);
void set_read_size(std::size_t most);
read_result read_next_record(input_record& record);
void advance_input();
read_result read_entity_line(input_record& line);
void advance_entity_file();
std::string_view buffered_input();
void skip_buffered_input(std::size_t bytes, long long lines);
void close_inputs();
std::string describe_input_position();

// ---- an input that is the output (output_as_input.cpp) ----

void note_output_file(int fd);
bool is_output_file(int fd);

// ---- output (output_writer.cpp) ----

void write_line(const input_record& line);
void write_copied_lines(std::string_view lines);
void write_fixed_row(std::string_view row);
void flush_output();
void finish_output();
void flush_output_quietly();
void reset_output(int fd);

// ---- the copy of plain lines (plain_line_copier.cpp) ----

void copy_plain_lines();

// How the copy looks at 64 bytes at once: the widest way that the processor has, unless one is
// chosen (for the tests; false when the processor lacks it). It holds for all later runs.
enum class window_scan { widest, portable, avx2, avx512 };
bool choose_window_scan(window_scan kind);

// ---- messages (messages.cpp) ----

// The conditions that stop a run; their texts are in one table in messages.cpp.
enum class stop_reason {
  line_too_long,
  binary_file,
  read_failed,
  too_many_fields,
  print_failed,
  printf_failed,
  bad_field_separator,
  out_of_memory,
};

// Thrown by stop_run and caught in run_dtdmerge, which ends the run with its message: value
// goes into the text, cause (the system's or the regular-expression compiler's words) after it.
struct run_stop {
  stop_reason reason;
  std::string value;
  std::string cause;
};

extern std::string program_name;  // argv[0] as given, the head of every message
extern int exit_status;           // 1 once an input was skipped

[[noreturn]] void stop_run(stop_reason reason, int error_number = 0);
[[noreturn]] void stop_run(stop_reason reason, std::string value, std::string cause);
void write_stop_message(const run_stop& stop, std::string_view position);
void report_out_of_memory();
int reject_option(const char* argument);
void warn_input_file(std::string_view name, int error_number);
void warn_input_is_output(std::string_view name);
void reset_messages(int fd);

// ---- the run (filter.cpp) ----

// Field 3 of the line after which "entity.ent" goes in; the copy of plain lines leaves every line
// that holds the word to the run.
constexpr std::string_view doctype_word = "doctype";

// One whole run, writing to output_fd for standard output and message_fd for standard error;
// returns the exit status. It can be called again: each run starts from the defaults.
int run_dtdmerge(int argc, char** argv, int output_fd = 1, int message_fd = 2);
