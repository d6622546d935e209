// The entity section: declarations with quoted texts that may run over several lines.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "functions.h"
#include "modular.h"
#include "name_index.h"
#include "record_store.h"
#include "skelmar.h"

entity_node* entity0 = nullptr;

namespace {

entity_node* entityn = nullptr;  // tail of the entity list
record_store<entity_node> entity_nodes;  // storage of the records, filled by create_entity
name_index<entity_node> entity_index;  // record per entity name, kept by link_entity

// parse_entity's result for a declaration line without a quoted text.
constexpr std::int32_t no_text = 0;

// Description offsets of the declaration being read: its first line and its opening quote.
std::size_t declaration_source = 0;
std::size_t text_source = 0;

void index_entity(entity_node* record) { entity_index.add_first(record); }

// Splits the declaration in in_buff into name and quoted text, taking further stored lines while
// the text is open; returns the entity type, or no_text when no quote follows the name.
std::int32_t parse_entity(std::string& name, std::string& text) {
  const std::string line = in_buff;
  declaration_source = text_source = line_source;
  std::int32_t type = general_entity;
  std::size_t at = skip_leading_blanks(line, 0);
  if (at < line.size() && line[at] == '%') {
    type = parameter_entity;
    ++at;
  }
  std::size_t end = line.find(' ', at);
  name = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
  if (end == std::string::npos) return no_text;

  std::size_t open = line.find_first_of("'\"", end + 1);
  if (open == std::string::npos) return no_text;
  const char quote = line[open];
  text_source = line_source + open;
  std::size_t close = line.find(quote, open + 1);
  if (close != std::string::npos) {
    text = line.substr(open, close - open + 1);
    if (close + 1 < line.size())
      note_entity_line_comment(declaration_source, std::string_view(line).substr(close + 1), line_source + close + 1);
    return type;
  }
  text = line.substr(open);
  while (const std::string_view* next = read_next_data_line()) {
    close = next->find(quote);
    if (close != std::string::npos) {
      text.append(*next, 0, close + 1);
      if (close + 1 < next->size())
        note_entity_line_comment(declaration_source, next->substr(close + 1), line_source + close + 1);
      return type;
    }
    text += *next;
  }
  return type;  // the input ended inside the text
}

// Reads the declaration that starts in in_buff; false (after saying so) when it has no quoted
// text, in which case no record is made.
bool read_declaration(std::string& name, std::string& text, std::int32_t& type) {
  type = parse_entity(name, text);
  if (type != no_text) return true;
  report(entity_text_missing, stderr, "load_entity: No quoted text for entity " + name + "\n", name,
         declaration_source);
  return false;
}

entity_node* create_entity(const std::string& name, const std::string& text, std::int32_t type) {
  if (static_cast<long>(name.size()) > tag_width)
    report(entity_name_long, stderr, "create_entity: Element name too long: " + name + "\n", name,
           declaration_source);
  entity_node* record = &make_record(entity_nodes, "create_entity cannot alloc memory for entity\n");
  copy_text(record->name, name, "create_entity cannot alloc memory for ename\n");
  copy_text(record->text, text, "create_entity cannot alloc memory for tvalue\n");
  record->name_len = name.size();
  record->type = type;
  record->source = declaration_source;
  record->text_source = text_source;
  return record;
}

void link_entity(entity_node* record) {
  entityn->next = record;
  entityn = record;
  index_entity(record);
}

entity_node* lookup_entity(const std::string& name) { return entity_index.find(name); }

void report_duplicate(const std::string& name) {
  if (!quiet)
    report(duplicate_entity, stderr, "Duplicate entity detected! Using first definition of " + name + "\n", name,
           declaration_source);
}

// Links the declaration just read (at declaration_source), unless an earlier one of the name
// under the same switches makes it a duplicate.
void enter_entity(const std::string& name, const std::string& text, std::int32_t type) {
  if (!entity0) {
    if (names_group_or_set(name) && (!has_switches() || declared_again(name, declaration_source))) {
      report_duplicate(name);
      return;
    }
    entity0 = entityn = create_entity(name, text, type);
    index_entity(entity0);
    return;
  }
  const bool earlier = lookup_entity(name) || names_group_or_set(name);
  if (!earlier || (has_switches() && !declared_again(name, declaration_source))) {
    link_entity(create_entity(name, text, type));
    return;
  }
  report_duplicate(name);
}

}  // namespace

void load_entity() {
  std::string name;
  std::string text;
  std::int32_t type = 0;
  if (!read_declaration(name, text, type)) return;
  enter_entity(name, text, type);
}

void declare_entity_at(const std::string& name, const std::string& text, std::size_t source, std::size_t text_at) {
  declaration_source = source;
  text_source = text_at;
  enter_entity(name, text, parameter_entity);
}

// The offsets of the entity lines that declare name, in their order: more than one only where
// switches set them apart.
std::vector<std::size_t> entity_sources(std::string_view name) {
  std::vector<std::size_t> sources;
  for (const entity_node* entity = entity_index.find(name); entity; entity = entity->next)
    if (entity->name == name) sources.push_back(entity->source);
  return sources;
}

void reset_entities() {
  reset_entity_line_comments();
  entity_nodes.clear();
  entity0 = entityn = nullptr;
  entity_index.clear();
}
