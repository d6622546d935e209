// The entity part of the skeleton DTD: the entity lines, the groups and the attribute sets in the
// order of the description. SGML replaces a parameter-entity reference in an entity's text when
// it declares the entity, so a declaration that a text (or a switch) refers to is moved up to
// stand right before the first declaration that does; each stands under its comments and inside
// the marked sections of its switches. <DECLARATIONS> lines under a switch are written here too,
// in their place: a text that an IGNORE switch keeps often declares an entity that a later
// declaration gives its default, and the parser keeps the first declaration it reads.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "diagnostics.h"
#include "dtd/dtd_layout.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "modular.h"
#include "places.h"
#include "sections.h"
#include "skelmar.h"

namespace {

enum class item_kind { entity_line, group, attribute_set, kept_text };

struct entity_item {  // one declaration of the entity part
  item_kind kind;
  std::size_t source;  // description offset of the line that declares it
  const entity_node* entity = nullptr;
  const element_node* head = nullptr;
  std::size_t set = 0;  // index into attribute_sets()
  std::size_t lines = 0;  // of kept text: its lines of <DECLARATIONS>, from index set on
  bool written = false;
};

line_writer declaration;  // reused from declaration to declaration, so that it keeps its room

bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == ':';
}

struct entity_part {
  std::vector<entity_item> items;
  std::unordered_map<std::string, std::vector<std::size_t>> parameter_items;  // by name, in order
  marked_sections sections;
};

std::string item_name(const entity_item& item) {
  switch (item.kind) {
    case item_kind::entity_line: return item.entity->name;
    case item_kind::group: return group_entity_name(item.head);
    case item_kind::attribute_set: return attribute_sets()[item.set].name;
    case item_kind::kept_text: return "";
  }
  return "";
}

// The lines of kept text, one after the other.
std::string kept_text(const entity_item& item) {
  std::string text;
  for (std::size_t at = item.set; at < item.set + item.lines; ++at)
    text += read_declaration_lines()[at].text + "\n";
  return text;
}

// The text of a group with its quotes, and where each member's text begins in it.
std::string quoted_group_text(const element_node* head, std::vector<source_mark>& marks) {
  const std::string text = "\"" + group_text(head, &marks) + "\"";
  for (source_mark& mark : marks) ++mark.offset;
  return text;
}

std::string item_text(const entity_item& item) {
  std::vector<source_mark> marks;
  switch (item.kind) {
    case item_kind::entity_line: return item.entity->text;
    case item_kind::group: return quoted_group_text(item.head, marks);
    case item_kind::attribute_set: return attribute_set_text(attribute_sets()[item.set], nullptr);
    case item_kind::kept_text: return kept_text(item);
  }
  return "";
}

// The entities that the text of an item refers to; kept text is not said to refer to those it
// declares itself, so that it does not move their later declarations up above it.
std::vector<std::string> item_references(const entity_item& item) {
  const std::string text = item_text(item);
  std::vector<std::string> names = referenced_entities(text);
  if (item.kind != item_kind::kept_text || names.empty()) return names;
  drop_declared_in(text, names);
  return names;
}

void write_item(entity_part& part, std::size_t index);

// The declarations of name not written yet, in their order.
void write_declarations_of(entity_part& part, const std::string& name) {
  auto found = part.parameter_items.find(name);
  if (found == part.parameter_items.end()) return;
  for (std::size_t index : found->second) write_item(part, index);
}

void put_declaration(const entity_item& item) {
  switch (item.kind) {
    case item_kind::entity_line: {
      const entity_node* entity = item.entity;
      entity_declaration line{entity->type == parameter_entity, entity->name, entity->text,
                              entity->source, entity->text_source, mark_place::name};
      // While a source map is kept, a text that runs over lines is marked at each of its lines.
      std::vector<source_mark> pieces;
      if (sources_wanted())
        for (const auto& [offset, source] : stored_text_pieces(entity->text_source, entity->text))
          if (offset > 0) pieces.push_back(source_mark{offset, source});
      if (!pieces.empty()) line.text_marks = &pieces;
      write_entity_declaration(declaration, line, fd_out);
      return;
    }
    case item_kind::group: {
      std::vector<source_mark> marks;
      const std::string text = quoted_group_text(item.head, marks);
      const std::string name = group_entity_name(item.head);
      entity_declaration group{true, name, text, name_source(item.head), name_source(item.head), mark_place::name};
      group.text_marks = &marks;
      write_entity_declaration(declaration, group, fd_out);
      return;
    }
    case item_kind::attribute_set:
      write_attribute_set(declaration, attribute_sets()[item.set], fd_out);
      return;
    case item_kind::kept_text: return;  // written line by line by write_item
  }
}

void write_item(entity_part& part, std::size_t index) {
  entity_item& item = part.items[index];
  if (item.written) return;
  item.written = true;  // first, so that a text that refers to itself cannot go round
  for (const std::string& name : item_references(item)) write_declarations_of(part, name);
  for (const std::string& name : switch_names(switches_at(item.source))) write_declarations_of(part, name);
  if (item.kind == item_kind::kept_text) {
    for (std::size_t at = item.set; at < item.set + item.lines; ++at) {
      const declaration_line& line = read_declaration_lines()[at];
      write_comments_before(line.source, part.sections, fd_out);
      enter_switches(part.sections, switches_at(line.source), fd_out);
      write_declaration_line(line, fd_out);
    }
    return;
  }
  write_comments_before(item.source, part.sections, fd_out);
  enter_switches(part.sections, switches_at(item.source), fd_out);
  put_declaration(part.items[index]);
}

