// Places in the description file: the table of its line starts, made once for the text that
// was read, and the findings that name places in it.
#include "places.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "functions.h"
#include "skelmar.h"

namespace {

std::vector<std::size_t> line_starts;  // offset of the first byte of each physical line
const char* starts_of = nullptr;       // the text the table was made for
std::size_t starts_size = 0;

// The table for the text now read: made again only when the reader holds another text.
const std::vector<std::size_t>& line_starts_now() {
  const std::string_view text = description_bytes();
  if (starts_of == text.data() && starts_size == text.size() && !line_starts.empty()) return line_starts;
  line_starts = line_starts_of(text);
  starts_of = text.data();
  starts_size = text.size();
  return line_starts;
}

const char* level_word(finding_level level) { return level == finding_error ? "error" : "warning"; }

bool comes_before(const finding& a, const finding& b) {
  if (a.line != b.line) return a.line < b.line;
  return a.column != b.column ? a.column < b.column : a.order < b.order;
}

}  // namespace

text_position position_in_description(std::size_t offset) {
  const std::vector<std::size_t>& starts = line_starts_now();
  offset = std::min(offset, description_bytes().size());
  const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
  const std::size_t line = static_cast<std::size_t>(after - starts.begin());
  return text_position{line, offset - starts[line - 1] + 1};
}

std::size_t line_start_at(std::size_t offset) {
  return line_starts_now()[position_in_description(offset).line - 1];
}

std::string_view description_line_at(std::size_t offset) {
  const std::size_t start = line_start_at(offset);
  return description_bytes().substr(start, line_end_at(start) - start);
}

std::size_t offset_at_position(unsigned long line, unsigned long column) {
  const std::size_t offset = offset_in_lines(line_starts_now(), line, column);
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
