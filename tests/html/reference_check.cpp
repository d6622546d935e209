// reference_check: compares what a reference page shows in the browser (the facts that probe.html
// wrote into the dumped page) with the DTD that skelmar wrote from the same description, read by
// a real parser: OpenSP through dtd2skm's reader for an SGML DTD, libxml2 for an XML DTD.
//
//   reference_check [--xml] DTD DUMPED_PAGE
//
// Checked: every declared element has its section el-NAME and no other element section is
// there; every link inside the page resolves; each section's parents, inclusions and exclusions
// are the elements whose models, inclusions and exclusions name it; its attribute rows are the
// attribute definitions; its diagram names every element of its model (and #PCDATA, or the
// declared content); the index lists every element in order; the search results are the index
// entries that contain the search text, letter case aside; no diagram label is under 10 px, over
// another or outside its box. Prints a line per fault and exits 1 when there is any.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dtd_model.h"
#include "dtd_reader.h"

// Reduces a DTD and a dumped page to comparable facts and reports where they differ. One of two
// readers fills a dtd_facts, turning models and exceptions round so that each element knows who
// names it. The page's facts come as lines of fields split at tabs, which compare gathers into one
// record per element section before it checks them against the DTD, the index and the search
// results. Differences go through fault, whose counter is shared state and decides the exit
// status. Names stay as the readers gave them and are folded only when they are compared.
const char* program_name = "reference_check";

