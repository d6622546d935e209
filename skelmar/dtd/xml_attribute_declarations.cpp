// The attribute-list declarations of the XML DTD: names, declared values and defaults mapped to
// what XML allows, an attribute given twice and a second ID left out or changed, with warnings at
// the words of the attribute's line.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dtd/dtd_layout.h"
#include "dtd/xml_places.h"
#include "dtd/xml_values.h"
#include "dtd/xml_writer.h"
#include "modular.h"

namespace {

// Description offsets of the declared value and the default on the attribute's line.
struct attribute_places {
  std::size_t name;
  std::size_t value;
  std::size_t default_value;
};

attribute_places place_attribute(const attribute_node* attribute) {
  attribute_places places{};
  places.name = find_on_line(attribute->source, attribute->attr_name);
  const std::size_t after_name = places.name - attribute->source + attribute->attr_name.size();
  places.value = find_value_on_line(attribute, after_name);
  const std::size_t after_value = places.value - attribute->source + attribute->decl_value.size();
  places.default_value = find_on_line(attribute->source, attribute->default_value,
                                      places.value > places.name ? after_value : after_name);
  return places;
}

struct set_attribute {  // an attribute that a set gives, its own sets read in
  const attribute_node* row;
  std::string name;  // its XML name
  bool id;           // declared ID
};

struct set_attributes_made {
  std::vector<set_attribute> attributes;
  const set_attribute* clash = nullptr;  // one given twice, or a second ID, among them
};

struct attribute_writer {
  std::unordered_map<std::string, set_attributes_made> set_attributes;  // by set, made once
  attribute_lists lists;
  switch_path switches = no_switches;  // of the attribute list open
  std::unordered_set<std::string> declared;  // element and attribute, as "element attribute"
  std::unordered_set<std::string> with_id;   // elements with an ID attribute
};

// The row begins an attribute list of its own (another element, or the same one under other
// switches): the list before it is ended, and the new one's comments and switches come first.
void begin_attribute_list(attribute_writer& writer, const attribute_node* attribute, const std::string& element) {
  const std::size_t list = attribute_list_source(attribute);
  const switch_path path = switches_at(list);
  if (writer.lists.open && element == writer.lists.element && same_switch_chain(path, writer.switches)) return;
  if (writer.lists.open) {
    end_attribute_lists(writer.lists, fd_out);
    writer.lists = attribute_lists{};
  }
  writer.switches = path;
  write_comments_before(list, xml_sections, fd_out);
  enter_switches(xml_sections, path, fd_out);
}

// A row of an element's attribute list, its own or one of a set written in place of the
// reference (of_set: the set's declaration has told the findings about its value and default).
void write_row(attribute_writer& writer, const attribute_node* attribute, const std::string& element,
               bool of_set) {
  const attribute_places places = place_attribute(attribute);
  const std::string name = give_xml_name(attribute->attr_name, places.name);
  if (!writer.declared.insert(element + " " + name).second) {
    warn_xml(places.name, "the attribute " + name + " of " + element + " is declared already: left out");
    return;
  }
  std::string declared = attribute->decl_value, default_text = attribute->default_value;
  std::size_t default_place = places.default_value;
  join_notation_group(declared, default_text, default_place);
  xml_value value = declared.size() > 1 && declared[0] == '%' ? xml_declared_reference(declared)
                    : is_referring_value_group(declared)      ? xml_value_group_references(declared)
                                                               : xml_declared_value(declared);
  if (of_set) value.finding.clear();
  if (value.text == "ID" && !writer.with_id.insert(element).second) {
    value.text = "NMTOKEN";
    value.finding = "XML allows one ID attribute for each element: " + name + " of " + element + " is declared NMTOKEN";
  }
  if (!value.finding.empty()) warn_xml(places.value, value.finding);
  xml_value default_value = xml_default_value(default_text, value.text, is_default_entity);
  if (of_set && value.text != "NMTOKEN") default_value.finding.clear();
  if (!default_value.finding.empty()) warn_xml(default_place, default_value.finding);
  if (xml_watcher) xml_watcher->attribute(attribute, element, name, value.text, default_value.text);

  // The row is marked at the attribute's name, which the XML name may differ from. An XML name
  // is never empty, so every row stands in an attribute-list declaration.
  write_attribute_row(writer.lists, xml_declaration,
                      attribute_row{element, name, value.text, default_value.text, attribute->source, places.name,
                                    std::nullopt, places.value, default_place},
                      fd_out);
}

std::string row_xml_name(const attribute_node* row) {
  return is_xml_name(row->attr_name) ? row->attr_name : nearest_xml_name(row->attr_name);
}

bool declares_id(const attribute_node* row) {
  return row->decl_value[0] != '%' && xml_declared_value(row->decl_value).text == "ID";
}

// The attributes of the set that a row refers to, its own sets read in, in their order.
const set_attributes_made& set_attributes_of(attribute_writer& writer, const attribute_node* reference,
                                             const std::string& set) {
  auto known = writer.set_attributes.find(set);
  if (known != writer.set_attributes.end()) return known->second;
  set_attributes_made made;
  for (const attribute_node* row : expand_attribute_sets({reference}))
    made.attributes.push_back(set_attribute{row, row_xml_name(row), declares_id(row)});
  std::unordered_set<std::string> names;
  bool id = false;
  for (const set_attribute& attribute : made.attributes) {
    if (!names.insert(attribute.name).second || (attribute.id && id)) {
      made.clash = &attribute;
      break;
    }
    id = id || attribute.id;
  }
  return writer.set_attributes.emplace(set, std::move(made)).first->second;
}

// The first attribute of a set that the element has already, or that is a second ID of the
// element; null when none is.
const set_attribute* first_clash(const attribute_writer& writer, const std::string& element,
                                 const set_attributes_made& made) {
  const bool id = writer.with_id.count(element) > 0;
  std::string key = element + " ";
  const std::size_t base = key.size();
  for (const set_attribute& attribute : made.attributes) {
    if (&attribute == made.clash) return made.clash;
    key.resize(base);
    key += attribute.name;
    if (writer.declared.count(key) || (attribute.id && id)) return &attribute;
  }
  return nullptr;
}

// A row that refers to an attribute set: the reference, and the set's attributes are the
// element's from then on; or, where one of them would be given twice or be a second ID, the
// set's rows in place of the reference (its own sets the same way), the rule applied to each.
void write_set_reference(attribute_writer& writer, const attribute_node* attribute, const std::string& set,
                         const std::string& element, std::vector<std::string>& open) {
  const attribute_places places = place_attribute(attribute);
  const set_attributes_made& made = set_attributes_of(writer, attribute, set);
  const set_attribute* clash = first_clash(writer, element, made);
  if (!clash) {
    const parameter_entity_entry* entry = find_parameter_entity(set);
    const std::string reference = "%" + (entry ? entry->xml_name : set) + ";";
    write_attribute_row(writer.lists, xml_declaration,
                        attribute_row{element, reference, "", "", attribute->source, places.name,
                                      std::nullopt, std::nullopt, std::nullopt},
                        fd_out);
    std::string key = element + " ";
    const std::size_t base = key.size();
    for (const set_attribute& each : made.attributes) {
      const std::string& name = each.name;
      const attribute_node* row = each.row;
      key.resize(base);
      key += name;
      writer.declared.insert(key);
      if (each.id) writer.with_id.insert(element);
      if (!xml_watcher) continue;  // the set's attributes are the element's, as XML declares them
      const xml_value value = row->decl_value.size() > 1 && row->decl_value[0] == '%'
                                  ? xml_declared_reference(row->decl_value)
                                  : is_referring_value_group(row->decl_value)
                                  ? xml_value_group_references(row->decl_value)
                                  : xml_declared_value(row->decl_value);
      const xml_value default_value = xml_default_value(row->default_value, value.text, is_default_entity);
      xml_watcher->attribute(attribute, element, name, value.text, default_value.text);  // the list's row
    }
    return;
  }
  const std::string& name = clash->name;
  warn_xml(places.name, "the attribute set %" + set + "; gives " + element +
                            (clash->id && !writer.declared.count(element + " " + name)
                                 ? " a second ID attribute, " + name
                                 : " the attribute " + name + " again") +
                            ": its attributes are written in place of the reference");
  open.push_back(set);
  for (const attribute_set& each : attribute_sets())
    if (each.name == set) {
      for (const attribute_node* row : attribute_set_rows(each)) {
        const std::string inner = attribute_set_reference(row);
        if (inner.empty())
          write_row(writer, row, element, true);
        else if (std::find(open.begin(), open.end(), inner) == open.end())
          write_set_reference(writer, row, inner, element, open);
      }
      break;
    }
  open.pop_back();
}

void write_attribute(attribute_writer& writer, const attribute_node* attribute, const std::string* named = nullptr) {
  if (is_attribute_set_row(attribute)) return;  // declared in the entity part
  const std::string element = named ? *named : give_element_name(attribute->elem_name, attribute->source);
  if (has_modular_forms()) begin_attribute_list(writer, attribute, element);
  const std::string set = attribute_set_reference(attribute);
  if (set.empty()) {
    write_row(writer, attribute, element, false);
    return;
  }
  std::vector<std::string> open;
  write_set_reference(writer, attribute, set, element, open);
}

}  // namespace

