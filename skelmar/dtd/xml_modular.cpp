// Groups, attribute sets, switches and comments in the XML DTD. An external subset may hold
// parameter-entity references and marked sections inside its declarations, so they go in as in
// the skeleton DTD: groups with the XML names of their members, sets with their rows rewritten as
// attribute lists are, each declaration before the first that refers to it. Where switches give a
// name more than one declaration, the one in effect (under INCLUDE switches only) is what the
// models that refer to it are read with. <DECLARATIONS> lines under a switch keep their place
// among the entity declarations, as in the skeleton DTD.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "declaration_line_comments.h"
#include "dtd/dtd_layout.h"
#include "dtd/xml_places.h"
#include "dtd/xml_values.h"
#include "dtd/xml_writer.h"
#include "modular.h"
#include "sections.h"

marked_sections xml_sections;

namespace {

bool included_at(std::size_t source) { return is_switched_in(source); }

std::string entity_name_of(const std::string& name) {
  std::string entity = name.substr(1);
  if (!entity.empty() && entity.back() == ';') entity.pop_back();
  return entity;
}

std::string xml_reference(const std::string& entity) {
  const parameter_entity_entry* entry = find_parameter_entity(entity);
  return "%" + (entry && !entry->xml_name.empty() ? entry->xml_name : entity) + ";";
}

// A reference to a parameter entity whose text is empty, as a hook's.
bool refers_to_hook(const std::string& entity) {
  const parameter_entity_entry* entry = find_parameter_entity(entity);
  if (!entry) return false;
  if (entry->group) return group_text(entry->group).empty();
  if (entry->entity) return unquoted(entry->entity->text).empty();
  return entry->attribute_set;
}

// A hook left out of the text that a group is read as leaves its marks to the text before it, so
// that "a %hook;|b" is read "a|b": its connector where the text ends without one, its close
// parentheses and occurrence indicators.
void keep_hook_marks(std::string& text, const std::string& cm) {
  std::size_t parens = cm.find_first_not_of('(');
  if (parens == std::string::npos) parens = cm.size();
  std::string marks = cm.substr(parens);
  if (!marks.empty() && if_connector(marks[0]) && (text.empty() || if_connector(text.back()))) marks.erase(0, 1);
  text.append(cm, 0, parens);
  text += marks;
}

// The text of a group with its members' XML names; without the references to hooks, for the
// model that the group is read as.
std::string xml_group_text(const element_node* head, bool hooks) {
  std::string text;
  for (const element_node* member = head->next; member && member->level > head->level; member = member->after) {
    if (member->level != head->level + 1) continue;
    std::string name;
    if (member->name[0] == '%') {
      const std::string entity = entity_name_of(member->name);
      if (!hooks && refers_to_hook(entity)) {
        keep_hook_marks(text, member->cm);
        continue;
      }
      name = xml_reference(entity);
    } else if (member->name[0] == '#' || member->kind == child_only_element) {
      const std::string given = element_xml_name(member->name);
      name = given.empty() ? member->name : given;
    } else {
      name = declared_element_name(member->name);
    }
    if (!text.empty() && !if_connector(text.back())) text += ' ';
    std::size_t parens = member->cm.find_first_not_of('(');
    if (parens == std::string::npos) parens = member->cm.size();
    text.append(member->cm, 0, parens);
    text += name;
    text.append(member->cm, parens, std::string::npos);
  }
  return text;
}

}  // namespace

std::string xml_group_model_text(const element_node* head) { return xml_group_text(head, false); }

namespace {

std::size_t source_of_entry(const parameter_entity_entry& entry) {
  if (entry.group) return entry.group->source;
  if (entry.entity) return entry.entity->source;
  if (entry.element) return entry.element->source;
  return 0;
}

// ---- the entity part ------------------------------------------------------------------------

enum class item_kind { percent_element, entity_line, group, attribute_set, kept_text };

struct xml_item {
  item_kind kind;
  std::size_t source;
  std::string name;  // in the description, without "%"
  const entity_node* entity = nullptr;
  const element_node* head = nullptr;  // of a group, or the "%" element
  std::size_t set = 0;                 // of kept text: its first line of <DECLARATIONS>
  std::size_t lines = 0;               // of kept text: how many
  bool written = false;
  std::string set_text;  // a set's text, made once: making it warns
  std::vector<source_mark> set_marks;

