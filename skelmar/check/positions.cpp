// Places in the description file: a byte offset into the text read from it, as the physical line
// and column that an editor shows, both counted from 1.
#include <algorithm>
#include <string>
#include <vector>

#include "check/check.h"
#include "skelmar.h"

namespace {

std::vector<std::size_t> line_starts;  // offset of the first byte of each physical line
const char* starts_of = nullptr;       // the text the table was made for
std::size_t starts_size = 0;

void make_line_starts() {
  line_starts.assign(1, 0);
  for (std::size_t at = description_text.find('\n'); at != std::string::npos;
       at = description_text.find('\n', at + 1))
    line_starts.push_back(at + 1);
  starts_of = description_text.data();
  starts_size = description_text.size();
}

}  // namespace

text_position position_in_description(std::size_t offset) {
  if (starts_of != description_text.data() || starts_size != description_text.size()) make_line_starts();
  const auto after = std::upper_bound(line_starts.begin(), line_starts.end(), offset);
  const std::size_t line = static_cast<std::size_t>(after - line_starts.begin());
  return text_position{line, offset - line_starts[line - 1] + 1};
}

std::size_t offset_in_description(const char* byte) {
  return static_cast<std::size_t>(byte - description_text.data());
}

std::string_view description_line_at(std::size_t offset) {
  const text_position place = position_in_description(offset);
  const std::size_t start = offset - (place.column - 1);
  std::size_t end = description_text.find('\n', start);
  if (end == std::string::npos) end = description_text.size();
  if (end > start && description_text[end - 1] == '\r') --end;
  return std::string_view(description_text).substr(start, end - start);
}