namespace {

// Serves both sides, the DTD's definitions and the page's rows. Rows are paired by position, so
// whoever fills a list must keep the order of the declarations.
struct attribute_row {
  std::string name, value, default_value;
};

struct declared {  // what the DTD says of one element
  std::set<std::string> names;  // in its model
  bool pcdata = false;
  // Stays empty for a model group, and compare_element then asks for no such label in the diagram.
  std::string keyword;  // declared content other than a model group
  // Reverse relations: they come from the models and exceptions of other elements, so they can be
  // filled only once those have been read.
  std::set<std::string> parents, included_in, excluded_from;
  std::vector<attribute_row> attributes;
};

// Both readers set fold themselves. When they return, elements holds declared elements only, which
// compare relies on when it asks for a section for each entry.
struct dtd_facts {
  bool fold = true;  // SGML: names compare in lower case
  std::map<std::string, declared> elements;
};

int faults = 0;

// Counts each fault but prints only the first 40, so a badly broken page does not flood the
// output; the summary line still gives the full number.
void fault(const std::string& text) {
  if (++faults <= 40) std::printf("FAULT %s\n", text.c_str());
}

// Folds A to Z only and does not depend on the locale, so the bytes of UTF-8 characters pass
// unchanged.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// ---- the SGML DTD, through OpenSP -------------------------------------------------------------

void sgml_names(const content_token& token, declared& element) {
  if (token.kind == content_token::element_token) element.names.insert(token.name);
  if (token.kind == content_token::pcdata_token) element.pcdata = true;
  // Nested groups are flattened: for (a, (b | c)) the set becomes a, b and c, which is enough
  // because the diagram is checked for names and not for structure.
  for (const content_token& member : token.members) sgml_names(member, element);
}

// Works in passes: the names in each model first, then the reverse relations, then the attributes,
// and last the removal of undeclared entries. The removal has to come last because the second pass
// creates such entries.
bool read_sgml(const std::string& file, dtd_facts& facts) {
  reader_request request;
  request.program_name = program_name;
  request.file = file;
  dtd_model model;
  if (read_dtd(request, model) != 0) return false;
  facts.fold = model.fold_general_names;
  for (const auto& [name, element] : model.elements) {
    // The model can also hold elements that are not declared; they get no entry here.
    if (!element.declared) continue;
    declared& out = facts.elements[name];
    if (element.content == declared_content::model_group)
      sgml_names(element.model, out);
    else
      out.keyword = element.content == declared_content::empty   ? "EMPTY"
                    : element.content == declared_content::cdata ? "CDATA"
                    : element.content == declared_content::rcdata ? "RCDATA"
                                                                  : "ANY";
  }
  // If a has b in its model, b gets a as a parent. The lookup with [] may add an entry for an
  // undeclared child; that does not disturb the loop over names, since a std::map keeps references
  // to its other entries valid when it grows.
  for (const auto& [name, element] : model.elements) {
    if (!element.declared) continue;
    for (const std::string& child : facts.elements[name].names) facts.elements[child].parents.insert(name);
    for (const std::string& child : element.inclusions) facts.elements[child].included_in.insert(name);
    for (const std::string& child : element.exclusions) facts.elements[child].excluded_from.insert(name);
  }
  for (const auto& [name, list] : model.attributes) {
    // Looked up with find and not [], so that an attribute list for an unknown element adds no
    // entry.
    auto found = facts.elements.find(name);
    if (found == facts.elements.end()) continue;
    for (const attribute_decl& attribute : list)
      found->second.attributes.push_back(attribute_row{attribute.name, attribute.declared_value, attribute.default_value});
  }
  // Names only used in models or exceptions were added above without a declaration: drop them.
  for (auto it = facts.elements.begin(); it != facts.elements.end();) {
    const element_decl* element = model.elements.count(it->first) ? &model.elements.at(it->first) : nullptr;
    // The loop header has no increment because the step is made here: erase returns the iterator
    // after the removed entry, while the erased one may no longer be advanced.
    it = element && element->declared ? std::next(it) : facts.elements.erase(it);
  }
  return true;
}

// ---- the XML DTD, through libxml2 -------------------------------------------------------------

std::string text_of(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

// libxml2 keeps a model as a binary tree, a longer group being nested in pairs, so both branches
// are followed. The null test ends the recursion and also covers elements without a content model.
void xml_names(const xmlElementContent* content, declared& element) {
  if (!content) return;
  if (content->type == XML_ELEMENT_CONTENT_PCDATA) element.pcdata = true;
  if (content->type == XML_ELEMENT_CONTENT_ELEMENT) element.names.insert(text_of(content->name));
  xml_names(content->c1, element);
  xml_names(content->c2, element);
}

// An enumeration has no keyword and falls to the empty default; xml_attribute then writes its list
// of values instead.
const char* xml_type_name(xmlAttributeType type) {
  switch (type) {
    case XML_ATTRIBUTE_CDATA: return "CDATA";
    case XML_ATTRIBUTE_ID: return "ID";
    case XML_ATTRIBUTE_IDREF: return "IDREF";
    case XML_ATTRIBUTE_IDREFS: return "IDREFS";
    case XML_ATTRIBUTE_ENTITY: return "ENTITY";
    case XML_ATTRIBUTE_ENTITIES: return "ENTITIES";
    case XML_ATTRIBUTE_NMTOKEN: return "NMTOKEN";
    case XML_ATTRIBUTE_NMTOKENS: return "NMTOKENS";
    case XML_ATTRIBUTE_NOTATION: return "NOTATION";
    default: return "";
  }
}

// Builds the row as it would be written in a declaration: an enumeration gives (a|b), a notation
// NOTATION (a|b), and a fixed value #FIXED \"1\".
attribute_row xml_attribute(const xmlAttribute* attribute) {
  attribute_row row;
  row.name = text_of(attribute->name);
  std::string values;
  for (const xmlEnumeration* value = attribute->tree; value; value = value->next)
    values += (values.empty() ? "" : "|") + text_of(value->name);
  row.value = xml_type_name(attribute->atype);
  if (attribute->atype == XML_ATTRIBUTE_ENUMERATION) row.value = "(" + values + ")";
  if (attribute->atype == XML_ATTRIBUTE_NOTATION) row.value += " (" + values + ")";
  switch (attribute->def) {
    case XML_ATTRIBUTE_REQUIRED: row.default_value = "#REQUIRED"; break;
    case XML_ATTRIBUTE_IMPLIED: row.default_value = "#IMPLIED"; break;
    case XML_ATTRIBUTE_FIXED: row.default_value = "#FIXED \"" + text_of(attribute->defaultValue) + "\""; break;
    // What remains is a plain default value. The quotes added here do not matter to the
    // comparison, since comparable strips them from both sides.
    default: row.default_value = "\"" + text_of(attribute->defaultValue) + "\"";
  }
  return row;
}

// The inclusion and exclusion sets stay empty, as XML has no such exceptions, so a page that shows
// one for an XML DTD is at fault.
bool read_xml(const std::string& file, dtd_facts& facts) {
  facts.fold = false;
  xmlDtdPtr dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(file.c_str()));
  if (!dtd) return false;
  for (xmlNodePtr node = dtd->children; node; node = node->next) {
    if (node->type != XML_ELEMENT_DECL) continue;
    // The cast is valid only after the test of the node type: libxml2's declaration structures
    // begin with the same fields as xmlNode.
    const auto* element = reinterpret_cast<const xmlElement*>(node);
    declared& out = facts.elements[text_of(element->name)];
    if (element->etype == XML_ELEMENT_TYPE_EMPTY) out.keyword = "EMPTY";
    if (element->etype == XML_ELEMENT_TYPE_ANY) out.keyword = "ANY";
    xml_names(element->content, out);
  }
  // Parents are gathered in a map of their own, so that a child named in a model but never
  // declared does not become an entry of facts.elements.
  std::map<std::string, declared> parents;
  for (const auto& [name, element] : facts.elements)
    for (const std::string& child : element.names) parents[child].parents.insert(name);
  for (auto& [name, element] : facts.elements) element.parents = parents[name].parents;
  // A second walk, because an attribute declaration may stand before that of its element, which
  // would not be found yet in a single walk.
  for (xmlNodePtr node = dtd->children; node; node = node->next) {
    if (node->type != XML_ATTRIBUTE_DECL) continue;
    const auto* attribute = reinterpret_cast<const xmlAttribute*>(node);
    auto found = facts.elements.find(text_of(attribute->elem));
    if (found != facts.elements.end()) found->second.attributes.push_back(xml_attribute(attribute));
  }
  // Can be freed here because text_of has copied the names and values into strings.
  xmlFreeDtd(dtd);
  return true;
}

// ---- the page's facts -------------------------------------------------------------------------

std::string unescape(const std::string& text) {
  // One pass from left to right, and decoded text is not looked at again: \"&amp;lt;\" becomes
  // \"&lt;\" and not \"<\".
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    static const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\xC2\xA0"}};
    bool done = false;
    for (const auto& [name, value] : entities) {
      if (text.compare(i, std::string(name).size(), name) != 0) continue;
      out += value;
      // One less than the length, because the loop adds the last step: for \"&lt;\" i moves by 3
      // here and by 1 in the loop header.
      i += std::string(name).size() - 1;
      done = true;
      break;
    }
    // An ampersand that begins none of the listed entities is kept as it is, and the characters
    // after it are copied in the usual way.
    if (!done) out += '&';
  }
  return out;
}