// Lines of kept text that follow each other under the same switches, nothing between them, are
// one text: what an ignored marked section held.
std::vector<entity_item> join_kept_lines(std::vector<entity_item>& items) {
  std::vector<entity_item> joined;
  for (entity_item& item : items) {
    if (item.kind == item_kind::kept_text && !joined.empty()) {
      entity_item& last = joined.back();
      if (last.kind == item_kind::kept_text && last.set + last.lines == item.set &&
          switches_at(last.source) == switches_at(item.source)) {
        ++last.lines;
        continue;
      }
    }
    joined.push_back(item);
  }
  return joined;
}

// The declarations in the order of the description: the lists merged by their places.
std::vector<entity_item> items_in_order() {
  std::vector<entity_item> items;
  for (const entity_node* entity = entity0; entity; entity = entity->next)
    items.push_back(entity_item{item_kind::entity_line, entity->source, entity});
  const std::size_t lines = items.size();
  for (const element_node* head : declared_groups())
    items.push_back(entity_item{item_kind::group, head->source, nullptr, head});
  const std::vector<attribute_set>& sets = attribute_sets();
  for (std::size_t at = 0; at < sets.size(); ++at)
    if (is_declared_attribute_set(at)) items.push_back(entity_item{item_kind::attribute_set, sets[at].source, nullptr, nullptr, at});
  const std::vector<declaration_line>& kept = read_declaration_lines();
  for (std::size_t at = 0; at < kept.size(); ++at)
    if (is_switched_declaration(kept[at])) {
      entity_item line{item_kind::kept_text, kept[at].source};
      line.set = at;
      line.lines = 1;
      items.push_back(line);
    }
  if (items.size() > lines)
    std::stable_sort(items.begin(), items.end(),
                     [](const entity_item& one, const entity_item& other) { return one.source < other.source; });
  return join_kept_lines(items);
}

}  // namespace

std::vector<std::string> referenced_entities(std::string_view text) {
  std::vector<std::string> names;
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && is_name_character(text[end])) ++end;
    if (end > at + 1) names.emplace_back(text.substr(at + 1, end - at - 1));
  }
  return names;
}

void write_parameter_entities() {
  entity_part part;
  part.items = items_in_order();
  for (std::size_t at = 0; at < part.items.size(); ++at) {
    const entity_item& item = part.items[at];
    if (item.kind == item_kind::kept_text) continue;
    if (item.kind != item_kind::entity_line || item.entity->type == parameter_entity)
      part.parameter_items[item_name(item)].push_back(at);
  }
  for (std::size_t at = 0; at < part.items.size(); ++at) write_item(part, at);
  leave_switches(part.sections, fd_out);
}

void reset_parameter_entities_part() { declaration = line_writer{}; }

namespace {

// The rows of a set in the columns of the attribute lists, and where each piece came from.
std::string set_rows(const attribute_set& set, std::vector<source_mark>& marks) {
  line_writer rows;
  start_declaration(rows);
  std::string reference;
  std::size_t from = 0;
  for (const attribute_node* row : attribute_set_rows(set)) {
    attribute_row laid = skeleton_row(row, from);
    const std::string name = attribute_set_reference(row);
    if (!name.empty()) {
      reference = "%" + name + ";";
      laid = attribute_row{laid.element, reference, "", "", row->source, row->source, laid.name_source, {}, {}};
    }
    put_attribute_row(rows, laid);
  }
  marks = rows.marks;
  return rows.text;
}

}  // namespace

std::string attribute_set_text(const attribute_set& set, std::vector<source_mark>* marks) {
  std::vector<source_mark> row_marks;
  const std::string rows = set_rows(set, row_marks);
  return quoted_rows(rows, row_marks, marks);
}

std::string quoted_rows(const std::string& rows, const std::vector<source_mark>& row_marks,
                        std::vector<source_mark>* marks) {
  if (rows.empty()) return "\"\"";
  // In double quotes, or in single ones around a double quote, a single quote then a reference.
  const char quote = rows.find('"') == std::string::npos ? '"' : '\'';
  std::string text(1, quote);
  text += '\n';
  std::size_t mark = 0;
  for (std::size_t at = 0; at < rows.size(); ++at) {
    for (; mark < row_marks.size() && row_marks[mark].offset == at; ++mark)
      if (marks) marks->push_back(source_mark{text.size(), row_marks[mark].source});
    if (rows[at] == '\'' && quote == '\'')
      text += "&#39;";
    else
      text += rows[at];
  }
  return text + quote;
}

void write_attribute_set(line_writer& writer, const attribute_set& set, std::FILE* stream) {
  std::vector<source_mark> marks;
  const std::string text = attribute_set_text(set, &marks);
  write_set_declaration(writer, set.name, set.source, text, marks, stream);
}

void write_set_declaration(line_writer& writer, std::string_view name, std::size_t name_source,
                           const std::string& text, const std::vector<source_mark>& marks, std::FILE* stream) {
  entity_declaration declared{true, name, text, name_source, name_source, mark_place::name};
  declared.text_marks = &marks;
  if (text.size() == 2) {  // a hook: on one line, as an entity line with an empty text
    write_entity_declaration(writer, declared, stream);
    return;
  }
  start_declaration(writer);  // the rows keep their columns: no line is broken
  put_piece(writer, "<!ENTITY % ");
  mark_source(writer, name_source);
  put_piece(writer, name);
  pad_field(writer, name.size() + 2, declared_name_width(), least_gap);
  std::size_t at = 0;
  for (const source_mark& each : marks) {
    put_piece(writer, std::string_view(text).substr(at, each.offset - at));
    mark_source(writer, each.source);
    at = each.offset;
  }
  put_piece(writer, std::string_view(text).substr(at));
  put_piece(writer, " >\n");
  write_declaration(writer, stream);
}
