// Every line accounted for: each word of a description line (split at blanks) either reaches the
// DTD that the same options write, as the writers' source maps tell it, or its line has a finding
// that says what became of it. The rule runs last, over the findings made so far; a word that
// nothing accounts for gets a finding of its own, so that no part of a description is dropped
// without a word. Lines of <MINIMIZATION> are judged by that section's own warnings: their words
// become a field of a declaration, which the maps do not name.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/check.h"
#include "declaration_line_comments.h"
#include "description_limits.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "modular.h"
#include "places.h"
#include "skelmar.h"

namespace {

// The rule looks at every byte of the description and of the DTD: it compares and skips eight
// bytes at a time where it can, and looks up no line by search.

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::uint64_t eight_at(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

constexpr std::uint64_t eight_blanks = 0x2020202020202020ULL;
constexpr std::uint64_t eight_reached = 0x0101010101010101ULL;

// The place of the first byte that differs in two words of eight bytes read from memory that
// are not the same.
std::size_t first_difference(std::uint64_t a, std::uint64_t b) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return static_cast<std::size_t>(__builtin_ctzll(a ^ b)) / 8;
#else
  std::size_t at = 0;
  char x[8], y[8];
  std::memcpy(x, &a, 8);
  std::memcpy(y, &b, 8);
  while (x[at] == y[at]) ++at;
  return at;
#endif
}

// Sets the first count (at most eight) of the eight marks at got to reached, the others as they
// are: one store where a loop of single bytes would be.
void reach_first(char* got, std::size_t count) {
  static const unsigned char first_ones[9][8] = {
      {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0},
      {1, 1, 1, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 0, 0, 0},
      {1, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 1, 1}};
  std::uint64_t ones = 0;
  std::memcpy(&ones, first_ones[count], 8);
  const std::uint64_t marks = eight_at(got) | ones;
  std::memcpy(got, &marks, 8);
}

// Marks reached the bytes, at most n, in which text and the description bytes agree from their
// start (got holds the marks of those bytes, and at least n of them): how many they were.
std::size_t mark_alike(const char* text, const char* bytes, char* got, std::size_t n) {
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const std::uint64_t a = eight_at(text + k);
    const std::uint64_t b = eight_at(bytes + k);
    if (a != b) {
      const std::size_t same = k + first_difference(a, b);
      reach_first(got + k, same - k);
      return same;
    }
    std::memcpy(got + k, &eight_reached, 8);
  }
  if (k == n) return k;
  if (n >= 8) {  // the last bytes, in the eight that end at n: those before k agree already
    const std::size_t base = n - 8;
    const std::uint64_t a = eight_at(text + base);
    const std::uint64_t b = eight_at(bytes + base);
    const std::size_t same = a == b ? n : base + first_difference(a, b);
    reach_first(got + base, same - base);
    return same;
  }
  while (k < n && text[k] == bytes[k]) got[k++] = 1;
  return k;
}

// The first offset from at on, before end, whose byte is not one, or end; eight is eight of one.
std::size_t first_other(const char* bytes, std::size_t at, std::size_t end, std::uint64_t eight, char one) {
  const std::size_t from = at;
  for (; at + 8 <= end; at += 8) {
    const std::uint64_t word = eight_at(bytes + at);
    if (word != eight) return at + first_difference(word, eight);
  }
  if (at < end && end - from >= 8) {  // the last eight, of which those before at are ones
    const std::uint64_t word = eight_at(bytes + end - 8);
    return word == eight ? end : end - 8 + first_difference(word, eight);
  }
  while (at < end && bytes[at] == one) ++at;
  return at;
}

// The physical lines of the description, from the places table.
class line_walk {
 public:
  explicit line_walk(std::string_view bytes)
      : bytes_(bytes), starts_(description_line_starts().data()), count_(description_line_starts().size()) {}

  std::size_t count() const { return count_; }
  std::size_t start(std::size_t line) const { return starts_[line]; }
  // Where the text of the line ends: at its line end, or at a carriage return right before it.
  std::size_t end(std::size_t line) const {
    const std::size_t end = line + 1 < count_ ? starts_[line + 1] - 1 : bytes_.size();
    return end > starts_[line] && bytes_[end - 1] == '\r' ? end - 1 : end;
  }
 private:
  std::string_view bytes_;
  const std::size_t* starts_;
  std::size_t count_;
};

