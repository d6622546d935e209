// The copy of plain lines: most lines of a DTD are neither doctype lines nor id or idref rows.
// At the default settings the lines that the reader already holds are looked at here, many at
// a time, and runs of plain lines are handed to the writer straight from the reader's block.
// One scan of 64 bytes at a time finds the line ends and the places where a line needs a closer
// look: an "id" (which both replaced words begin with), a NUL byte, a "do" with an "e" five
// places on (the letters of "doctype" that the scan tests). Each such line is looked at whole; what is left to the line
// filter is a line that holds "doctype" or a NUL byte, a line too long to be sure of, and a line
// that the block does not hold to its end.
#include "dtdmerge.h"

#include <cstdint>
#include <cstring>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define DTDMERGE_X86_SCANS 1
#endif

namespace {

// What both replaced words begin with: a line whose field 1 starts otherwise is never replaced.
constexpr std::string_view candidate_word = "id";

// The most bytes of plain lines handed to the writer at once, so that the output can go out in
// pieces while the rest of the block is looked at.
constexpr std::size_t most_copied_at_once = 16 * 1024;

constexpr std::size_t window = 64;

// What the scan needs of 64 bytes, a bit per byte (the lowest bit for the first byte).
struct window_bits {
  std::uint64_t ends;        // the line end
  std::uint64_t candidates;  // the first two letters of the replaced words, "id"
  std::uint64_t marks;       // a NUL byte that is data, or the "d" of a "do....e"
};

// The scan, from window to window: the lines from run to line_start are plain and not written
// yet. The scan goes no further than limit.
struct scan_state {
  const char* run;
  const char* line_start;
  long long lines;             // the lines from run to line_start
  const char* limit;
  char line_end;
  // 1 when the line at line_start is an id or idref row whose end lies in a later window: the
  // next line end replaces it by pending_row, unless a mark comes first.
  std::uint64_t row_pending;
  const std::string_view* pending_row;
};

// The part of the scan's state that changes from window to window, held in registers by the
// scans and stored back in the scan_state around each closer look.
struct scan_registers {
  const char* line_start;
  long long lines;
  std::uint64_t row_pending;
};

inline scan_registers load_registers(const scan_state& state) {
  return scan_registers{state.line_start, state.lines, state.row_pending};
}

inline void store_registers(scan_state& state, const scan_registers& held) {
  state.line_start = held.line_start;
  state.lines = held.lines;
  state.row_pending = held.row_pending;
}

// The lines [start, stop), count of them, have been handled: they go out as they stand.
void copy_lines(const char* start, const char* stop, long long count) {
  std::size_t size = static_cast<std::size_t>(stop - start);
  skip_buffered_input(size, count);
  write_copied_lines(std::string_view(start, size));
}

// The line from line_start to its end at stop is replaced by row: the plain lines before it go
// out, then the row.
void replace_line(scan_state& state, const char* stop, const std::string_view& row) {
  if (state.line_start > state.run) copy_lines(state.run, state.line_start, state.lines);
  skip_buffered_input(static_cast<std::size_t>(stop + 1 - state.line_start), 1);
  write_fixed_row(row);
  state.run = state.line_start = stop + 1;
  state.lines = 0;
}

// Whether the line filter is to take a whole line [start, stop): it holds "doctype" or a NUL
// byte that is data, or is too long for the copy to know that it has not too many fields.
bool is_for_line_filter(const char* start, const char* stop, char line_end) {
  const std::size_t size = static_cast<std::size_t>(stop - start);
  if (size > longest_record_within_field_limit) return true;
  if (line_end != '\0' && std::memchr(start, '\0', size) != nullptr) return true;
  return std::string_view(start, size).find(doctype_word) != std::string_view::npos;
}

// The fixed row for a line whose field 1 starts at first, or null. The field is at most as
// long as the longer replaced word and a byte more, so this reads at most 6 bytes from first.
const std::string_view* row_for_field_at(const char* first, char line_end) {
  constexpr std::size_t longest_word = 5;  // "idref"
  std::size_t size = 0;
  while (size <= longest_word && first[size] != line_end && !is_default_blank(static_cast<unsigned char>(first[size])))
    ++size;
  return size > longest_word ? nullptr : replacement_row(std::string_view(first, size));
}

// Whether at is the first byte of the line from line_start that is not a blank.
bool is_first_of_line(const char* line_start, const char* at) {
  constexpr std::uint64_t eight_spaces = 0x2020202020202020;
  const char* p = line_start;
  for (std::uint64_t eight; at - p >= 8; p += 8) {
    std::memcpy(&eight, p, 8);
    if (eight != eight_spaces) break;
  }
  while (p < at && is_default_blank(static_cast<unsigned char>(*p))) ++p;
  return p == at;
}

// A window with a mark, a line that may begin with a replaced word, or the end of a
// pending row, a byte at a time. An id or idref row is replaced at once when it is whole before
// limit and not for the line filter; the scan then goes on behind it. A row whose end is not in
// this window is left pending for the next. Returns where the next window starts, or null at
// the line of a mark and at a line that the line filter may have to take.
[[gnu::noinline]] const char* take_window_slowly(scan_state& state, const char* base, std::uint64_t ends,
                                                 std::uint64_t candidates, std::uint64_t marks) {
  std::uint64_t todo = ends | candidates | marks;
  if (state.row_pending != 0) {
    // The pending row ends at the first line end; a mark before it is a mark in the row.
    const std::uint64_t before_end = (ends & (0 - ends)) - 1;
    if ((marks & before_end) != 0) return nullptr;
    if (ends == 0) return base + window;
    const char* stop = base + __builtin_ctzll(ends);
    if (static_cast<std::size_t>(stop - state.line_start) > longest_record_within_field_limit) return nullptr;
    state.row_pending = 0;
    replace_line(state, stop, *state.pending_row);
    todo &= (~std::uint64_t{1}) << (stop - base);  // the bits up to the line's end are done
  }
  for (; todo != 0; todo &= todo - 1) {
    const unsigned place = static_cast<unsigned>(__builtin_ctzll(todo));
    const std::uint64_t bit = std::uint64_t{1} << place;
    const char* at = base + place;
    if ((marks & bit) != 0) return nullptr;
    if ((ends & bit) != 0) {
      if (static_cast<std::size_t>(at - state.line_start) > longest_record_within_field_limit) return nullptr;
      ++state.lines;
      state.line_start = at + 1;
      continue;
    }
    if (!is_first_of_line(state.line_start, at)) continue;
    const std::string_view* row = row_for_field_at(at, state.line_end);
    if (row == nullptr) continue;
    // Where the line ends in this window, the window's marks tell whether it is whole and clean
    // (before at there are only blanks); otherwise the later windows tell.
    const std::uint64_t later_ends = ends & (~std::uint64_t{1} << place);
    if (later_ends == 0) {
      state.row_pending = 1;
      state.pending_row = row;
      continue;  // a mark after at ends the scan here
    }
    const char* stop = base + __builtin_ctzll(later_ends);
    if ((marks & ((later_ends & (0 - later_ends)) - 1)) != 0 ||
        static_cast<std::size_t>(stop - state.line_start) > longest_record_within_field_limit)
      return nullptr;
    replace_line(state, stop, *row);
    todo &= ~std::uint64_t{0} << (stop - base);  // the bits up to the line's end are done
  }
  return base + window;
}

// Takes a window of bits at base into the scan. Returns where the next window starts, or null
// at the first line that needs a closer look (a NUL byte or the ends of "doctype") or is too
// long to be sure of; line_start is then that line's start.
[[gnu::always_inline]] inline const char* take_window(scan_state& state, scan_registers& held, const char* base,
                                                     const window_bits& bits) {
  const char* next = base + window;
  if ((bits.candidates | bits.marks | held.row_pending) != 0) {
    store_registers(state, held);
    next = take_window_slowly(state, base, bits.ends, bits.candidates, bits.marks);
    held = load_registers(state);
    if (next != base + window) return next;
  } else if (bits.ends != 0) {
    const char* first_end = base + __builtin_ctzll(bits.ends);
    if (static_cast<std::size_t>(first_end - held.line_start) > longest_record_within_field_limit) return nullptr;
    held.lines += __builtin_popcountll(bits.ends);
    held.line_start = base + (63 - __builtin_clzll(bits.ends)) + 1;
    return next;
  }
  return static_cast<std::size_t>(next - held.line_start) > longest_record_within_field_limit ? nullptr : next;
}

// Scans whole windows from state.line_start, a line's start, while limit is a window or more
// away; ends at a line that needs a closer look or when the windows run out. Each scan may read
// 6 bytes past limit.
#define DTDMERGE_SCAN_WINDOWS(state, bits_at)                                                     \
  do {                                                                                           \
    scan_registers held = load_registers(state);                                                 \
    const char* const limit = (state).limit;                                                     \
    const char line_end = (state).line_end;                                                      \
    const char* base = held.line_start;                                                          \
    while (base != nullptr && static_cast<std::size_t>(limit - base) >= window)                  \
      base = take_window(state, held, base, bits_at(base, line_end));                            \
    store_registers(state, held);                                                                \
  } while (false)

// The bits of a window one byte at a time: the scan wherever the processor has no faster way.
window_bits portable_bits(const char* base, char line_end) {
  window_bits bits{0, 0, 0};
  for (std::size_t i = 0; i < window; ++i) {
    const char c = base[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (c == line_end)
      bits.ends |= bit;
    else if (c == '\0' || (c == doctype_word[0] && base[i + 1] == doctype_word[1] && base[i + 6] == doctype_word[6]))
      bits.marks |= bit;
    else if (c == candidate_word[0] && base[i + 1] == candidate_word[1])
      bits.candidates |= bit;
  }
  return bits;
}

static_assert(doctype_word.size() == 7, "the scans look for the word's last letter six places on");
static_assert(candidate_word[0] == replaced_initial, "both replaced words begin with the candidate");

void scan_portable(scan_state& state) {
  DTDMERGE_SCAN_WINDOWS(state, portable_bits);
}

#ifdef DTDMERGE_X86_SCANS
__attribute__((target("avx2"))) inline std::uint64_t bits_of(__m256i low, __m256i high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         (std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32);
}

__attribute__((target("avx2"))) inline window_bits avx2_bits(const char* base, char line_end) {
  const __m256i end = _mm256_set1_epi8(line_end);
  const __m256i i = _mm256_set1_epi8(candidate_word[0]);
  const __m256i d = _mm256_set1_epi8(doctype_word[0]);
  const __m256i o = _mm256_set1_epi8(doctype_word[1]);
  const __m256i e = _mm256_set1_epi8(doctype_word[6]);
  const __m256i zero = _mm256_setzero_si256();
  __m256i ends[2], candidates[2], marks[2];
  for (int half = 0; half < 2; ++half) {
    const char* at = base + 32 * half;
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i c6 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 6));
    ends[half] = _mm256_cmpeq_epi8(c, end);
    candidates[half] = _mm256_and_si256(_mm256_cmpeq_epi8(c, i), _mm256_cmpeq_epi8(c1, d));
    const __m256i word = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(c, d), _mm256_cmpeq_epi8(c1, o)),
                                          _mm256_cmpeq_epi8(c6, e));
    marks[half] = _mm256_or_si256(word, _mm256_andnot_si256(ends[half], _mm256_cmpeq_epi8(c, zero)));
  }
  return window_bits{bits_of(ends[0], ends[1]), bits_of(candidates[0], candidates[1]), bits_of(marks[0], marks[1])};
}

