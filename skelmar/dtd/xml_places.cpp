// The XML DTD's warnings at their description lines, and where words stand on those lines. The
// warnings are located findings of the shared places table, sorted once when the DTD is written.
#include "dtd/xml_places.h"

#include <algorithm>
#include <vector>

#include "declaration_line_comments.h"
#include "diagnostics.h"
#include "functions.h"
#include "places.h"

namespace {

std::vector<finding> warnings;

}  // namespace

void warn_xml_line(unsigned long line, unsigned long column, std::string text) {
  add_finding_at(warnings, finding_warning, line, column, std::move(text));
}

void warn_xml(std::size_t source, std::string text) {
  add_finding(warnings, finding_warning, std::min(source, description_bytes().size()), std::move(text));
}

void print_xml_warnings() {
  sort_findings(warnings);
  for (const finding& each : warnings) warn_at(each.line, each.column, each.text);
  warnings.clear();
}

std::size_t line_end(std::size_t source) { return said_line_end(source); }

std::size_t find_on_line(std::size_t source, std::string_view text, std::size_t from) {
  const std::string_view bytes = description_bytes();
  const std::size_t end = line_end(source);
  const std::size_t start = std::min(source + from, end);
  if (text.empty()) return start;
  const std::size_t at = bytes.substr(0, end).find(text, start);
  return at == std::string_view::npos ? start : at;
}

void reset_xml_places() { warnings.clear(); }

std::size_t find_value_on_line(const attribute_node* attribute, std::size_t from) {
  const std::string& value = attribute->decl_value;
  std::size_t at = find_on_line(attribute->source, value, from);
  // A reference written "%name" on the line is "%name;" in the record.
  if (value.size() > 1 && value[0] == '%' && value.back() == ';' && at == std::min(attribute->source + from, line_end(attribute->source)))
    at = find_on_line(attribute->source, std::string_view(value).substr(0, value.size() - 1), from);
  return at;
}
