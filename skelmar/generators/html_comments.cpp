// The comment lines directly above an element's defining line in the description, shown at the
// head of its section. The reader drops comment lines, so they are read from the file's bytes.
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "generators/html_page.h"
#include "places.h"

namespace html_page {

namespace {

// The lines that start with ";" right above the line at source, in file order, each without its
// ";" and one blank after it.
std::vector<std::string_view> comments_above(std::size_t source) {
  std::vector<std::string_view> lines;
  for (std::size_t start = line_start_at(source); start > 0;) {
    std::string_view line = description_line_at(start - 1);  // the line above
    if (line.empty() || line[0] != ';') break;
    line.remove_prefix(1);
    if (!line.empty() && line[0] == ' ') line.remove_prefix(1);
    lines.push_back(line);
    start = line_start_at(start - 1);
  }
  std::reverse(lines.begin(), lines.end());
  return lines;
}

bool is_blank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

// The comment lines as paragraphs: a line holding only ";" ends one.
void put_comments(const element_node* element) { put_comments_above(element->source); }

void put_comments_above(std::size_t source) {
  const std::vector<std::string_view> lines = comments_above(source);
  if (lines.empty()) return;
  put("<div class=\"comments\"><p>");
  bool empty_paragraph = true;
  for (std::string_view line : lines) {
    if (is_blank(line)) {
      if (!empty_paragraph) put("</p><p>");
      empty_paragraph = true;
      continue;
    }
    if (!empty_paragraph) put("\n");
    put_text_of(line);
    empty_paragraph = false;
  }
  put("</p></div>");
}

}  // namespace html_page
