// How a run ends and how it speaks: the one helper that stops a run with a message, the writing
// of plain texts and of diagnostics, and the hook through which a check takes every diagnostic
// in place of its printing. Defined in diagnostics.cpp, but for warn_at (places.cpp).
#ifndef SKELMAR_DIAGNOSTICS_H
#define SKELMAR_DIAGNOSTICS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "skelmar.h"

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
// the name or text it is about and its description offset (no_source: the line in in_buff; for a
// located_warning, whose subject is its whole text, no place at all).
using diagnostic_catcher = void (*)(diagnostic_kind kind, std::string_view subject, std::size_t source);
extern diagnostic_catcher catch_diagnostic;  // null, or set by the check for its run

// Flushes standard output, prints message on stream and ends the run with status.
[[noreturn]] void fatal(std::FILE* stream, int status, const std::string& message);
[[noreturn]] void fatal(diagnostic_kind kind, std::FILE* stream, int status, const std::string& message,
                        std::string_view subject, std::size_t source = no_source);
// Prints a diagnostic of the run, or hands it to the catcher.
void report(diagnostic_kind kind, std::FILE* stream, std::string_view text, std::string_view subject = {},
            std::size_t source = no_source);
// A warning about a place of the description file, LINE and COL from 1, printed in the form
// compilers use (places.h); a check gets it at its description offset. The run goes on.
void warn_at(unsigned long line, unsigned long column, const std::string& text);

void put_text(std::FILE* stream, std::string_view text);  // writes text as it is
bool console_is_utf8();  // the console's character set (LC_CTYPE of the environment) is UTF-8
// After the output files are in place: 1 when a write to standard output or standard error
// failed, reported on standard error as far as it can be; else 0.
int check_console();

// ---- no memory ---------------------------------------------------------------------------------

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

#endif
