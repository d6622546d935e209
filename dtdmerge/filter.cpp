// The run: the leading arguments, then the loop over the input lines. Each line is split,
// tested on fields 3 and 1, and written, replaced or followed by the lines of "entity.ent".
// Runs of plain lines are copied before each line by the copy of plain lines.
#include "dtdmerge.h"

#include <new>

namespace {

enum class input_source { operands, entity_file };

// The output holds views into the reader's blocks until it is written. Before the reader reads
// into a block again, or starts the next source, the output goes out: this is the one place
// where the block passes back from the writer to the reader.
void hand_back_block(input_source source) {
  flush_output();
  if (source == input_source::operands)
    advance_input();
  else
    advance_entity_file();
}

// Copies "entity.ent" after a doctype line. It is opened at the first doctype line where that
// succeeds and then stays at its end, so it is copied at most once per run. Its lines are not
// examined.
void insert_ent() {
  input_record line;
  for (;;) {
    const read_result got = read_entity_line(line);
    if (got == read_result::done) return;
    if (got == read_result::line)
      write_line(line);
    else
      hand_back_block(input_source::entity_file);
  }
}

void filter_line(const input_record& line) {
  // Field 3 can only be "doctype" in a line that holds the word. Most lines do not, and for
  // them the splitter can stop after field 1.
  bool may_be_doctype = line.text.find(doctype_word) != std::string_view::npos;
  record_fields fields = split_record(line.text, FS, RS.paragraph, may_be_doctype ? 3 : 1);
  if (fields.too_many) stop_run(stop_reason::too_many_fields);
  // The doctype test comes first: a doctype line is never replaced, whatever its first field.
  if (fields.field3 == doctype_word) {
    write_line(line);
    insert_ent();
    return;
  }
  if (const std::string_view* row = replacement_row(fields.field1)) {
    write_fixed_row(*row);
    return;
  }
  write_line(line);
}

int filter_operands(int argc, char** argv) {
  leading_arguments leading = scan_leading_arguments(argc, argv);
  if (leading.option >= 0) return answer_option(argv[leading.option]);
  set_operands(argv + leading.first_operand, argv + argc);
  input_record line;
  for (;;) {
    copy_plain_lines();
    const read_result got = read_next_record(line);
    if (got == read_result::done) break;
    if (got == read_result::line)
      filter_line(line);
    else
      hand_back_block(input_source::operands);
  }
  finish_output();
  return exit_status;
}

// The end of a stopped run: the output so far goes out before the message, so that the two
// stay in order.
void report_stop(const run_stop& stop) {
  flush_output_quietly();
  try {
    write_stop_message(stop, describe_input_position());
  } catch (const std::bad_alloc&) {
    report_out_of_memory();
  }
}

void reset_run_state(int argc, char** argv, int output_fd, int message_fd) {
  program_name = argc > 0 && argv[0] != nullptr ? argv[0] : "dtdmerge";
  exit_status = 0;
  reset_settings();
  reset_output(output_fd);
  note_output_file(output_fd);
  reset_messages(message_fd);
  close_inputs();
}

}  // namespace

int run_dtdmerge(int argc, char** argv, int output_fd, int message_fd) {
  reset_run_state(argc, argv, output_fd, message_fd);
  int status = 1;
  try {
    status = filter_operands(argc, argv);
  } catch (const run_stop& stop) {
    report_stop(stop);
  } catch (const std::bad_alloc&) {
    flush_output_quietly();
    report_out_of_memory();
  }
  close_inputs();
  return status;
}
