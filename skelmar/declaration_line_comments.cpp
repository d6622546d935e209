// A comment for the DTD at the end of an element line or an attribute line: "tt (%inline)*
// <!-- teletype -->" (after the name, the model or the exceptions), "charset %Charset #IMPLIED
// <!-- char encoding -->" or "tt %attrs <!-- %coreattrs, %i18n -->". The line means what it means
// without it; the SGML DTD gets the comment inside the declaration, after the part it follows, as
// DTDs write such comments: "<!ELEMENT tt - - ((%inline;)*) -- teletype -- >", the row
// "charset CDATA #IMPLIED -- char encoding --" (in an attribute set's text too). XML has no
// comments inside declarations: the XML DTD gets it right after the declaration, "<!ELEMENT ...>
// <!-- teletype -->". Before, such a text was a mistake that --check reported (no exception
// group after a model, a word that is no attribute): no description meant anything by it.
#include "declaration_line_comments.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dtd/dtd_layout.h"
#include "dtd/xml_writer.h"
#include "functions.h"
#include "modular.h"
#include "skelmar.h"

namespace {

struct line_comment {
  std::size_t line;     // description offset of the line
  std::size_t text;     // of its first byte that is no blank: an element line's record starts there
  std::size_t end;      // of the byte after what the line says without the comment
  std::size_t source;   // of its "<!--"
  std::string comment;  // "<!-- text -->", as written
  std::string inner;    // the text between the markers, without the blanks at its ends
  std::string sgml;     // the text for an SGML comment: "--" parted
  bool block_row = false;  // a row of an attribute block: every record of the line is the row
  mutable bool written = false;    // a declaration of the DTD being written holds it
  std::string last_row;    // a first-column attribute line's: the name of its last row
};

std::vector<line_comment> comments;  // in line order
std::unordered_map<const attribute_node*, std::size_t> by_row;
std::vector<std::size_t> xml_waiting;  // comments of rows whose declaration has not ended

// The comment of the line that holds offset.
const line_comment* comment_of_line(std::size_t offset) {
  auto after = std::upper_bound(comments.begin(), comments.end(), offset,
                                [](std::size_t value, const line_comment& one) { return value < one.line; });
  if (after == comments.begin()) return nullptr;
  const line_comment& found = *(after - 1);
  return offset < found.end ? &found : nullptr;
}

// The comment of the line whose own record is element (not one that a piece of a model on the
// line made).
const line_comment* comment_of_element(const element_node* element) {
  if (comments.empty() || !element) return nullptr;
  const line_comment* found = comment_of_line(element->source);
  return found && found->text == element->source ? found : nullptr;
}

std::string bare_name(std::string_view name) {
  if (!name.empty() && name.front() == '%') name.remove_prefix(1);
  if (!name.empty() && name.back() == ';') name.remove_suffix(1);
  return std::string(name);
}

const line_comment* comment_of_row(const attribute_row& row) {
  const line_comment* found = comment_of_line(row.row_source);
  if (!found) return nullptr;
  if (found->block_row || bare_name(row.name) == found->last_row) return found;
  return nullptr;
}

std::string sgml_field(const line_comment& comment) {
  comment.written = true;
  return "-- " + comment.sgml + " --";
}

std::string xml_comment(const line_comment& comment) {
  comment.written = true;
  return " " + xml_comment_line(comment.comment, comment.source);
}

// Where the comment begins: the first " <!--" outside a quoted default, whose text may hold one
// ("see <!-- here").
std::size_t comment_start(std::string_view line, std::string_view open) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (line.compare(i, open.size(), open) == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

void take_declaration_line_comment(std::int16_t section) {
  std::string_view line = in_buff;
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  constexpr std::string_view open = " <!--";
  constexpr std::string_view close = "-->";
  if (line.size() < open.size() + close.size() || line.substr(line.size() - close.size()) != close) return;
  const std::size_t at = comment_start(line, open);
  if (at == std::string_view::npos || line.size() - at < open.size() + close.size()) return;
  std::size_t end = at;
  while (end > 0 && line[end - 1] == ' ') --end;
  const std::size_t first = line.find_first_not_of(' ');
  if (end == 0 || first >= end) return;  // nothing before it: a line of its own
  const std::string_view said = line.substr(first, end - first);
  if (section == groups_section && said.front() == '%') return;  // a group's head
  const bool block_row = section == attributes_section && first > 0;
  // A first-column attribute line that names its element or set and nothing else heads a block.
  if (section == attributes_section && !block_row && said.find(' ') == std::string_view::npos) return;
  line_comment kept;
  kept.line = line_source;
  kept.text = line_source + first;
  kept.end = line_source + end;
  kept.source = line_source + at + 1;
  kept.comment = std::string(line.substr(at + 1));
  std::string_view text = line.substr(at + open.size(), line.size() - at - open.size() - close.size());
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  kept.inner = std::string(text);
  // An SGML comment ends at the first "--": a blank parts two hyphens that stand together.
  std::size_t first_change = std::string::npos;
  for (std::size_t i = 0; i < kept.inner.size(); ++i) {
    if (kept.inner[i] == '-' && !kept.sgml.empty() && kept.sgml.back() == '-') {
      if (first_change == std::string::npos) first_change = i;
      kept.sgml += ' ';
    }
    kept.sgml += kept.inner[i];
  }
  if (first_change != std::string::npos && !xml_output)
    queue_reading_warning(current_line_number(), static_cast<std::size_t>(text.data() - line.data()) + first_change,
                          "a comment among a declaration's parameters may not hold \"--\": written with a blank "
                          "between two hyphens");
  kept.block_row = block_row;
  comments.push_back(std::move(kept));
  in_buff.resize(end);
}

void attach_row_line_comment() {
  const attribute_node* last = last_attribute_record();
  if (comments.empty() || comments.back().line != line_source || !last || last->source != line_source) return;
  line_comment& comment = comments.back();
  comment.last_row = bare_name(last->attr_name);
  by_row[last] = comments.size() - 1;
}

const std::string* element_line_comment(const element_node* element, std::size_t& source) {
  const line_comment* found = comment_of_element(element);
  if (!found) return nullptr;
  source = found->source;
  return &found->comment;
}

const std::string* attribute_line_comment(const attribute_node* attribute, std::size_t& source) {
  auto found = by_row.find(attribute);
  if (found == by_row.end()) return nullptr;
  source = comments[found->second].source;
  return &comments[found->second].comment;
}

std::string element_comment_field(const element_node* element) {
  const line_comment* found = comment_of_element(element);
  return found ? sgml_field(*found) : "";
}

std::string row_comment_field(const attribute_row& row) {
  if (comments.empty()) return "";
  const line_comment* found = comment_of_row(row);
  return found ? " " + sgml_field(*found) : "";
}

void keep_xml_row_comment(const attribute_row& row) {
  if (comments.empty() || row.element.empty()) return;
  const line_comment* found = comment_of_row(row);
  if (!found) return;
  const std::size_t index = static_cast<std::size_t>(found - comments.data());
  if (std::find(xml_waiting.begin(), xml_waiting.end(), index) == xml_waiting.end()) xml_waiting.push_back(index);
}

std::string take_xml_row_comments(const std::string&) {
  std::string out;
  for (std::size_t index : xml_waiting) out += xml_comment(comments[index]);
  xml_waiting.clear();
  return out;
}

std::string xml_set_comments(const attribute_set& set) {
  if (by_row.empty()) return "";
  std::string out;
  for (const attribute_node* row : attribute_set_rows(set)) {
    auto found = by_row.find(row);
    if (found != by_row.end()) out += xml_comment(comments[found->second]);
  }
  return out;
}

std::string xml_element_comment(const element_node* element) {
  const line_comment* found = comment_of_element(element);
  return found ? xml_comment(*found) : "";
}

bool has_declaration_line_comments() { return !comments.empty(); }

std::size_t said_line_end(std::size_t offset) {
  const std::size_t end = line_end_at(offset);
  if (comments.empty()) return end;
  auto after = std::upper_bound(comments.begin(), comments.end(), offset,
                                [](std::size_t value, const line_comment& one) { return value < one.line; });
  if (after == comments.begin()) return end;
  const line_comment& found = *(after - 1);
  return line_end_at(found.line) == end ? std::min(found.end, end) : end;
}

std::vector<std::pair<std::size_t, std::size_t>> written_declaration_line_comments() {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (const line_comment& comment : comments)
    if (comment.written) out.emplace_back(comment.source, comment.source + comment.comment.size());
  return out;
}

void reset_declaration_line_comments() {
  comments.clear();
  by_row.clear();
  xml_waiting.clear();
}