  xml_item(item_kind kind, std::size_t source, std::string name, const entity_node* entity = nullptr,
           const element_node* head = nullptr, std::size_t set = 0)
      : kind(kind), source(source), name(std::move(name)), entity(entity), head(head), set(set) {}
};

struct xml_entity_part {
  std::vector<xml_item> items;
  std::unordered_map<std::string, std::vector<std::size_t>> by_name;  // the parameter entities
};

// A set's rows made XML: names, declared values and defaults as in an attribute list.
std::string xml_set_text(const attribute_set& set, std::vector<source_mark>& marks) {
  line_writer rows;
  start_declaration(rows);
  for (const attribute_node* row : attribute_set_rows(set)) {
    const std::size_t name_place = find_on_line(row->source, row->attr_name);
    const std::string reference = attribute_set_reference(row);
    if (!reference.empty()) {
      const std::string text = xml_reference(reference);
      put_attribute_row(rows, attribute_row{"", text, "", "", row->source, row->source, name_place, {}, {}});
      continue;
    }
    const std::string name = give_xml_name(row->attr_name, name_place);
    const std::size_t value_place = find_value_on_line(row, name_place - row->source + row->attr_name.size());
    std::string declared = row->decl_value, default_text = row->default_value;
    std::size_t default_place =
        find_on_line(row->source, row->default_value, value_place - row->source + row->decl_value.size());
    join_notation_group(declared, default_text, default_place);  // NOTATION (gif) as XML has it
    xml_value value = declared[0] == '%'                    ? xml_declared_reference(declared)
                      : is_referring_value_group(declared) ? xml_value_group_references(declared)
                                                           : xml_declared_value(declared);
    if (!value.finding.empty()) warn_xml(value_place, value.finding);
    const xml_value default_value = xml_default_value(default_text, value.text, is_default_entity);
    if (!default_value.finding.empty()) warn_xml(default_place, default_value.finding);
    put_attribute_row(rows, attribute_row{"", name, value.text, default_value.text, row->source, row->source,
                                          name_place, value_place, default_place});
  }
  std::vector<source_mark> text_marks;
  const std::string text = quoted_rows(rows.text, rows.marks, &text_marks);
  marks = std::move(text_marks);
  return text;
}

// The parameter entities that a "%" element's model refers to, the model converted first.
std::vector<std::string> percent_element_references(const xml_item& item) {
  parameter_entity_entry& entry = parameter_entity_named(item.name);
  if (!entry.element) return {};
  if (entry.state == pe_waiting) convert_percent_element(entry);
  return entry.content.references;
}

std::string item_text(xml_item& item) {
  switch (item.kind) {
    case item_kind::percent_element: return "";
    case item_kind::entity_line: return item.entity->text;
    case item_kind::group: return xml_group_text(item.head, true);
    case item_kind::attribute_set:
      item.set_text = xml_set_text(attribute_sets()[item.set], item.set_marks);
      return item.set_text;
    case item_kind::kept_text: {
      std::string text;
      for (std::size_t at = item.set; at < item.set + item.lines; ++at)
        text += read_declaration_lines()[at].text + "\n";
      return text;
    }
  }
  return "";
}

// The entities that an item's text refers to; kept text is not said to refer to those it
// declares itself, so that it does not move their later declarations up above it.
std::vector<std::string> item_references(xml_item& item) {
  const std::string text = item_text(item);
  std::vector<std::string> names = literal_references(text);
  if (item.kind != item_kind::kept_text || names.empty()) return names;
  drop_declared_in(text, names);
  return names;
}

void write_item(xml_entity_part& part, std::size_t index);

void write_items_named(xml_entity_part& part, const std::string& name) {
  auto found = part.by_name.find(name);
  if (found != part.by_name.end())
    for (std::size_t index : found->second) write_item(part, index);
}

void put_item(const xml_item& item) {
  switch (item.kind) {
    case item_kind::percent_element:
      write_parameter_entity(parameter_entity_named(item.name));
      return;
    case item_kind::entity_line: {
      const entity_node* entity = item.entity;
      if (entity->type != parameter_entity) {
        write_entity(entity, give_entity_name(entity->name, entity->source));
        return;
      }
      parameter_entity_entry& entry = parameter_entity_named(entity->name);
      if (entry.element) {
        warn_xml(entity->source, "the parameter entity %" + entity->name + "; is declared by the element " +
                                     entry.element->name + ": this declaration is left out");
        return;
      }
      write_entity(entity, entry.xml_name.empty() ? entity->name : entry.xml_name);
      entry.written = entry.declared = true;
      return;
    }
    case item_kind::group: {
      parameter_entity_entry& entry = parameter_entity_named(item.name);
      const std::size_t source = name_source(item.head);
      put_entity_declaration(true, entry.xml_name, "\"" + xml_group_text(item.head, true) + "\"", source, source);
      entry.written = entry.declared = true;
      return;
    }
    case item_kind::attribute_set: {
      const attribute_set& set = attribute_sets()[item.set];
      parameter_entity_entry& entry = parameter_entity_named(set.name);
      write_set_declaration(xml_declaration, entry.xml_name, set.source, item.set_text, item.set_marks, fd_out);
      // The comments of its rows, which XML does not take inside a declaration, right after it.
      if (const std::string comments = xml_set_comments(set); !comments.empty()) put_text(fd_out, comments.substr(1) + "\n");
      entry.written = entry.declared = true;
      return;
    }
    case item_kind::kept_text: return;  // written line by line by write_item
  }
}

void write_item(xml_entity_part& part, std::size_t index) {
  xml_item& item = part.items[index];
  if (item.written) return;
  item.written = true;
  for (const std::string& name : item_references(item)) write_items_named(part, name);
  if (item.kind == item_kind::percent_element)
    for (const std::string& name : percent_element_references(item)) write_items_named(part, name);
  for (const std::string& name : switch_names(switches_at(item.source))) write_items_named(part, name);
  if (item.kind == item_kind::kept_text) {
    for (std::size_t at = item.set; at < item.set + item.lines; ++at) {
      const declaration_line& line = read_declaration_lines()[at];
      write_comments_before(line.source, xml_sections, fd_out);
      enter_switches(xml_sections, switches_at(line.source), fd_out);
      write_declaration_line(line, fd_out);
    }
    return;
  }
  write_comments_before(item.source, xml_sections, fd_out);
  enter_switches(xml_sections, switches_at(item.source), fd_out);
  put_item(part.items[index]);
}

// The "%" elements' entities first, as without groups; then the entity lines, the groups and the
// sets in the order of the description.
xml_entity_part items_in_order() {
  xml_entity_part part;
  for (const std::string& name : percent_entities()) {
    const parameter_entity_entry& entry = parameter_entity_named(name);
    if (entry.element) part.items.emplace_back(item_kind::percent_element, entry.element->source, name, nullptr, entry.element);
  }
  const std::size_t first = part.items.size();
  for (const entity_node* entity = entity0; entity; entity = entity->next)
    part.items.emplace_back(item_kind::entity_line, entity->source, entity->name, entity);
  for (const element_node* head : declared_groups())
    part.items.emplace_back(item_kind::group, head->source, group_entity_name(head), nullptr, head);
  const std::vector<attribute_set>& sets = attribute_sets();
  for (std::size_t at = 0; at < sets.size(); ++at)
    if (is_declared_attribute_set(at))
      part.items.emplace_back(item_kind::attribute_set, sets[at].source, sets[at].name, nullptr, nullptr, at);
  const std::vector<declaration_line>& kept = read_declaration_lines();
  for (std::size_t at = 0; at < kept.size(); ++at)
    if (is_switched_declaration(kept[at])) {
      part.items.emplace_back(item_kind::kept_text, kept[at].source, "", nullptr, nullptr, at);
      part.items.back().lines = 1;
    }
  std::stable_sort(part.items.begin() + static_cast<std::ptrdiff_t>(first), part.items.end(),
                   [](const xml_item& one, const xml_item& other) { return one.source < other.source; });
  // Lines of kept text that follow each other under the same switches, nothing between them, are
  // one text: what an ignored marked section held.
  std::vector<xml_item> joined;
  joined.reserve(part.items.size());
  for (xml_item& item : part.items) {
    if (item.kind == item_kind::kept_text && !joined.empty()) {
      xml_item& last = joined.back();
      if (last.kind == item_kind::kept_text && last.set + last.lines == item.set &&
          switches_at(last.source) == switches_at(item.source)) {
        ++last.lines;
        continue;
      }
    }
    joined.push_back(std::move(item));
  }
  part.items = std::move(joined);
  for (std::size_t at = 0; at < part.items.size(); ++at) {
    const xml_item& item = part.items[at];
    if (item.kind == item_kind::kept_text) continue;
    if (item.kind != item_kind::entity_line || item.entity->type == parameter_entity) part.by_name[item.name].push_back(at);
  }
  return part;
}

}  // namespace

