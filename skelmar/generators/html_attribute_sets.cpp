// The attribute sets of <ATTRIBUTES> as entries of the reference: a section for each declared
// set, with its rows (a reference to another set as "%name;"), the sets it refers to and the
// elements and sets whose lists refer to it. An element's own table shows the attributes as the
// DTD declares them, each set's in place of its reference, and its section links to the sets.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "generators/html_page.h"
#include "modular.h"
#include "skelmar.h"

namespace html_page {

namespace {

struct set_entry {
  const attribute_set* set;
  std::string id;
  std::vector<attribute_row> rows;
  std::vector<std::string> refers_to;  // sets, in the order of the rows
  std::vector<std::size_t> elements;   // entries whose lists refer to it
  std::vector<std::string> sets;       // sets whose rows refer to it
};

std::vector<set_entry> set_entries;
std::unordered_map<std::string, std::size_t> set_index;  // name, entry
// The uses already listed, set entry and user, so that a set that every element refers to costs
// no search of its list for each.
std::unordered_set<std::string> uses;

bool first_use(std::size_t set, const std::string& user) {
  return uses.insert(std::to_string(set) + ' ' + user).second;
}

void add_unique(std::vector<std::string>& list, const std::string& name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

void put_set_links(const std::vector<std::string>& names) {
  put("<ul class=\"sets names\">");
  for (const std::string& name : names) {
    auto found = set_index.find(name);
    if (found == set_index.end()) continue;
    put("<li><a href=\"" + href_of(set_entries[found->second].id) + "\">");
    put_text_of("%" + name + ";");
    put("</a></li>");
  }
  put("</ul>");
}

}  // namespace

void collect_attribute_sets() {
  if (!has_attribute_sets()) return;
  const std::vector<attribute_set>& sets = attribute_sets();
  for (std::size_t at = 0; at < sets.size(); ++at) {
    if (!is_declared_attribute_set(at) || set_index.count(sets[at].name)) continue;
    set_index.emplace(sets[at].name, set_entries.size());
    set_entries.push_back(set_entry{&sets[at], give_id("set-", sets[at].name), {}, {}, {}, {}});
  }
  for (set_entry& each : set_entries)
    for (const attribute_node* row : attribute_set_rows(*each.set)) {
      const std::string reference = attribute_set_reference(row);
      if (reference.empty()) {
        each.rows.push_back(attribute_row{row->attr_name, row->decl_value, row->default_value});
        continue;
      }
      each.rows.push_back(attribute_row{"%" + reference + ";", "", ""});
      add_unique(each.refers_to, reference);
      auto used = set_index.find(reference);
      if (used != set_index.end() && first_use(used->second, "%" + each.set->name))
        set_entries[used->second].sets.push_back(each.set->name);
    }
}

void note_set_reference(entry& element, const std::string& set) {
  add_unique(element.attribute_sets, set);
  auto used = set_index.find(set);
  if (used == set_index.end()) return;
  if (first_use(used->second, std::to_string(index_of(&element))))
    set_entries[used->second].elements.push_back(index_of(&element));
}

void put_element_sets(const entry& element) {
  if (element.attribute_sets.empty()) return;
  put("<p class=\"from-sets\">From the attribute sets ");
  put_set_links(element.attribute_sets);
  put("</p>");
}

void put_attribute_set_sections() {
  if (set_entries.empty()) return;
  put("<h2 class=\"part\">Attribute sets</h2>\n");
  for (const set_entry& each : set_entries) {
    put("<section class=\"group attribute-set\" id=\"");  // styled as the groups
    put_text_of(each.id);
    put("\"><h2><code>");
    put_text_of("%" + each.set->name + ";");
    put("</code> <span class=\"kind\">attribute set</span></h2>");
    put_comments_above(each.set->source);
    put("<dl class=\"facts\"><dt>Declared by</dt><dd>the &lt;ATTRIBUTES&gt; section");
    put(each.rows.empty() ? ", empty: a hook" : "");
    put("</dd>");
    if (!each.refers_to.empty()) {
      put("<dt>Refers to</dt><dd>");
      put_set_links(each.refers_to);
      put("</dd>");
    }
    put("<dt>Used by</dt><dd>");
    if (each.elements.empty() && each.sets.empty()) put("no attribute list");
    put_entry_list("parents", each.elements);
    put_set_links(each.sets);
    put("</dd></dl><h3>Attributes</h3>");
    put_attributes(each.rows);
    put("</section>\n");
    flush_page(false);
  }
}

void reset_attribute_sets_part() {
  uses.clear();
  set_entries.clear();
  set_index.clear();
}

}  // namespace html_page
