// Places in the description file: the table of its line starts, made once for the text that
// was read, and the findings that name places in it.
#include "places.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "declaration_line_comments.h"
#include "diagnostics.h"
#include "functions.h"
#include "skelmar.h"

namespace {

std::vector<std::size_t> line_starts;  // offset of the first byte of each physical line
const char* starts_of = nullptr;       // the text the table was made for
std::size_t starts_size = 0;

const char* level_word(finding_level level) { return level == finding_error ? "error" : "warning"; }

bool comes_before(const finding& a, const finding& b) {
  if (a.line != b.line) return a.line < b.line;
  return a.column != b.column ? a.column < b.column : a.order < b.order;
}

}  // namespace

// The table for the text now read: made again only when the reader holds another text.
const std::vector<std::size_t>& description_line_starts() {
  const std::string_view text = description_bytes();
  if (starts_of == text.data() && starts_size == text.size() && !line_starts.empty()) return line_starts;
  line_starts = line_starts_of(text);
  starts_of = text.data();
  starts_size = text.size();
  return line_starts;
}

text_position position_in_description(std::size_t offset) {
  const std::vector<std::size_t>& starts = description_line_starts();
  offset = std::min(offset, description_bytes().size());
  const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
  const std::size_t line = static_cast<std::size_t>(after - starts.begin());
  return text_position{line, offset - starts[line - 1] + 1};
}

std::size_t line_start_at(std::size_t offset) {
  return description_line_starts()[position_in_description(offset).line - 1];
}

std::string_view description_line_at(std::size_t offset) {
  const std::size_t start = line_start_at(offset);
  return description_bytes().substr(start, said_line_end(start) - start);
}

std::size_t offset_at_position(unsigned long line, unsigned long column) {
  const std::size_t offset = offset_in_lines(description_line_starts(), line, column);
  return offset == std::string::npos ? no_source : offset;
}

std::vector<std::size_t> line_starts_of(std::string_view text) {
  std::vector<std::size_t> starts(1, 0);
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
    starts.push_back(at + 1);
  return starts;
}

std::size_t offset_in_lines(const std::vector<std::size_t>& starts, unsigned long line, unsigned long column) {
  if (line == 0 || line > starts.size()) return std::string::npos;
  return starts[line - 1] + (column > 0 ? column - 1 : 0);
}

std::size_t name_source(const element_node* element) {
  const std::size_t parens = element->cm.find_first_not_of('(');
  return element->source + (parens == std::string::npos ? element->cm.size() : parens);
}

namespace {

bool is_field_blank(char c) { return c == ' ' || c == '\t'; }

// word stands at at of line as a whole word: blanks or the line's ends around it.
bool whole_word_at(std::string_view line, std::size_t at, std::string_view word) {
  const std::size_t end = at + word.size();
  return end <= line.size() && (at == 0 || is_field_blank(line[at - 1])) &&
         (end == line.size() || is_field_blank(line[end])) && std::memcmp(line.data() + at, word.data(), word.size()) == 0;
}

// The description offset of word as a whole word of line (whose first byte is at line_source),
// at or after the offset from, which then moves past it; no_source when the line lacks it.
std::size_t whole_word_place(std::string_view line, std::size_t line_source, std::string_view word,
                             std::size_t& from) {
  if (word.empty()) return no_source;
  // Mostly the word is the next one on the line.
  std::size_t at = from - line_source;
  while (at < line.size() && is_field_blank(line[at])) ++at;
  if (!whole_word_at(line, at, word))
    for (at = line.find(word, from - line_source); at != std::string_view::npos && !whole_word_at(line, at, word);)
      at = line.find(word, at + 1);
  if (at == std::string_view::npos) return no_source;
  from = line_source + at + word.size();
  return line_source + at;
}

}  // namespace

attribute_places attribute_field_places(const attribute_node* attribute, std::size_t& from) {
  attribute_places places{no_source, no_source, no_source};
  const std::size_t line_source = attribute->source;
  const std::string_view bytes = description_bytes();
  if (line_source >= bytes.size()) return places;
  const std::string_view line = bytes.substr(line_source, said_line_end(line_source) - line_source);
  if (from < line_source || from > line_source + line.size()) from = line_source;
  const bool element_line = !line.empty() && !is_field_blank(line[0]);
  if (element_line && from == line_source) {  // the names follow the element name
    std::size_t name_end = 0;
    while (name_end < line.size() && !is_field_blank(line[name_end])) ++name_end;
    from = line_source + name_end;
  }
  places.name = whole_word_place(line, line_source, attribute->attr_name, from);
  if (element_line) return places;
  std::size_t after = from;
  const std::string& value = attribute->decl_value;
  places.value = whole_word_place(line, line_source, value, after);
  // A reference written "%name" on the line is "%name;" in the record.
  if (places.value == no_source && value.size() > 1 && value[0] == '%' && value.back() == ';')
    places.value = whole_word_place(line, line_source, std::string_view(value).substr(0, value.size() - 1), after);
  places.default_value = whole_word_place(line, line_source, attribute->default_value, after);
  return places;
}

std::string format_finding(const std::string& file, unsigned long line, unsigned long column,
                           const char* level, const std::string& text) {
  std::string place = file + ":";
  if (line > 0) place += std::to_string(line) + ":" + std::to_string(column) + ":";
  return place + " " + level + ": " + text + "\n";
}

void add_finding(std::vector<finding>& findings, finding_level level, std::size_t source, std::string text) {
  const text_position at = position_in_description(source);
  findings.push_back(finding{at.line, at.column, level, std::move(text), findings.size()});
}

void add_finding_at(std::vector<finding>& findings, finding_level level, unsigned long line,
                    unsigned long column, std::string text) {
  findings.push_back(finding{line, column, level, std::move(text), findings.size()});
}

// A plain sort, whose order among equal places the order field gives: a stable sort would take a
// temporary buffer, an allocation that a run short of memory need not make.
void sort_findings(std::vector<finding>& findings) {
  std::sort(findings.begin(), findings.end(), comes_before);
}

void print_findings(std::FILE* stream, const std::string& file, std::vector<finding>& findings) {
  sort_findings(findings);
  std::string out;
  for (const finding& each : findings)
    out += format_finding(file, each.line, each.column, level_word(each.level), each.text);
  put_text(stream, out);
}

void reset_places() {
  line_starts.clear();
  starts_of = nullptr;
  starts_size = 0;
}

bool has_error(const std::vector<finding>& findings) {
  for (const finding& each : findings)
    if (each.level == finding_error) return true;
  return false;
}

// A warning about the description file: printed at once on standard error, or handed, at its
// offset, to the catcher of a check, which prints it among its findings.
void warn_at(unsigned long line, unsigned long column, const std::string& text) {
  report(located_warning, stderr, format_finding(file_in, line, column, "warning", text), text,
         offset_at_position(line, column));
}
