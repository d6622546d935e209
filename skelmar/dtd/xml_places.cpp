// The XML DTD's warnings at their description lines, and where words stand on those lines.
#include "dtd/xml_places.h"

#include <algorithm>
#include <vector>

#include "sections.h"
#include "skelmar.h"

namespace {

struct xml_warning {
  unsigned long line;    // physical line of the description file, from 1
  unsigned long column;  // from 1
  std::size_t order;     // warnings at one place keep the order in which they were made
  std::string text;
};

std::vector<xml_warning> warnings;
std::vector<std::size_t> line_starts;  // description offset of each line, made for the first warning

}  // namespace

void warn_xml_line(unsigned long line, unsigned long column, std::string text) {
  warnings.push_back(xml_warning{line, column, warnings.size(), std::move(text)});
}

void warn_xml(std::size_t source, std::string text) {
  const std::string_view bytes = description_bytes();
  if (line_starts.empty()) {
    line_starts.push_back(0);
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1))
      line_starts.push_back(at + 1);
  }
  source = std::min(source, bytes.size());
  const auto line = std::upper_bound(line_starts.begin(), line_starts.end(), source) - 1;
  warn_xml_line(static_cast<unsigned long>(line - line_starts.begin()) + 1,
                static_cast<unsigned long>(source - *line) + 1, std::move(text));
}

void print_xml_warnings() {
  std::sort(warnings.begin(), warnings.end(), [](const xml_warning& a, const xml_warning& b) {
    if (a.line != b.line) return a.line < b.line;
    return a.column != b.column ? a.column < b.column : a.order < b.order;
  });
  for (const xml_warning& each : warnings) warn_at(each.line, each.column, each.text);
  warnings.clear();
}

std::size_t line_end(std::size_t source) {
  const std::string_view bytes = description_bytes();
  std::size_t end = std::min(bytes.find('\n', source), bytes.size());
  if (end > source && bytes[end - 1] == '\r') --end;
  return end;
}

std::size_t find_on_line(std::size_t source, std::string_view text, std::size_t from) {
  const std::string_view bytes = description_bytes();
  const std::size_t end = line_end(source);
  const std::size_t start = std::min(source + from, end);
  if (text.empty()) return start;
  const std::size_t at = bytes.substr(0, end).find(text, start);
  return at == std::string_view::npos ? start : at;
}

void reset_xml_places() {
  warnings.clear();
  line_starts.clear();
}
