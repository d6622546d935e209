// The main loop: each input line is split, tested on fields 3 and 1, and written, edited or
// followed by the lines of "entity.ent". Lines that plainly need neither are copied many at a
// time, straight from the reader's block.
#include "dtdmerge.h"

#include <cstring>
#include <new>

namespace {

constexpr std::string_view doctype_word = "doctype";

// The rows that replace an id or idref attribute row: the name from column 26, the declared
// value from column 39 and the default from column 49 (counted from 1), whatever the line had.
struct fixed_row {
  std::string_view field1;
  std::string_view row;
};

constexpr fixed_row fixed_rows[] = {
    {"id", "                         id           ID        #IMPLIED\n"},
    {"idref", "                         idref        IDREF     #IMPLIED\n"},
};

// The letter that both words of the fixed rows begin with.
constexpr char fixed_row_initial = 'i';
static_assert(fixed_rows[0].field1[0] == fixed_row_initial && fixed_rows[1].field1[0] == fixed_row_initial);

// The most bytes of plain lines handed to the writer at once, so that the output can go out in
// pieces while the rest of the block is looked at.
constexpr std::size_t most_copied_at_once = 16 * 1024;

// Copies "entity.ent" after a doctype line. It is opened at the first doctype line where that
// succeeds and then stays at its end, so it is copied at most once per run. Its lines are not
// examined.
void insert_ent() {
  input_record line;
  while (read_entity_line(line) > 0) write_line(line);
}

// At the default FS, whether a line [start, stop) that holds no "doctype" is copied unchanged
// without splitting: it is too short for too many fields, and its field 1 cannot be id or
// idref because it does not begin with their letter.
bool is_plain_line(const char* start, const char* stop) {
  if (static_cast<std::size_t>(stop - start) > longest_record_within_field_limit) return false;
  // Attribute rows start with long runs of blanks.
  while (stop - start >= 8 && std::memcmp(start, "        ", 8) == 0) start += 8;
  while (start < stop && is_default_blank(static_cast<unsigned char>(*start))) ++start;
  return start == stop || *start != fixed_row_initial;
}

// The lines [start, stop), count of them, have been handled: they go out as they stand.
void copy_lines(const char* start, const char* stop, long long count) {
  std::size_t size = static_cast<std::size_t>(stop - start);
  skip_buffered_input(size, count);
  write_copied_lines(std::string_view(start, size));
}

// Most lines of a DTD are plain lines, neither doctype lines nor id or idref rows. At the
// default settings the lines that the reader already holds are looked at here, many at a
// time, and runs of plain lines are copied straight from the reader's block; the first line
// that is not plain is left to filter_line.
void copy_plain_lines() {
  if (FS.mode != split_mode::blanks || ORS.size() != 1) return;
  const char line_end = ORS[0];
  std::string_view input = buffered_input();
  if (input.empty() || RS.terminator != line_end) return;
  const char* const end = input.data() + input.size();
  // No line that ends before the first "doctype" can hold the word; the line that reaches it is
  // left to filter_line.
  const std::size_t doctype_at = find_in_buffered_input(doctype_word);
  const char* const clear_to = doctype_at == std::string_view::npos ? end : input.data() + doctype_at;
  const char* run = input.data();
  const char* at = run;
  long long lines = 0;
  while (at < end) {
    const char* stop = static_cast<const char*>(std::memchr(at, line_end, static_cast<std::size_t>(end - at)));
    if (stop == nullptr || stop > clear_to || !is_plain_line(at, stop)) break;
    at = stop + 1;
    ++lines;
    if (static_cast<std::size_t>(at - run) < most_copied_at_once) continue;
    copy_lines(run, at, lines);
    run = at;
    lines = 0;
  }
  if (lines > 0) copy_lines(run, at, lines);
}

void filter_line(const input_record& line) {
  // Field 3 can only be "doctype" in a line that holds the word. Most lines do not, and for
  // them the splitter can stop after field 1.
  bool may_be_doctype = line.text.find(doctype_word) != std::string_view::npos;
  record_fields fields = split_record(line.text, FS, RS.paragraph, may_be_doctype ? 3 : 1);
  if (fields.too_many) stop_run("Too many fields (LIMIT: " + std::to_string(max_fields) + ")");
  // The doctype test comes first: a doctype line is never replaced, whatever its first field.
  if (fields.field3 == doctype_word) {
    write_line(line);
    insert_ent();
    return;
  }
  for (const fixed_row& fixed : fixed_rows) {
    if (fields.field1 != fixed.field1) continue;
    write_fixed_row(fixed.row);
    return;
  }
  write_line(line);
}

void reset_run_state(int argc, char** argv, int output_fd, int message_fd) {
  program_name = argc > 0 && argv[0] != nullptr ? argv[0] : "dtdmerge";
  exit_status = 0;
  reset_settings();
  reset_output(output_fd);
  reset_messages(message_fd);
  close_inputs();
}

}  // namespace

int run_dtdmerge(int argc, char** argv, int output_fd, int message_fd) {
  reset_run_state(argc, argv, output_fd, message_fd);
  try {
    leading_arguments leading = scan_leading_arguments(argc, argv);
    if (leading.rejected >= 0) reject_option(argv[leading.rejected]);
    set_operands(argv + leading.first_operand, argv + argc);
    input_record line;
    for (;;) {
      copy_plain_lines();
      if (!read_next_record(line)) break;
      filter_line(line);
    }
    finish_output();
    close_inputs();
    return exit_status;
  } catch (const run_end& end) {
    close_inputs();
    return end.status;
  } catch (const std::bad_alloc&) {
    report_out_of_memory();
    close_inputs();
    return 1;
  }
}
