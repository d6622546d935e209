// The HTML reference (--html): the document type that the run's other options write, as one
// self-contained page for the people who write documents of that type. This file writes the
// page's frame (its head, header, outline, sections, index and script) around the steps of the
// other html_*.cpp files, and holds the page while it is built.
#include <cstddef>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "generators/html_page.h"
#include "skelmar.h"

// Builds the HTML reference in one shared string, page, and writes it out in pieces.
// write_html_reference clears the state, collects and relates the entries, then has put_page
// append the parts in the order they appear. Steps in other files append to the same string and
// may flush it midway, so text once put can't be revised later.
void choose_html_output() { type_output = type_html; }

namespace html_page {

std::string page;

// Appends the text as it is, so it suits markup and text already escaped; names and other
// description texts go through put_text_of.
void put(std::string_view text) { page += text; }

void put_text_of(std::string_view text) { put_escaped(page, text); }

void flush_page(bool all) {
  constexpr std::size_t page_piece = 1 << 20;
  // Below 1 << 20 = 1048576 bytes the text stays in memory, unless all is set.
  if (!all && page.size() < page_piece) return;
  put_text(fd_out, page);
  page.clear();
}

namespace {

std::string input_name() {
  const std::size_t slash = file_in.find_last_of('/');
  // "dir/a.txt" gives "a.txt"; a path without a slash is returned whole.
  return slash == std::string::npos ? file_in : file_in.substr(slash + 1);
}

void put_head(const std::string& document) {
  put("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n<meta name=\"generator\" content=\"");
  put_text_of(ptitle);
  put("\">\n<title>");
  put_text_of(document);
  put(": document type reference</title>\n<style>");
  put(html_style);
  put("</style>\n</head>\n<body>\n");
}

std::string count_of_elements() {
  std::size_t elements = 0;
  // The negated flag adds 1 for an element and 0 for a group.
  for (const entry& each : entries) elements += !each.group;
  return std::to_string(elements) + (elements == 1 ? " element" : " elements");
}

void put_header(const std::string& document) {
  put("<header class=\"top\"><h1>Document type <code>");
  put_text_of(document);
  put("</code></h1><p class=\"about\">");
  put(count_of_elements() + ", from <code>");
  put_text_of(input_name());
  put("</code>");
  put(xml_output ? ", as the XML DTD declares them" : "");
  put("</p><form class=\"find\" role=\"search\" onsubmit=\"return false\"><label for=\"search\">Find an "
      "element"
      "</label> <input type=\"search\" id=\"search\" autocomplete=\"off\" spellcheck=\"false\" "
      "placeholder=\"name\"> <output id=\"search-count\" for=\"search\"></output></form>"
      "<ol id=\"search-results\" class=\"names\" hidden></ol></header>\n");
}

void put_side() {
  put("<nav class=\"side\" aria-label=\"Outline\"><details class=\"outline\" "
      "open><summary>Outline</summary>");
  put_tree();
  put("</details><p class=\"jump\"><a href=\"#index\">Index</a> · <a href=\"#entities\">Entities</a> · "
      "<a href=\"#notations\">Notations</a></p></nav>\n");
}

// The elements' sections in outline order, then the shared groups'.
void put_sections() {
  const diagram_links links = page_links();
  // Two passes over entries, since groups may stand between elements there but their sections come
  // after all of the elements'.
  for (const entry& each : entries)
    if (!each.group) put_section(each, links);
  bool first_group = true;
  for (const entry& each : entries) {
    if (!each.group) continue;
    // Written at the first group found, so a page without groups has no such heading.
    if (first_group) put("<h2 class=\"part\">Shared groups</h2>\n");
    first_group = false;
    put_section(each, links);
  }
  put_attribute_set_sections();
}

void put_page() {
  // The first entry gives the document type its name; without entries the name is empty, as
  // front() needs at least one.
  const std::string document = entries.empty() ? std::string() : entries.front().name;
  put_head(document);
  put_header(document);
  put("<div class=\"page\">\n");
  put_side();
  put("<main>\n");
  put_sections();
  put_index();
  put_declarations();
  put("</main>\n</div>\n<script>");
  // Put unescaped, because HTML doesn't decode character references inside a script element.
  put(html_script);
  put("</script>\n</body>\n</html>\n");
  // The rest is usually smaller than a full piece, so it has to be forced out.
  flush_page(true);
}

void reset_reference() {
  reset_entries();
  reset_xml_declarations();
  reset_attribute_rows();
  reset_attribute_sets_part();
  reset_ids();
  reset_tree();
  page.clear();
}

}  // namespace

}  // namespace html_page

void write_html_reference() {
  using namespace html_page;
  // The state outlives a call, so it is cleared before use as well as after; entries left over
  // would be listed again.
  reset_reference();
  read_description_encoding();
  if (xml_output) read_xml_declarations();
  collect_entries();
  // Relations are stored as indexes into entries, so the collection has to be complete by now.
  relate_entries();
  put_page();
  reset_reference();
}