// A file that cannot be opened reads as an empty page, and a page without the block gives an empty
// list too; compare reports both as a page without facts.
std::vector<std::vector<std::string>> read_facts(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string page = whole.str();
  const std::string open = "<pre id=\"probe-facts\">";
  const std::size_t start = page.find(open);
  const std::size_t end = start == std::string::npos ? start : page.find("</pre>", start);
  std::vector<std::vector<std::string>> facts;
  if (end == std::string::npos) return facts;
  // Entities are decoded before the text is split, so the fields hold plain characters.
  std::istringstream lines(unescape(page.substr(start + open.size(), end - start - open.size())));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::size_t at = 0;
    // Empty fields are kept: \"a\", two tabs and \"b\" give three fields, the middle one empty.
    // With the push after the loop each row has at least one field, so compare can read fields[0]
    // untested.
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
      fields.push_back(line.substr(at, tab - at));
    fields.push_back(line.substr(at));
    facts.push_back(fields);
  }
  return facts;
}

// ---- the comparison ---------------------------------------------------------------------------

struct shown {  // what the page shows of one element
  // The first three sets hold section ids without their \"el-\"; labels holds the text as drawn
  // and is folded only in compare_element.
  std::set<std::string> parents, included_in, excluded_from, labels;
  std::vector<attribute_row> attributes;
};

// The form in which section ids are expected. For an SGML DTD that folds names, Para is looked for
// as el-para; otherwise the letter case must match exactly.
std::string key_of(const dtd_facts& facts, const std::string& name) { return facts.fold ? lower(name) : name; }

// A default without its quotes: the description may give a token bare where the parser's view
// quotes it.
std::string comparable(const dtd_facts& facts, std::string text) {
  std::string out;
  // Blanks go as well as quotes, so (a | b) and (a|b) compare equal.
  for (char c : text)
    if (c != '"' && c != '\'' && c != ' ') out += c;
  return facts.fold ? lower(out) : out;
}

std::string joined(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return "{" + out + "}";
}

// A field may hold several ids separated by blanks. Words that do not begin with \"el-\" are
// passed over.
std::set<std::string> element_names(const std::vector<std::string>& fields, std::size_t from) {
  std::set<std::string> names;
  for (std::size_t i = from; i < fields.size(); ++i) {
    std::istringstream words(fields[i]);
    for (std::string id; words >> id;)
      if (id.compare(0, 3, "el-") == 0) names.insert(id.substr(3));
  }
  return names;
}

