// The main loop: each input line is split, tested on fields 3 and 1, and written, edited or
// followed by the lines of "entity.ent".
#include "dtdmerge.h"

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

// Copies "entity.ent" after a doctype line. It is opened at the first doctype line where that
// succeeds and then stays at its end, so it is copied at most once per run. Its lines are not
// examined.
void insert_ent() {
  std::string_view line;
  while (read_entity_line(line) > 0) write_line(line);
}

void filter_line(std::string_view line) {
  // Field 3 can only be "doctype" in a line that holds the word. Most lines do not, and for
  // them the splitter can stop after field 1.
  bool may_be_doctype = line.find(doctype_word) != std::string_view::npos;
  record_fields fields = split_record(line, FS, RS.paragraph, may_be_doctype ? 3 : 1);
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

void reset_run_state(int argc, char** argv) {
  program_name = argc > 0 && argv[0] != nullptr ? argv[0] : "dtdmerge";
  exit_status = 0;
  reset_settings();
  reset_output(1);
  close_inputs();
}

}  // namespace

// One whole run; returns the exit status.
int run_dtdmerge(int argc, char** argv) {
  reset_run_state(argc, argv);
  try {
    leading_arguments leading = scan_leading_arguments(argc, argv);
    if (leading.rejected >= 0) reject_option(argv[leading.rejected]);
    set_operands(argv + leading.first_operand, argv + argc);
    std::string_view line;
    while (read_next_record(line)) filter_line(line);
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