// Marks the description bytes of which the text under map is a copy: each mark's piece is
// followed from its source on while the bytes agree, over the line breaks that the writers add
// (a line end and the indent of a wrapped declaration; a quoted text that runs over lines has a
// mark at each of its lines). A line end of the piece goes on to the next line only where the
// description's next line is what the piece goes on with. The first byte of each mark's source
// counts as reached too: it named what the writer made of it (a keyword, a declaration's name).
void mark_reached(const std::string& text, const source_map& map, std::vector<char>& reached) {
  const char* const bytes = description_bytes().data();
  const std::size_t size = description_bytes().size();
  const char* const copy = text.data();
  const std::size_t copy_size = text.size();
  const source_mark* const marks = map.marks.data();
  const std::size_t count = map.marks.size();
  char* const got = reached.data();
  for (std::size_t i = 0; i < count; ++i) {
    const source_mark mark = marks[i];
    if (mark.source == no_source || mark.source >= size) continue;
    got[mark.source] = 1;
    const std::size_t end = std::min(i + 1 < count ? marks[i + 1].offset : copy_size, copy_size);
    std::size_t from = mark.source;
    std::size_t at = mark.offset;
    while (at < end && from < size) {
      const std::size_t same = mark_alike(copy + at, bytes + from, got + from, std::min(end - at, size - from));
      at += same;
      from += same;
      if (at >= end || from >= size || copy[at] != '\n') break;
      // A line break of the writer's own, with its indent; blanks around it do not count.
      at = first_other(copy, at + 1, end, eight_blanks, ' ');
      for (; from < size && bytes[from] == ' '; ++from) got[from] = 1;
    }
  }
}

// The first word of line (split at blanks) whose first byte was not reached; npos when every
// word was. got holds the reached marks of the line's bytes; the bytes before indent are blanks.
std::size_t first_unreached_word(std::string_view line, const char* got, std::size_t indent) {
  const char* bytes = line.data();
  const std::size_t size = line.size();
  std::size_t at = first_other(bytes, std::min(indent, size), size, eight_blanks, ' ');
  while (at < size && is_blank(bytes[at])) ++at;
  while (at < size) {  // at is the start of a word
    if (!got[at]) return at;
    // No word starts unreached among reached bytes: on to the first byte that was not reached.
    at = first_other(got, at + 1, size, eight_reached, 1);
    if (at >= size) return std::string_view::npos;
    if (!is_blank(bytes[at])) {
      if (is_blank(bytes[at - 1])) return at;
      while (at < size && !is_blank(bytes[at])) ++at;  // the rest of a word that started reached
    }
    while (at < size && is_blank(bytes[at])) ++at;
  }
  return std::string_view::npos;
}

// The description offset where the text of the data line after the one ending at end starts
// (comments and empty lines are not stored); npos at the end of the file.
std::size_t next_data_line(std::string_view bytes, std::size_t end) {
  std::size_t at = bytes.find('\n', end);
  while (at != std::string_view::npos) {
    ++at;
    const std::size_t line_end = line_end_at(at);
    if (at >= bytes.size()) return std::string_view::npos;
    if (line_end > at && bytes[at] != ';') return at;
    at = bytes.find('\n', at);
  }
  return std::string_view::npos;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

bool starts_with(std::string_view line, std::string_view marker) { return line.substr(0, marker.size()) == marker; }

}  // namespace

