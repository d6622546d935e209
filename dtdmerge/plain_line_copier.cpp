// The copy of plain lines: most lines of a DTD are neither doctype lines nor id or idref rows.
// At the default settings the lines that the reader already holds are looked at here, many at
// a time, and runs of plain lines are handed to the writer straight from the reader's block.
// What it leaves to the line filter is the line that may hold "doctype", a line too long to be
// sure of, and a line that the block does not hold to its end.
#include "dtdmerge.h"

#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view doctype_word = "doctype";

// The most bytes of plain lines handed to the writer at once, so that the output can go out in
// pieces while the rest of the block is looked at.
constexpr std::size_t most_copied_at_once = 16 * 1024;

// Where a scan over plain lines stopped: at the start of a line that it did not take. When the
// scan saw the line's first character (the replaced rows' initial) and the line's end, they are
// given too; otherwise they are null.
struct plain_run_end {
  const char* line = nullptr;
  const char* first = nullptr;
  const char* stop = nullptr;
};

#ifdef __SSE2__
// The first character of [start, stop) that is not a default blank, or stop. Attribute rows
// start with long runs of spaces, which are passed 16 at a time.
const char* first_non_blank(const char* start, const char* stop) {
  const __m128i space = _mm_set1_epi8(' ');
  while (stop - start >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
    const unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, space)));
    if (spaces != 0xFFFF) {
      start += __builtin_ctz(~spaces);
      break;
    }
    start += 16;
  }
  while (start < stop && is_default_blank(static_cast<unsigned char>(*start))) ++start;
  return start;
}
#else
const char* first_non_blank(const char* start, const char* stop) {
  // Attribute rows start with long runs of blanks.
  while (stop - start >= 8 && std::memcmp(start, "        ", 8) == 0) start += 8;
  while (start < stop && is_default_blank(static_cast<unsigned char>(*start))) ++start;
  return start;
}
#endif

// At the default FS, whether a line [start, stop) that holds no "doctype" is copied unchanged
// without splitting: it is too short for too many fields, and its field 1 cannot be id or
// idref because it does not begin with their letter.
bool is_plain_line(const char* start, const char* stop) {
  if (static_cast<std::size_t>(stop - start) > longest_record_within_field_limit) return false;
  const char* first = first_non_blank(start, stop);
  return first == stop || *first != replaced_initial;
}

// Steps over the whole plain lines from at, each ended by line_end before limit, one at a time;
// stops at the first line that is not plain or does not end before limit.
plain_run_end skip_plain_lines_singly(const char* at, const char* limit, char line_end, long long& lines) {
  while (at < limit) {
    const char* stop = static_cast<const char*>(std::memchr(at, line_end, static_cast<std::size_t>(limit - at)));
    if (stop == nullptr || !is_plain_line(at, stop)) break;
    at = stop + 1;
    ++lines;
  }
  return plain_run_end{at, nullptr, nullptr};
}

#ifdef __SSE2__
// The places of c in 64 bytes, as the bits of a number: a bit per byte.
std::uint64_t places_of(const char* bytes, char c) {
  const __m128i wanted = _mm_set1_epi8(c);
  std::uint64_t places = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
    places |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)))} << (16 * i);
  }
  return places;
}

// skip_plain_lines_singly with the line ends of 64 bytes found at once. A line longer than the
// field limit shows as a long distance between line ends; the bytes after the last whole window
// are looked at one line at a time.
plain_run_end skip_plain_lines(const char* at, const char* limit, char line_end, long long& lines) {
  constexpr std::size_t window = 64;
  const char* line_start = at;  // start of the line that the window has reached
  const char* base = at;
  while (static_cast<std::size_t>(limit - base) >= window) {
    for (std::uint64_t ends = places_of(base, line_end); ends != 0; ends &= ends - 1) {
      const char* stop = base + __builtin_ctzll(ends);
      if (static_cast<std::size_t>(stop - line_start) > longest_record_within_field_limit)
        return plain_run_end{line_start, nullptr, nullptr};
      const char* first = first_non_blank(line_start, stop);
      if (first < stop && *first == replaced_initial) return plain_run_end{line_start, first, stop};
      ++lines;
      line_start = stop + 1;
    }
    base += window;
  }
  return skip_plain_lines_singly(line_start, limit, line_end, lines);
}
#else
plain_run_end skip_plain_lines(const char* at, const char* limit, char line_end, long long& lines) {
  return skip_plain_lines_singly(at, limit, line_end, lines);
}
#endif

// The lines [start, stop), count of them, have been handled: they go out as they stand.
void copy_lines(const char* start, const char* stop, long long count) {
  std::size_t size = static_cast<std::size_t>(stop - start);
  skip_buffered_input(size, count);
  write_copied_lines(std::string_view(start, size));
}

// The field that begins at first and ends at a default blank or at stop.
std::string_view field_from(const char* first, const char* stop) {
  const char* end = first;
  while (end < stop && !is_default_blank(static_cast<unsigned char>(*end))) ++end;
  return std::string_view(first, static_cast<std::size_t>(end - first));
}

// Field 1 of a line [start, stop) at the default FS.
std::string_view first_field(const char* start, const char* stop) {
  while (start < stop && is_default_blank(static_cast<unsigned char>(*start))) ++start;
  return field_from(start, stop);
}

}  // namespace

// Copies the plain lines at the reader's place, and replaces the id and idref rows among them.
// A line that begins with the replaced rows' initial is split here as the line filter would
// split it: it holds no "doctype" and is too short for too many fields, so it is replaced when
// its field 1 is a replaced word, or else copied with the run.
void copy_plain_lines() {
  if (FS.mode != split_mode::blanks || ORS.size() != 1) return;
  const char line_end = ORS[0];
  std::string_view input = buffered_input();
  if (input.empty() || RS.terminator != line_end) return;
  const char* const end = input.data() + input.size();
  // No line that ends before the first "doctype" can hold the word; the line that reaches it is
  // left to the line filter. (The search may look past the end of what may be copied: past a
  // NUL byte, for one.)
  const std::size_t doctype_at = find_in_buffered_input(doctype_word);
  const char* const clear_to = doctype_at < input.size() ? input.data() + doctype_at : end;
  const char* run = input.data();  // the lines from run to at are plain and not written yet
  const char* at = run;
  long long lines = 0;
  for (;;) {
    const char* limit =
        static_cast<std::size_t>(clear_to - run) > most_copied_at_once ? run + most_copied_at_once : clear_to;
    const plain_run_end found = skip_plain_lines(at, limit, line_end, lines);
    at = found.line;
    const char* stop = found.stop;
    if (stop == nullptr && at < limit) {
      const char* from = found.first != nullptr ? found.first : at;
      stop = static_cast<const char*>(std::memchr(from, line_end, static_cast<std::size_t>(limit - from)));
    }
    if (stop == nullptr || static_cast<std::size_t>(stop - at) > longest_record_within_field_limit) {
      const bool more = stop == nullptr && at > run && limit != clear_to;
      if (at > run) copy_lines(run, at, lines);
      if (!more) return;
      run = at;
      lines = 0;
      continue;
    }
    const std::string_view* row =
        replacement_row(found.first != nullptr ? field_from(found.first, stop) : first_field(at, stop));
    if (row == nullptr) {
      at = stop + 1;
      ++lines;
      continue;
    }
    if (at > run) copy_lines(run, at, lines);
    skip_buffered_input(static_cast<std::size_t>(stop + 1 - at), 1);
    write_fixed_row(*row);
    run = at = stop + 1;
    lines = 0;
  }
}
