// Mistakes in the text of a group or an attribute set, told at the member or row that wrote it.
// SGML reads such a text where it is referred to, so the parser tells its faults at the
// reference. A group or set with an error at a line that refers to it is parsed again on its
// own, inside a declaration of the document element after the DTD's entity part: the errors
// that stand in its own text replace those at its references.
#include <algorithm>
#include <string>
#include <vector>

#include "check/check.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "modular.h"
#include "places.h"
#include "skelmar.h"

namespace {

unsigned long line_of(std::size_t source) { return position_in_description(source).line; }

bool on_lines(const finding& each, const std::vector<unsigned long>& lines) {
  return std::find(lines.begin(), lines.end(), each.line) != lines.end();
}

bool has_finding_on(const std::vector<finding>& findings, const std::vector<unsigned long>& lines) {
  for (const finding& each : findings)
    if (on_lines(each, lines)) return true;
  return false;
}

// The words of a finding without the names it quotes: what kind of mistake it tells.
std::string kind_of(const std::string& text) {
  std::string words;
  bool quoted = false;
  for (char c : text) {
    if (c == '\'') quoted = !quoted;
    if (!quoted && c != '\'') words += c;
  }
  return words;
}

// The DTD up to its element declarations: the document type, the entities and the declarations.
std::string entity_part_of(const std::string& dtd) {
  std::size_t end = dtd.find("\n                <!-- ELEMENTS    -->");
  if (end == std::string::npos) end = dtd.find("<!ELEMENT");
  return dtd.substr(0, end == std::string::npos ? dtd.size() : end);
}

struct probe {
  std::string text;
  source_map map;
};

// The text at the end of prefix, its pieces marked where they came from.
void put_marked(probe& into, const std::string& text, const std::vector<source_mark>& marks) {
  const std::size_t at = into.text.size();
  for (const source_mark& mark : marks) into.map.marks.push_back(source_mark{at + mark.offset, mark.source});
  into.text += text;
  into.map.marks.push_back(source_mark{into.text.size(), no_source});
}

// Replaces the errors at the lines of the references by those of the text itself, when it has any.
void retell(std::vector<finding>& findings, const probe& alone, const std::string& subject, std::size_t fallback,
            const std::vector<unsigned long>& references, const std::vector<unsigned long>& own_lines) {
  std::vector<finding> told;
  add_probe_findings(told, alone.text, alone.map, subject, fallback);
  std::vector<finding> own;
  for (const finding& each : told)
    if (on_lines(each, own_lines)) own.push_back(each);
  if (own.empty()) return;
  // At the references go the errors that the text's own caused, and the warnings it has itself.
  auto restated = [&](const finding& each) {
    if (!on_lines(each, references)) return false;
    if (each.level == finding_error) return true;
    for (const finding& mine : own)
      if (mine.level == each.level && kind_of(mine.text) == kind_of(each.text)) return true;
    return false;
  };
  findings.erase(std::remove_if(findings.begin(), findings.end(), restated), findings.end());
  for (const finding& each : own)
    if (std::find_if(findings.begin(), findings.end(), [&](const finding& other) {
          return other.line == each.line && other.column == each.column && other.text == each.text;
        }) == findings.end())
      findings.push_back(each);
}

void retell_group(std::vector<finding>& findings, const std::string& entity_part, const element_node* head) {
  const std::string name = group_entity_name(head);
  std::vector<unsigned long> references;
  for (const element_node* element : element_lines_in_order())
    if (is_group_reference(element) && lookup_group(group_entity_name(element)) == head)
      references.push_back(line_of(element->source));
  if (!has_finding_on(findings, references)) return;
  std::vector<unsigned long> members{line_of(head->source)};
  for (const element_node* member = head->next; member && member->level > head->level; member = member->after)
    members.push_back(line_of(member->source));
  probe alone{entity_part + "\n<!ELEMENT %doctype; - - (", {}};
  std::vector<source_mark> marks;
  const std::string text = group_text(head, &marks);
  put_marked(alone, text, marks);
  alone.text += ") >\n]>\n";
  retell(findings, alone, "%" + name, head->source, references, members);
}

void retell_set(std::vector<finding>& findings, const std::string& entity_part, const attribute_set& set) {
  std::vector<unsigned long> references;
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next)
    if (attribute_set_reference(attribute) == set.name) references.push_back(line_of(attribute->source));
  if (!has_finding_on(findings, references)) return;
  std::vector<unsigned long> rows{line_of(set.source)};
  for (const attribute_node* row : attribute_set_rows(set)) rows.push_back(line_of(row->source));
  std::vector<source_mark> marks;
  const std::string text = attribute_set_text(set, &marks);
  if (text.size() < 3) return;  // a hook has no text to be wrong
  probe alone{entity_part + "\n<!ELEMENT %doctype; - - EMPTY >\n<!ATTLIST %doctype;", {}};
  // The set's rows, without the quotes around them.
  for (source_mark& mark : marks) --mark.offset;
  put_marked(alone, text.substr(1, text.size() - 2), marks);
  alone.text += ">\n]>\n";
  retell(findings, alone, "%" + set.name, set.source, references, rows);
}

}  // namespace

void retell_shared_texts(std::vector<finding>& findings, const std::string& dtd) {
  if (findings.empty()) return;
  const std::string entity_part = entity_part_of(dtd);
  for (const element_node* head : declared_groups()) retell_group(findings, entity_part, head);
  const std::vector<attribute_set>& sets = attribute_sets();
  for (std::size_t at = 0; at < sets.size(); ++at)
    if (is_declared_attribute_set(at)) retell_set(findings, entity_part, sets[at]);
}
