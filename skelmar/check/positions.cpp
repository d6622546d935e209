// Places in the description file: a byte offset into the text read from it, as the physical line
// and column that an editor shows, both counted from 1.
#include <algorithm>
#include <string>
#include <vector>

#include "check/check.h"
#include "dtd/line_writer.h"
#include "skelmar.h"

namespace {

std::vector<std::size_t> line_starts;  // offset of the first byte of each physical line
const char* starts_of = nullptr;       // the text the table was made for
std::size_t starts_size = 0;

void make_line_starts(std::string_view text) {
  line_starts.assign(1, 0);
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
    line_starts.push_back(at + 1);
  starts_of = text.data();
  starts_size = text.size();
}

}  // namespace

text_position position_in_description(std::size_t offset) {
  const std::string_view text = description_bytes();
  if (starts_of != text.data() || starts_size != text.size()) make_line_starts(text);
  if (offset > text.size()) offset = text.size();
  const auto after = std::upper_bound(line_starts.begin(), line_starts.end(), offset);
  const std::size_t line = static_cast<std::size_t>(after - line_starts.begin());
  return text_position{line, offset - line_starts[line - 1] + 1};
}

std::size_t line_start_at(std::size_t offset) {
  const text_position place = position_in_description(offset);
  return line_starts[place.line - 1];
}

std::string_view description_line_at(std::size_t offset) {
  const std::string_view text = description_bytes();
  const std::size_t start = line_start_at(offset);
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  if (end > start && text[end - 1] == '\r') --end;
  return text.substr(start, end - start);
}

std::size_t source_of(const source_map& map, std::size_t offset, std::size_t fallback) {
  const source_mark* found = nullptr;
  for (const source_mark& mark : map.marks) {  // marks stand in the order written
    if (mark.offset > offset) break;
    found = &mark;
  }
  if (!found || found->source == no_source) return fallback;
  const std::size_t start = line_start_at(found->source);
  const std::size_t end = start + description_line_at(found->source).size();
  const std::size_t at = found->source + (offset - found->offset);
  return at < end ? at : (end > found->source ? end - 1 : found->source);
}