// The description's attribute line splits at blanks, so that "NOTATION (gif|png) gif" comes as
// the declared value NOTATION and the default "(gif|png) gif": the group goes back to the
// declared value, and the default's place moves past it.
void join_notation_group(std::string& declared, std::string& default_value, std::size_t& default_place) {
  std::string upper = declared;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::size_t open = default_value.find_first_not_of(' ');
  if (upper != "NOTATION" || open == std::string::npos || default_value[open] != '(') return;
  const std::size_t close = default_value.find(')', open);
  if (close == std::string::npos) return;
  declared += " " + default_value.substr(open, close + 1 - open);
  const std::size_t rest = std::min(default_value.find_first_not_of(' ', close + 1), default_value.size());
  default_value = default_value.substr(rest);
  default_place += rest;
}

void write_xml_attributes() {
  write_attributes_banner(fd_out);
  if (!attribute0) {
    write_trailing_comments(xml_sections, fd_out);
    return;
  }
  attribute_writer writer;
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next) {
    if (has_name_groups() && !attribute->elem_name.empty() && attribute->elem_name[0] == '(') {
      // The list of a name group: its rows once for each element the group names.
      if (const std::vector<std::string>* names = name_group_list_elements(attribute)) {
        const attribute_node* last = attribute;
        while (last->next && last->next->elem_name == attribute->elem_name) last = last->next;
        for (const std::string& name : *names) {
          const std::string& xml = give_element_name(name, attribute->source);
          for (const attribute_node* row = attribute;; row = row->next) {
            write_attribute(writer, row, &xml);
            if (row == last) break;
          }
        }
        attribute = last;
        continue;
      }
    }
    write_attribute(writer, attribute);
  }
  end_attribute_lists(writer.lists, fd_out);
  write_trailing_comments(xml_sections, fd_out);
}
