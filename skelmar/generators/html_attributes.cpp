// The attributes of the reference: one row for each attribute definition, as the DTD declares it,
// under the element it belongs to; the lists for names that the DTD declares no element for go
// to a table of their own.
#include <string>
#include <utility>
#include <vector>

#include "generators/html_page.h"
#include "modular.h"
#include "skelmar.h"

namespace html_page {

namespace {

std::vector<stray_row> stray_attributes;

// The attribute loader knows no NOTATION keyword and leaves the notation group at the start of
// the default; the DTD has the two words side by side, and a parser reads the group as part of
// the declared value, as the row shows it.
attribute_row row_of(const attribute_node* attribute) {
  attribute_row row{attribute->attr_name, attribute->decl_value, attribute->default_value};
  const bool notation = row.value == "NOTATION" || row.value == "notation";
  const std::size_t close = row.default_value.find(')');
  if (!notation || row.default_value.empty() || row.default_value[0] != '(' || close == std::string::npos)
    return row;
  row.value += " " + row.default_value.substr(0, close + 1);
  const std::size_t rest = row.default_value.find_first_not_of(' ', close + 1);
  row.default_value = rest == std::string::npos ? std::string() : row.default_value.substr(rest);
  return row;
}

void add_attribute(const std::string& element, attribute_row row) {
  if (has_name_groups() && is_name_group_name(element)) {  // a name group's list: each element's
    for (const std::string& name : name_group_elements_named(element)) add_attribute(name, row);
    return;
  }
  if (has_attribute_sets() || has_switches()) row.value = declared_value_read(row.value);
  if (entry* owner = find_declared(element))
    owner->attributes.push_back(std::move(row));
  else
    stray_attributes.push_back(stray_row{element, std::move(row)});
}

void put_attribute_cells(const attribute_row& row) {
  put("<td><code>");
  put_text_of(row.name);
  put("</code></td><td><code>");
  put_model_piece(row.value);
  put("</code></td><td><code>");
  put_text_of(row.default_value);
  put("</code></td>");
}

// The sets that each element's attribute lists refer to, and the set entries themselves.
void note_attribute_sets() {
  collect_attribute_sets();
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next) {
    if (is_attribute_set_row(attribute)) continue;
    const std::string set = attribute_set_reference(attribute);
    if (set.empty()) continue;
    const entry* owner = find_element(attribute->elem_name);
    if (owner && !owner->group) note_set_reference(entries[index_of(owner)], set);
  }
}

}  // namespace

void collect_attributes() {
  if (has_attribute_sets()) note_attribute_sets();
  if (xml_output) {
    for (stray_row& each : xml_attribute_rows()) add_attribute(each.element, std::move(each.row));
    return;
  }
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next) {
    if (!has_attribute_sets() && !has_switches()) {
      add_attribute(attribute->elem_name, row_of(attribute));
      continue;
    }
    // A set's rows are its own section's; a reference gives the set's attributes in its place.
    if (is_attribute_set_row(attribute) || !in_effect(attribute_list_source(attribute))) continue;
    if (!has_attribute_sets() || attribute_set_reference(attribute).empty()) {
      add_attribute(attribute->elem_name, row_of(attribute));
      continue;
    }
    for (const attribute_node* row : expand_attribute_sets({attribute}))
      add_attribute(attribute->elem_name, row_of(row));
  }
}

void put_attributes(const std::vector<attribute_row>& attributes) {
  if (attributes.empty()) {
    put("<p class=\"none\">none</p>");
    return;
  }
  put("<div class=\"table-box\"><table class=\"attributes\"><thead><tr><th>Name</th><th>Declared value</th>"
      "<th>Default</th></tr></thead><tbody>");
  for (const attribute_row& attribute : attributes) {
    put("<tr>");
    put_attribute_cells(attribute);
    put("</tr>");
  }
  put("</tbody></table></div>");
}

void put_stray_attributes() {
  if (stray_attributes.empty()) return;
  put("<p>Attribute lists the DTD declares for names that it declares no element for:</p>"
      "<div class=\"table-box\"><table class=\"attributes stray\"><thead><tr><th>Element</th><th>Name</th>"
      "<th>Declared value</th><th>Default</th></tr></thead><tbody>");
  for (const stray_row& attribute : stray_attributes) {
    put("<tr><td><code>");
    put_text_of(attribute.element);
    put("</code></td>");
    put_attribute_cells(attribute.row);
    put("</tr>");
  }
  put("</tbody></table></div>");
}

bool has_stray_attributes() { return !stray_attributes.empty(); }

void reset_attribute_rows() { stray_attributes.clear(); }

}  // namespace html_page