__attribute__((target("avx2"))) void scan_avx2(scan_state& state) {
  DTDMERGE_SCAN_WINDOWS(state, avx2_bits);
}

__attribute__((target("avx512f,avx512bw"))) inline window_bits avx512_bits(const char* base, char line_end) {
  const __m512i c = _mm512_loadu_si512(base);
  const __m512i c1 = _mm512_loadu_si512(base + 1);
  const __m512i c6 = _mm512_loadu_si512(base + 6);
  const std::uint64_t ends = _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8(line_end));
  const std::uint64_t i = _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8(candidate_word[0]));
  const std::uint64_t candidates = _mm512_mask_cmpeq_epi8_mask(i, c1, _mm512_set1_epi8(candidate_word[1]));
  const std::uint64_t d = _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8(doctype_word[0]));
  const std::uint64_t o = _mm512_mask_cmpeq_epi8_mask(d, c1, _mm512_set1_epi8(doctype_word[1]));
  const std::uint64_t word = _mm512_mask_cmpeq_epi8_mask(o, c6, _mm512_set1_epi8(doctype_word[6]));
  const std::uint64_t nuls = _mm512_testn_epi8_mask(c, c) & ~ends;
  return window_bits{ends, candidates, word | nuls};
}

__attribute__((target("avx512f,avx512bw"))) void scan_avx512(scan_state& state) {
  DTDMERGE_SCAN_WINDOWS(state, avx512_bits);
}
#endif
#undef DTDMERGE_SCAN_WINDOWS