void add_unaccounted_words(std::vector<finding>& findings, const written_dtd& written) {
  const std::string_view bytes = description_bytes();
  line_walk lines(bytes);
  std::vector<char> reached(bytes.size() + 1, 0);
  mark_reached(written.dtd, written.dtd_map, reached);
  mark_reached(written.entities, written.entity_map, reached);
  for (std::size_t at : line_model_parentheses())
    if (at < reached.size()) reached[at] = 1;
  for (const auto& [from, to] : written_declaration_line_comments())
    for (std::size_t at = from; at < to && at < reached.size(); ++at) reached[at] = 1;

  // The children of a "%" element: with -G their model goes to the entity file as one text, which
  // its map names by the "%" element's line alone; without -G or -N they are in no model.
  std::vector<std::pair<unsigned long, std::string>> in_no_model;
  std::vector<const element_node*> open;
  for (const element_node* element = element0; element; element = element->next) {
    while (!open.empty() && open.back()->level >= element->level) open.pop_back();
    const element_node* parent = open.empty() ? nullptr : open.back();
    open.push_back(element);
    if (!parent || parent->name.empty() || parent->name[0] != '%' || element->level != parent->level + 1) continue;
    if (entity_file && parent->source < reached.size() && reached[parent->source]) {
      reached[element->source] = 1;
      continue;
    }
    if (!entity_file && !entity_elements)
      in_no_model.emplace_back(position_in_description(element->source).line,
                               "this child of " + quoted(parent->name) + " is in no content model: the children of a "
                               "'%' element make its parameter entity with -G (or a declaration with -N)");
  }

  // The lines told a finding, and the lines over which a quoted entity text runs, which belong to
  // the entity's declaration: both by physical line, from 1.
  std::vector<char> told_at(lines.count() + 2, 0);
  for (const finding& each : findings)
    if (each.line < told_at.size()) told_at[each.line] = 1;
  auto told = [&](unsigned long line) { return line != 0 && line < told_at.size() && told_at[line]; };
  std::vector<unsigned long> owner_of(lines.count() + 2, 0);
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    const std::size_t last = entity_text_end(entity);
    if (last <= entity->text_source ||
        !std::memchr(bytes.data() + entity->text_source, '\n', last - entity->text_source))
      continue;  // closed on its own line
    const unsigned long first = position_in_description(entity->text_source).line;
    const unsigned long owner = position_in_description(entity->source).line;
    for (unsigned long line = first + 1, to = position_in_description(last).line; line <= to && line < owner_of.size();
         ++line)
      owner_of[line] = owner;
  }

  std::vector<finding> added;
  // An element line's indentation ends where its record's text starts (a line the reader cut
  // into pieces aside): the deep indentation of an outline is not read again.
  const element_node* element = element0;
  unsigned long marker = 0;
  bool in_minimization = false;
  bool in_declarations = false;
  for (std::size_t index = 0; index < lines.count(); ++index) {
    const std::size_t start = lines.start(index);
    const std::size_t end = lines.end(index);
    const std::string_view line = bytes.substr(start, end - start);
    const unsigned long number = index + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '<') {
      // A switch line, or a comment for the DTD, is told by the run when it is wrong.
      if (is_switch_line(line) || (!in_declarations && is_comment_line(line))) continue;
      const bool five = starts_with(line, "<ELEMENTS>") || starts_with(line, "<ATTRIBUTES>") ||
                        starts_with(line, "<ENTITIES>") || starts_with(line, "<MINIMIZATION>") ||
                        starts_with(line, "<DECLARATIONS>") || starts_with(line, "<GROUPS>");
      if (!in_declarations || five) {
        marker = number;
        in_minimization = starts_with(line, "<MINIMIZATION>");
        in_declarations = starts_with(line, "<DECLARATIONS>");
        if (!five && !told(number))  // an unknown marker, never told: it is dropped
          added.push_back(finding{number, 1, finding_warning,
                                  quoted(line.substr(0, line.find(' '))) +
                                      " is not a section marker and reaches no part of the DTD"});
        continue;
      }
    }
    if (in_minimization) continue;
    while (element && element->source < start) element = element->next;
    const bool indent_known = element && element->source < end && line.size() < longest_line;
    const std::size_t word = first_unreached_word(line, reached.data() + start, indent_known ? element->source - start : 0);
    if (word == std::string_view::npos) continue;
    if (told(number) || told(marker) || told(owner_of[number])) continue;
    // An attribute block's element name reaches the DTD through the rows under it.
    const std::size_t first_word = line.find_first_not_of(' ');
    if (word == 0 && line.find_first_not_of(' ', line.find(' ')) == std::string_view::npos) {
      const std::size_t row = next_data_line(bytes, end);
      if (row != std::string_view::npos && bytes[row] == ' ') {
        const std::size_t row_word = bytes.find_first_not_of(' ', row);
        if (row_word != std::string_view::npos && reached[row_word]) continue;
      }
    }
    bool special = false;
    for (const auto& [at, text] : in_no_model)
      if (at == number) {
        added.push_back(finding{number, first_word + 1, finding_warning, text});
        special = true;
        break;
      }
    if (special) continue;
    std::size_t word_end = word;
    while (word_end < line.size() && !is_blank(line[word_end])) ++word_end;
    // One finding a line: what follows the first dropped word goes with it.
    added.push_back(finding{number, word + 1, finding_warning,
                            quoted(line.substr(word, word_end - word)) +
                                " reaches no part of the DTD: the run drops it from this line"});
  }
  for (finding& each : added) findings.push_back(std::move(each));
}