void compare_sets(const std::string& element, const char* what, const std::set<std::string>& expected,
                  const std::set<std::string>& page) {
  if (expected != page) fault(element + ": " + what + " " + joined(page) + ", the DTD says " + joined(expected));
}

void compare_element(const dtd_facts& facts, const std::string& name, const declared& expected, const shown& page) {
  std::set<std::string> keyed;
  // Only the DTD's names are folded for these three sets; the page's names come from ids and must
  // already have the folded form.
  auto keys = [&](const std::set<std::string>& names) {
    std::set<std::string> out;
    for (const std::string& each : names) out.insert(key_of(facts, each));
    return out;
  };
  compare_sets(name, "parents", keys(expected.parents), page.parents);
  compare_sets(name, "included in", keys(expected.included_in), page.included_in);
  compare_sets(name, "excluded from", keys(expected.excluded_from), page.excluded_from);
  std::set<std::string> labels;
  // Labels are folded on both sides, which is why #PCDATA and the keywords below pass through
  // key_of too. The test goes one way: a label that the model does not account for is no fault.
  for (const std::string& label : page.labels) labels.insert(key_of(facts, label));
  for (const std::string& child : expected.names)
    if (!labels.count(key_of(facts, child))) fault(name + ": the diagram does not name " + child);
  if (expected.pcdata && !labels.count(key_of(facts, "#PCDATA"))) fault(name + ": the diagram does not show #PCDATA");
  if (!expected.keyword.empty() && !labels.count(key_of(facts, expected.keyword)))
    fault(name + ": the diagram does not show " + expected.keyword);
  if (expected.attributes.size() != page.attributes.size()) {
    fault(name + ": " + std::to_string(page.attributes.size()) + " attribute rows, the DTD declares " +
          std::to_string(expected.attributes.size()));
    // Rows are paired by position, so with unequal counts one missing row would make those after
    // it look wrong as well.
    return;
  }
  for (std::size_t i = 0; i < expected.attributes.size(); ++i) {
    const attribute_row& a = expected.attributes[i];
    const attribute_row& b = page.attributes[i];
    if (key_of(facts, a.name) != key_of(facts, b.name) || comparable(facts, a.value) != comparable(facts, b.value) ||
        comparable(facts, a.default_value) != comparable(facts, b.default_value))
      fault(name + ": attribute row " + b.name + " " + b.value + " " + b.default_value + ", the DTD declares " + a.name +
            " " + a.value + " " + a.default_value);
  }
}