using window_scanner = void (*)(scan_state&);

window_scanner widest_scanner() {
#ifdef DTDMERGE_X86_SCANS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw")) return scan_avx512;
  if (__builtin_cpu_supports("avx2")) return scan_avx2;
#endif
  return scan_portable;
}

window_scanner scanner = widest_scanner();

// Field 1 of a line [start, stop) at the default FS.
std::string_view first_field(const char* start, const char* stop) {
  while (start < stop && is_default_blank(static_cast<unsigned char>(*start))) ++start;
  const char* end = start;
  while (end < stop && !is_default_blank(static_cast<unsigned char>(*end))) ++end;
  return std::string_view(start, static_cast<std::size_t>(end - start));
}

}  // namespace

// Copies the plain lines at the reader's place, and replaces the id and idref rows among them.
// The scan stops at each line that needs a closer look; a line that is not for the line filter
// is split here as the line filter would split it: it holds no "doctype" and is too short for
// too many fields, so it is replaced when its field 1 is a replaced word, or else copied with
// the run.
void copy_plain_lines() {
  if (FS.mode != split_mode::blanks || ORS.size() != 1) return;
  const char line_end = ORS[0];
  std::string_view input = buffered_input();
  if (input.empty() || RS.terminator != line_end) return;
  const char* const end = input.data() + input.size();
  scan_state state{input.data(), input.data(), 0, end, line_end, 0, nullptr};
  for (;;) {
    const std::size_t left = static_cast<std::size_t>(end - state.run);
    state.limit = left > most_copied_at_once ? state.run + most_copied_at_once : end;
    scanner(state);
    // The line at line_start is looked at whole.
    state.row_pending = 0;
    const char* at = state.line_start;
    const char* stop = static_cast<const char*>(std::memchr(at, line_end, static_cast<std::size_t>(state.limit - at)));
    if (stop == nullptr) {
      // The line does not end before limit: the next piece starts with it, if there is one.
      const bool more = at > state.run && state.limit != end;
      if (at > state.run) copy_lines(state.run, at, state.lines);
      if (!more) return;
      state.run = at;
      state.lines = 0;
    } else if (is_for_line_filter(at, stop, line_end)) {
      if (at > state.run) copy_lines(state.run, at, state.lines);
      return;
    } else if (const std::string_view* row = replacement_row(first_field(at, stop))) {
      replace_line(state, stop, *row);
    } else {
      ++state.lines;
      state.line_start = stop + 1;
    }
  }
}

bool choose_window_scan(window_scan kind) {
  switch (kind) {
    case window_scan::widest:
      scanner = widest_scanner();
      return true;
    case window_scan::portable:
      scanner = scan_portable;
      return true;
    case window_scan::avx2:
#ifdef DTDMERGE_X86_SCANS
      if (!__builtin_cpu_supports("avx2")) return false;
      scanner = scan_avx2;
      return true;
#else
      return false;
#endif
    case window_scan::avx512:
#ifdef DTDMERGE_X86_SCANS
      if (!__builtin_cpu_supports("avx512bw")) return false;
      scanner = scan_avx512;
      return true;
#else
      return false;
#endif
  }
  return false;
}