bool has_modular_forms() { return has_groups() || has_attribute_sets() || has_switches() || has_comments(); }

void collect_groups_and_sets() {
  auto take = [](const std::string& name, std::size_t source, const element_node* head, bool set) {
    parameter_entity_entry* entry = find_parameter_entity(name);
    // The parser takes the first declaration that stands under INCLUDE switches only: this one,
    // where it is, unless the one taken so far is such a declaration and comes before it.
    if (entry && (entry->element || !included_at(source) ||
                  (included_at(source_of_entry(*entry)) && source_of_entry(*entry) < source)))
      return;
    if (!entry) entry = &parameter_entity_named(name);
    const std::string xml_name = entry->xml_name;
    *entry = parameter_entity_entry{};
    entry->group = head;
    entry->attribute_set = set;
    entry->xml_name = xml_name.empty() ? give_entity_name(name, source) : xml_name;
  };
  for (const element_node* head : declared_groups()) take(group_entity_name(head), head->source, head, false);
  const std::vector<attribute_set>& sets = attribute_sets();
  for (std::size_t at = 0; at < sets.size(); ++at)
    if (is_declared_attribute_set(at)) take(sets[at].name, sets[at].source, nullptr, true);
  // An entity line that is not in effect gives way to a later one of the name that is.
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    parameter_entity_entry* entry = find_parameter_entity(entity->name);
    if (!entry || !entry->entity || entry->entity == entity || included_at(entry->entity->source) ||
        !included_at(entity->source))
      continue;
    entry->entity = entity;
  }
}