// The lines are read with a state: a section line chooses the element, and the detail lines after
// it belong to that element until the next section line. The checks against the DTD start when the
// whole list has been read.
int compare(const dtd_facts& facts, const std::vector<std::vector<std::string>>& lines) {
  std::map<std::string, shown> sections;
  std::vector<std::pair<std::string, std::string>> index, found;
  std::string search;
  // Points into sections; it stays valid while further sections are added, because std::map does
  // not move its entries.
  shown* current = nullptr;
  bool have_layout = false;
  std::string load = "?";
  for (const std::vector<std::string>& fields : lines) {
    const std::string& kind = fields[0];
    if (kind == "section") {
      // Cleared first, so that the details of a section that is not an element's are ignored and
      // not added to the element before it.
      current = nullptr;
      if (fields.size() < 3 || fields[2] != "element") continue;
      if (fields[1].compare(0, 3, "el-") != 0) {
        fault("element section with the id " + fields[1]);
        continue;
      }
      const std::string name = fields[1].substr(3);
      // The second section shares the entry of the first: its sets of parents and exceptions
      // replace the earlier ones, while attributes and labels add up.
      if (sections.count(name)) fault("two sections for " + name);
      current = &sections[name];
    } else if (kind == "parents" && current) {
      current->parents = element_names(fields, 1);
    } else if (kind == "included-in" && current) {
      current->included_in = element_names(fields, 1);
    } else if (kind == "excluded-from" && current) {
      current->excluded_from = element_names(fields, 1);
    } else if (kind == "attribute" && current && fields.size() >= 4) {
      current->attributes.push_back(attribute_row{fields[1], fields[2], fields[3]});
    } else if (kind == "label" && current && fields.size() >= 2) {
      current->labels.insert(fields[1]);
    } else if (kind == "broken-link" || kind == "external-link") {
      fault(kind + " " + (fields.size() > 1 ? fields[1] : ""));
    } else if (kind == "index" && fields.size() >= 3) {
      index.emplace_back(fields[1], fields[2]);
    } else if (kind == "search") {
      search = fields.size() > 1 ? fields[1] : "";
    } else if (kind == "found" && fields.size() >= 3) {
      found.emplace_back(fields[1], fields[2]);
    } else if (kind == "load-ms") {
      load = fields.size() > 2 ? fields[2] : "?";
    } else if (kind == "layout" && fields.size() >= 5) {
      // The counts are compared as text, so only \"0\" passes. The first is the number of labels,
      // where 0 is itself the fault.
      have_layout = true;
      if (fields[1] == "0") fault("no diagram labels");
      if (fields[2] != "0") fault(fields[2] + " labels under 10 px");
      if (fields[3] != "0") fault(fields[3] + " labels over another");
      if (fields[4] != "0") fault(fields[4] + " labels outside their boxes");
    } else if (kind == "small-label" || kind == "overlap" || kind == "label-outside-box") {
      std::string text = kind;
      for (std::size_t i = 1; i < fields.size(); ++i) text += " " + fields[i];
      fault(text);
    }
  }
  // Without a layout line the probe's results cannot be relied on, and going on would report each
  // declared element as missing.
  if (lines.empty() || !have_layout) {
    fault("the page holds no facts of the probe");
    return 1;
  }
  for (const auto& [name, expected] : facts.elements) {
    const std::string key = key_of(facts, name);
    auto page = sections.find(key);
    if (page == sections.end()) {
      fault("no section el-" + key);
      continue;
    }
    compare_element(facts, name, expected, page->second);
  }
  std::set<std::string> declared_keys;
  for (const auto& [name, expected] : facts.elements) declared_keys.insert(key_of(facts, name));
  // The other direction of the loop above: that one finds declared elements without a section,
  // this one sections without a declaration.
  for (const auto& [name, page] : sections)
    if (!declared_keys.count(name)) fault("a section for " + name + ", which the DTD does not declare");
  // The index: every declared element once, in the order of the names folded to lower case.
  std::set<std::string> listed;
  for (std::size_t i = 0; i < index.size(); ++i) {
    listed.insert(index[i].first.substr(3));
    // Folded whatever the DTD's rule for names is, so Para may follow note. Equal neighbours are
    // accepted.
    if (i > 0 && lower(index[i - 1].second) > lower(index[i].second))
      fault("the index puts " + index[i - 1].second + " before " + index[i].second);
  }
  if (listed != declared_keys) fault("the index lists " + std::to_string(listed.size()) + " elements, the DTD declares " +
                                     std::to_string(declared_keys.size()));
  // The expected result is worked out from the page's own index, in index order, so the found
  // entries must come in that order too. With an empty search text nothing may be found.
  std::vector<std::pair<std::string, std::string>> wanted;
  if (!search.empty())
    for (const auto& entry : index)
      if (lower(entry.second).find(lower(search)) != std::string::npos) wanted.push_back(entry);
  if (found != wanted)
    fault("the search for \"" + search + "\" found " + std::to_string(found.size()) + " elements, the index has " +
          std::to_string(wanted.size()));
  std::printf("%zu elements, %zu index entries, search \"%s\": %zu found, loaded in %s ms, %d faults\n",
              facts.elements.size(), index.size(), search.c_str(), found.size(), load.c_str(), faults);
  return faults ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool xml = argc > 1 && std::string(argv[1]) == "--xml";
  // argc counts the program name: two operands make 3, and --xml makes 4.
  if (argc != (xml ? 4 : 3)) {
    std::fprintf(stderr, "usage: reference_check [--xml] DTD DUMPED_PAGE\n");
    return 2;
  }
  const std::string dtd = argv[xml ? 2 : 1];
  const std::string page = argv[xml ? 3 : 2];
  dtd_facts facts;
  // Status 2 means that no comparison took place, which keeps it apart from the 1 that compare
  // returns for faults.
  if (!(xml ? read_xml(dtd, facts) : read_sgml(dtd, facts))) {
    std::fprintf(stderr, "reference_check: cannot read the DTD %s\n", dtd.c_str());
    return 2;
  }
  return compare(facts, read_facts(page));
}
