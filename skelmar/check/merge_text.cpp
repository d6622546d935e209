// The DTD as dtdmerge makes it from a run with -G: the lines of the entity file right after the
// first doctype line, and every line whose first field is "id" or "idref" replaced by a fixed
// row. dtdmerge is a program of its own; these few rules are all of it that a check needs, and
// they are kept here as its manual states them. Every piece of the merged text remembers where
// it came from, so that a parser message can still be traced to the description.
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "places.h"
#include "skelmar.h"

namespace {

const std::string id_row = "                         id           ID        #IMPLIED\n";
const std::string idref_row = "                         idref        IDREF     #IMPLIED\n";

bool is_field_blank(char c) { return c == ' ' || c == '\t'; }

// Field number (from 1) of a line, split at blanks and tabs; empty beyond the last.
std::string_view field_of(std::string_view line, int number) {
  std::size_t at = 0;
  for (int n = 1;; ++n) {
    while (at < line.size() && is_field_blank(line[at])) ++at;
    if (at == line.size()) return {};
    std::size_t end = at;
    while (end < line.size() && !is_field_blank(line[end])) ++end;
    if (n == number) return line.substr(at, end - at);
    at = end;
  }
}

void add_piece(merged_text& merged, std::string_view text, text_origin origin, std::size_t from) {
  merged.pieces.push_back(merged_piece{merged.text.size(), origin, from});
  merged.text.append(text);
}

}  // namespace

std::string_view fixed_row_word(std::string_view line) {
  const std::string_view first = field_of(line, 1);
  return first == "id" || first == "idref" ? first : std::string_view();
}

void merge_entity_file(const std::string& dtd, const std::string& entities, merged_text& merged) {
  merged.text.clear();
  merged.pieces.clear();
  bool inserted = false;
  for (std::size_t at = 0; at < dtd.size();) {
    std::size_t end = dtd.find('\n', at);
    if (end == std::string::npos) end = dtd.size();
    const std::string_view line = std::string_view(dtd).substr(at, end - at);
    if (field_of(line, 3) == "doctype") {
      add_piece(merged, line, from_dtd, at);
      merged.text += '\n';
      if (!inserted && !entities.empty()) {
        add_piece(merged, entities, from_entity_file, 0);
        if (entities.back() != '\n') merged.text += '\n';
      }
      inserted = true;
    } else if (const std::string_view row = fixed_row_word(line); !row.empty()) {
      add_piece(merged, row == "id" ? id_row : idref_row, from_fixed_row, at);
    } else {
      add_piece(merged, line, from_dtd, at);
      merged.text += '\n';
    }
    at = end + 1;
  }
}

void origin_of(const merged_text& merged, std::size_t offset, text_origin& origin, std::size_t& from) {
  std::size_t low = 0;
  std::size_t high = merged.pieces.size();
  while (high - low > 1) {
    const std::size_t middle = (low + high) / 2;
    if (merged.pieces[middle].offset <= offset)
      low = middle;
    else
      high = middle;
  }
  if (merged.pieces.empty()) {
    origin = from_dtd;
    from = offset;
    return;
  }
  const merged_piece& piece = merged.pieces[low];
  origin = piece.origin;
  from = piece.origin == from_fixed_row ? piece.from : piece.from + (offset - piece.offset);
}

std::size_t merged_offset_of(const merged_text& merged, text_origin origin, std::size_t from) {
  for (std::size_t i = 0; i < merged.pieces.size(); ++i) {
    const merged_piece& piece = merged.pieces[i];
    const std::size_t end = i + 1 < merged.pieces.size() ? merged.pieces[i + 1].offset : merged.text.size();
    if (piece.origin == origin && from >= piece.from && from - piece.from < end - piece.offset)
      return piece.offset + (from - piece.from);
  }
  return std::string::npos;
}

void add_rewritten_row_findings(std::vector<finding>& findings) {
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next) {
    const bool id = attribute->attr_name == "id";
    if (!id && attribute->attr_name != "idref") continue;
    const std::string value = id ? "ID" : "IDREF";
    if (attribute->decl_value == value && attribute->default_value == "#IMPLIED") continue;
    const std::string_view line = description_line_at(attribute->source);
    const std::size_t start = line_start_at(attribute->source);
    std::size_t at = line.find(attribute->attr_name, attribute->source - start);
    if (at == std::string_view::npos) at = attribute->source - start;
    add_finding(findings, finding_warning, start + at,
                "with -G, dtdmerge rewrites the row of attribute '" + attribute->attr_name + "' of '" +
                    attribute->elem_name + "': the merged DTD declares it " + value + " #IMPLIED, not " +
                    attribute->decl_value + " " + attribute->default_value);
  }
}