void convert_group(parameter_entity_entry& entry) {
  entry.state = pe_converting;
  const std::string text = xml_group_text(entry.group, false);
  if (!text.empty()) {
    entry.content = convert_entity_group(entry.xml_name, "(" + text + ")", xml_model_names);
    entry.is_model = !entry.content.text.empty();
  }
  entry.state = pe_converted;
}

void write_xml_modular_entities() {
  xml_entity_part part = items_in_order();
  for (std::size_t at = 0; at < part.items.size(); ++at) write_item(part, at);
  leave_switches(xml_sections, fd_out);
}

xml_value xml_declared_reference(const std::string& value) {
  std::string name = value.substr(1);
  if (!name.empty() && name.back() == ';') name.pop_back();
  const parameter_entity_entry* entry = find_parameter_entity(name);
  xml_value out;
  if (!entry || !entry->entity) {
    out.text = "CDATA";
    out.finding = "no parameter entity %" + name + "; of the entity section gives a declared value: declared CDATA";
    return out;
  }
  const std::string_view text = unquoted(entry->entity->text);
  const xml_value converted = xml_declared_value(text);
  if (converted.finding.empty() && converted.text == text) {
    out.text = "%" + entry->xml_name + ";";
    return out;
  }
  out.text = converted.text;
  out.finding = "the text of %" + name + "; is no declared value of XML: declared " + converted.text;
  return out;
}

std::vector<std::size_t> xml_declaring_sources() {
  std::vector<std::size_t> sources;
  for (const std::string& name : percent_entities()) {
    const parameter_entity_entry& entry = parameter_entity_named(name);
    if (entry.element) sources.push_back(entry.element->source);
  }
  for (const entity_node* entity = entity0; entity; entity = entity->next) sources.push_back(entity->source);
  for (const element_node* head : declared_groups()) sources.push_back(head->source);
  for (std::size_t at = 0; at < attribute_sets().size(); ++at)
    if (is_declared_attribute_set(at)) sources.push_back(attribute_sets()[at].source);
  for (const declaration_line& line : read_declaration_lines()) sources.push_back(line.source);
  for (const element_node* element : element_lines_in_order())
    if (is_xml_element(element)) sources.push_back(element->source);
  std::string element;
  switch_path path = no_switches;
  bool open = false;
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next) {
    if (is_attribute_set_row(attribute)) continue;
    const std::size_t list = attribute_list_source(attribute);
    if (open && attribute->elem_name == element && same_switch_chain(switches_at(list), path)) continue;
    open = true;
    element = attribute->elem_name;
    path = switches_at(list);
    sources.push_back(list);
  }
  return sources;
}

void reset_xml_modular() {
  xml_sections = marked_sections{};
  reset_switch_states();
}
