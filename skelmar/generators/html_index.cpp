// The index of the reference: the elements by name, the entities with their texts (of the
// <ENTITIES> section and of the <DECLARATIONS> lines) and the notations; then the declarations
// that the page shows nowhere else.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "generators/html_page.h"
#include "sections.h"
#include "skelmar.h"

namespace html_page {

namespace {

struct declared_notation {  // a notation that a <DECLARATIONS> line declares
  std::string name;
  std::string text;
};

std::size_t skip_blanks(std::string_view line, std::size_t at) {
  while (at < line.size() && line[at] == ' ') ++at;
  return at;
}

// The name a declaration line declares after its keyword ("<!ENTITY", "<!NOTATION"), or empty.
std::string declared_after(std::string_view line, std::string_view keyword, bool& parameter) {
  parameter = false;
  if (line.substr(0, keyword.size()) != keyword) return {};
  std::size_t at = keyword.size();
  if (at >= line.size() || line[at] != ' ') return {};
  at = skip_blanks(line, at);
  if (at + 1 < line.size() && line[at] == '%' && line[at + 1] == ' ') {
    parameter = true;
    at = skip_blanks(line, at + 1);
  }
  std::size_t end = at;
  while (end < line.size() && line[end] != ' ' && line[end] != '>') ++end;
  return std::string(line.substr(at, end - at));
}

// Elements in the order of their folded names, those equal so in the order of their names.
std::vector<const entry*> elements_by_name() {
  std::vector<const entry*> sorted;
  for (const entry& each : entries)
    if (!each.group) sorted.push_back(&each);
  std::sort(sorted.begin(), sorted.end(), [](const entry* a, const entry* b) {
    const std::string fa = fold_name(a->name);
    const std::string fb = fold_name(b->name);
    return fa != fb ? fa < fb : a->name < b->name;
  });
  return sorted;
}

void put_element_index() {
  put("<h3 id=\"index-of-elements\">Elements</h3><ul id=\"index-elements\" class=\"names columns\">");
  for (const entry* each : elements_by_name()) put("<li>" + link_to(*each) + "</li>");
  put("</ul>");
}

// A parameter entity's row links to the group of the "%" element of that name, if there is one.
void put_entity_row(const std::string& name, bool parameter, std::string_view text, const char* source) {
  put("<tr id=\"");
  put_text_of(give_id(parameter ? "pent-" : "ent-", name));
  put("\"><td><code>");
  put_text_of(parameter ? "%" + name : name);
  put("</code>");
  if (parameter)
    if (const entry* group = find_group(name)) put(" " + link_to(*group));
  put("</td><td><code>");
  put_text_of(text);
  put("</code></td><td>");
  put(source);
  put("</td></tr>");
}

// The rows of the entities of both sections; false when there are none.
bool put_entity_rows() {
  bool any = false;
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    if (!in_effect(entity->source)) continue;  // under an IGNORE switch
    put_entity_row(entity->name, entity->type == parameter_entity, entity->text, "&lt;ENTITIES&gt;");
    any = true;
  }
  for (const declaration_line& line : read_declaration_lines()) {
    bool parameter = false;
    const std::string entity = declared_after(line.text, "<!ENTITY", parameter);
    if (entity.empty() || !in_effect(line.source)) continue;
    put_entity_row(entity, parameter, line.text, "&lt;DECLARATIONS&gt;");
    any = true;
  }
  return any;
}

void put_entities() {
  put("<h3 id=\"entities\">Entities</h3>");
  const std::size_t table_start = page.size();
  put("<div class=\"table-box\"><table class=\"entities\"><thead><tr><th>Name</th><th>Text</th>"
      "<th>Declared in</th></tr></thead><tbody>");
  const bool any = put_entity_rows();
  put("</tbody></table></div>");
  if (any) return;
  page.resize(table_start);  // nothing flushes the page in between
  put("<p class=\"none\">none</p>");
}

std::vector<declared_notation> declared_notations() {
  std::vector<declared_notation> notations;
  for (const declaration_line& line : read_declaration_lines()) {
    bool parameter = false;
    const std::string notation = declared_after(line.text, "<!NOTATION", parameter);
    if (!notation.empty() && in_effect(line.source)) notations.push_back(declared_notation{notation, line.text});
  }
  return notations;
}

void put_notation_row(const declared_notation& notation) {
  put("<tr id=\"");
  put_text_of(give_id("not-", notation.name));
  put("\"><td><code>");
  put_text_of(notation.name);
  put("</code></td><td><code>");
  put_text_of(notation.text);
  put("</code></td></tr>");
}

void put_notations() {
  put("<h3 id=\"notations\">Notations</h3>");
  const std::vector<declared_notation> notations = declared_notations();
  if (notations.empty()) {
    put("<p class=\"none\">none</p>");
    return;
  }
  put("<div class=\"table-box\"><table class=\"notations\"><thead><tr><th>Name</th><th>Declaration</th>"
      "</tr></thead><tbody>");
  for (const declared_notation& notation : notations) put_notation_row(notation);
  put("</tbody></table></div>");
}

void put_declaration_lines(const std::vector<declaration_line>& lines) {
  if (lines.empty()) return;
  put("<p>Copied into the DTD as they stand, from the <code>&lt;DECLARATIONS&gt;</code> section:</p>"
      "<pre class=\"declarations\">");
  for (const declaration_line& line : lines) {
    put_text_of(line.text);
    put("\n");
  }
  put("</pre>");
}

}  // namespace

void put_index() {
  put("<section id=\"index\"><h2>Index</h2>");
  put_element_index();
  put_entities();
  put_notations();
  put("</section>\n");
}

void put_declarations() {
  const std::vector<declaration_line>& lines = read_declaration_lines();
  if (lines.empty() && !has_stray_attributes()) return;
  put("<section id=\"declarations\"><h2>Other declarations</h2>");
  put_declaration_lines(lines);
  put_stray_attributes();
  put("</section>\n");
}

}  // namespace html_page
