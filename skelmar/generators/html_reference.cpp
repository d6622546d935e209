// The HTML reference (--html): the document type that the run's other options write, as one
// self-contained page for the people who write documents of that type. The element records are
// read the way the DTD writer reads them, and each content model comes from the writer's own
// model builder; the comment lines above an element come from the description's bytes, which the
// reader keeps whole.
#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "diagnostics.h"
#include "dtd/xml_watch.h"
#include "functions.h"
#include "modular.h"
#include "generators/html_reference.h"
#include "sections.h"
#include "skelmar.h"

void choose_html_output() { type_output = type_html; }

namespace {

// ---- texts of the description -----------------------------------------------------------------

bool description_utf8 = true;  // the description is valid UTF-8; else it is read as ISO 8859-1

// Valid UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned long code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07u;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto follow = static_cast<unsigned char>(text[i + k]);
      if ((follow & 0xC0u) != 0x80u) return false;
      code = (code << 6) | (follow & 0x3Fu);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) || (length == 4 && code < 0x10000) ||
        code > 0x10FFFF)
      return false;
    i += length;
  }
  return true;
}

// A description text in UTF-8.
void append_utf8(std::string& out, std::string_view text) {
  if (description_utf8) {
    out += text;
    return;
  }
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
      continue;
    }
    out += static_cast<char>(0xC0u | (c >> 6));
    out += static_cast<char>(0x80u | (c & 0x3Fu));
  }
}

// A description text as HTML text or attribute value. Control characters other than the tab and
// the line end have no place in HTML text: they are shown as U+FFFD.
void put_escaped(std::string& out, std::string_view text) {
  std::size_t plain = 0;
  auto flush = [&](std::size_t to) {
    append_utf8(out, text.substr(plain, to - plain));
    plain = to + 1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const char* replacement = nullptr;
    switch (c) {
      case '&': replacement = "&amp;"; break;
      case '<': replacement = "&lt;"; break;
      case '>': replacement = "&gt;"; break;
      case '"': replacement = "&quot;"; break;
      case '\'': replacement = "&#39;"; break;
      default:
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) replacement = "\xEF\xBF\xBD";
    }
    if (!replacement) continue;
    flush(i);
    out += replacement;
  }
  flush(text.size());
}

std::string escaped(std::string_view text) {
  std::string out;
  put_escaped(out, text);
  return out;
}

// The characters of a description text, for the width of a label.
std::size_t text_columns(std::string_view text) {
  if (!description_utf8) return text.size();
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
  return count;
}

// ---- names and ids ----------------------------------------------------------------------------

// SGML folds names to one case, so the case of a name says nothing; an XML name is as written.
std::string fold_name(std::string_view name) {
  std::string folded(name);
  if (xml_output) return folded;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// The fragment of a link to id: its UTF-8 bytes, those outside the unreserved characters
// percent-encoded (a browser decodes them before it looks for the id).
std::string href_of(std::string_view id) {
  std::string bytes;
  append_utf8(bytes, id);
  std::string out = "#";
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
      continue;
    }
    constexpr char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 0x0Fu];
  }
  return out;
}

std::unordered_set<std::string> given_ids;

// prefix and name as an id no other part of the page has.
std::string give_id(const char* prefix, std::string_view name) {
  const std::string base = prefix + fold_name(name);
  std::string id = base;
  for (int n = 2; !given_ids.insert(id).second; ++n) id = base + "-" + std::to_string(n);
  return id;
}

// ---- what the DTD declares --------------------------------------------------------------------

struct attribute_row {  // an attribute definition as the DTD declares it
  std::string name;
  std::string value;
  std::string default_value;
};

struct entry {  // an element the DTD declares, or the group of a "%" element
  const element_node* record = nullptr;
  bool group = false;
  std::string name;     // the element's name; a group's entity name, without "%" and ";"
  std::string id;
  std::string content;  // the declared content: a keyword or a model group
  bool has_model = false;
  particle model;       // content read back, when it is a model group
  std::string declared_by;  // a group: where the DTD declares its entity
  std::vector<std::size_t> parents;  // entries whose models name it (groups: that refer to it)
  std::vector<std::size_t> included_in;
  std::vector<std::size_t> excluded_from;
  std::vector<attribute_row> attributes;
  bool unfolded = false;  // drawn with its children in the outline tree
  bool in_tree = false;   // drawn in the outline tree, unfolded or as a link
  std::size_t stamp = static_cast<std::size_t>(-1);  // the last entry that listed it as a parent
};

std::vector<entry> entries;
std::unordered_map<std::string, std::size_t> element_entries;  // folded name, entry
// With --xml: the description's name of each element entry, for the models of groups, which the
// outline writes with those names.
std::unordered_map<std::string, std::size_t> described_entries;
std::unordered_map<std::string, std::size_t> group_entries;    // entity name, entry
struct stray_row {  // an attribute list for a name that the DTD declares no element for
  std::string element;
  attribute_row row;
};
std::vector<stray_row> stray_attributes;

// ---- what the XML DTD declares ----------------------------------------------------------------

struct xml_element {
  std::string name;
  std::string content;
};

std::unordered_map<const element_node*, xml_element> xml_elements;  // by the declaring record
std::vector<stray_row> xml_attributes;  // in the order written, by the element's XML name

void watch_element(const element_node* record, const std::string& name, const std::string& content) {
  xml_elements[record] = xml_element{name, content};
}

void watch_attribute(const attribute_node*, const std::string& element, const std::string& name,
                     const std::string& value, const std::string& default_value) {
  xml_attributes.push_back(stray_row{element, attribute_row{name, value, default_value}});
}

constexpr xml_declaration_watcher reference_watcher{watch_element, watch_attribute};

// While the XML DTD writer runs for the reference: its text goes to memory and is dropped, and
// what it declares goes to the watcher. Undone however the run ends, a fatal error included.
class xml_dtd_watch {
 public:
  xml_dtd_watch() : saved(fd_out), sink(open_memstream(&text, &size)) {
    if (!sink) fatal(stdout, 1, "Could not malloc() - out of memory\n");
    fd_out = sink;
    xml_watcher = &reference_watcher;
  }
  ~xml_dtd_watch() {
    xml_watcher = nullptr;
    fd_out = saved;
    std::fclose(sink);
    std::free(text);
  }
  xml_dtd_watch(const xml_dtd_watch&) = delete;
  xml_dtd_watch& operator=(const xml_dtd_watch&) = delete;

 private:
  std::FILE* saved;
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* sink;
};

// The XML DTD writer, run as --xml runs it (its warnings included), for its names and contents.
void read_xml_declarations() {
  xml_dtd_watch watch;
  write_xml_dtd();
}

const std::string doctype_name = "%doctype;";

bool is_percent(const std::string& name) { return !name.empty() && name[0] == '%'; }

bool has_children(const element_node* element) { return element->next && element->next->level > element->level; }

std::string entity_name_of(const std::string& percent_name) {
  std::string name = percent_name.substr(1);
  if (!name.empty() && name.back() == ';') name.pop_back();
  return name;
}

const entity_node* find_parameter_entity(const std::string& name) {
  for (const entity_node* entity = entity0; entity; entity = entity->next)
    if (entity->type == parameter_entity && entity->name == name) return entity;
  return nullptr;
}

// The content as the DTD declares it, from the writer's model builder.
std::string built_content(const element_node* element) {
  std::string model;
  create_content_model(element, model);
  return declared_content(model);
}

void read_model(entry& each) {
  if (each.content.empty() || each.content[0] != '(') return;
  std::vector<model_finding> findings;
  each.model = parse_model(each.content, findings);
  each.has_model = true;
}

// A group's model: the children of the "%" element where the DTD gets its entity from them (the
// entity file with -G), else the text that the entity section gives it.
void read_group(entry& each) {
  const element_node* element = each.record;
  const entity_node* entity = find_parameter_entity(each.name);
  const bool outline = has_children(element);
  std::string outline_content = built_content(element);  // with -G this writes the entity file
  if (outline && (entity_file || xml_output || !entity)) {
    each.content = outline_content;
    each.declared_by = xml_output    ? "the XML DTD, as a parameter entity"
                       : entity_file ? "entity.ent (-G), which dtdmerge copies into the DTD"
                                     : "no declaration in the DTD: skelmar -G writes it to entity.ent";
  } else if (entity) {
    std::string_view text = entity->text;
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
      text = text.substr(1, text.size() - 2);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    each.content = std::string(text);
    each.declared_by = "the <ENTITIES> section";
  } else {
    each.declared_by = "no declaration: the outline gives it no children";
  }
  read_model(each);
}

// Whether the DTD writer declares the element of this record: the same test as its own.
bool declares_element(const element_node* element) {
  if (element == element0) return true;
  if (element->kind == child_only_element) return false;
  return element->name != "#PCDATA" && element->name != "EMPTY";
}

void collect_entries() {
  // Every element line, the members of the groups of <GROUPS> in their places.
  for_each_element_line([&](const element_node* element) {
    if (!declares_element(element)) return;
    entry each;
    each.record = element;
    auto xml = xml_elements.find(element);
    if (xml_output && xml != xml_elements.end()) {
      each.name = xml->second.name;
      each.id = give_id("el-", each.name);
      each.content = xml->second.content;
      read_model(each);
      element_entries.emplace(each.name, entries.size());
      described_entries.emplace(element->name, entries.size());
    } else if (xml_output && !is_percent(element->name)) {
      return;
    } else if (element != element0 && is_percent(element->name) && element->name != doctype_name) {
      each.group = true;
      each.name = entity_name_of(element->name);
      if (group_entries.count(each.name)) return;
      each.id = give_id("group-", each.name);
      read_group(each);
      group_entries.emplace(each.name, entries.size());
    } else {
      each.name = element->name;
      each.id = give_id("el-", each.name);
      each.content = built_content(element);
      read_model(each);
      element_entries.emplace(fold_name(each.name), entries.size());
    }
    entries.push_back(std::move(each));
  });
}

// The entry of an element name of a model; with --xml the XML name, or the description's.
const entry* find_element(std::string_view name) {
  auto found = element_entries.find(fold_name(name));
  if (found != element_entries.end()) return &entries[found->second];
  if (!xml_output) return nullptr;
  found = described_entries.find(std::string(name));
  return found == described_entries.end() ? nullptr : &entries[found->second];
}

const entry* find_group(const std::string& name) {
  auto found = group_entries.find(name);
  return found == group_entries.end() ? nullptr : &entries[found->second];
}

// ---- where each element may appear ------------------------------------------------------------

// The elements that a model names, in order, and the groups it refers to.
void model_names(const particle& p, std::vector<std::size_t>& names, std::vector<std::size_t>& groups) {
  if (p.kind == particle_kind::name) {
    if (const entry* found = find_element(p.name)) names.push_back(static_cast<std::size_t>(found - entries.data()));
  } else if (p.kind == particle_kind::reference) {
    auto found = group_entries.find(p.name);
    if (found != group_entries.end()) groups.push_back(found->second);
  }
  for (const particle& member : p.members) model_names(member, names, groups);
}

void add_parent(std::vector<std::size_t>& list, std::size_t parent) {
  if (list.empty() || list.back() != parent) list.push_back(parent);
}

// Every element that parent's model names, through the groups it refers to, gets parent once.
void list_as_parent(std::size_t parent) {
  std::vector<std::size_t> pending{parent};
  std::vector<std::size_t> seen_groups;
  while (!pending.empty()) {
    const entry& source = entries[pending.back()];
    pending.pop_back();
    if (!source.has_model) continue;
    std::vector<std::size_t> names;
    std::vector<std::size_t> groups;
    model_names(source.model, names, groups);
    for (std::size_t name : names) {
      if (entries[name].stamp == parent) continue;
      entries[name].stamp = parent;
      entries[name].parents.push_back(parent);
    }
    for (std::size_t group : groups) {
      add_parent(entries[group].parents, parent);
      if (std::find(seen_groups.begin(), seen_groups.end(), group) != seen_groups.end()) continue;
      seen_groups.push_back(group);
      pending.push_back(group);
    }
  }
}

// Inside an exception group, what ends a name: a "-" or "+" is part of one there ("x-ref").
bool is_name_character(char c) {
  return c != ' ' && c != '(' && c != ')' && c != '|' && c != ',' && c != '&' && c != '\t';
}

struct exception_name {  // a name in an element's exceptions
  std::size_t at;
  std::size_t length;
  bool inclusion;
};

// The names of an exception text, "+(a|b) -(c)": the inclusions after a "+(", the exclusions
// after a "-(".
std::vector<exception_name> exception_names(std::string_view text) {
  std::vector<exception_name> names;
  bool inclusion = true;
  bool inside = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (!inside && (c == '+' || c == '-') && i + 1 < text.size() && text[i + 1] == '(') {
      inclusion = c == '+';
      inside = true;
      i += 2;
      continue;
    }
    if (c == ')') inside = false;
    if (!inside || !is_name_character(c)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_name_character(text[end])) ++end;
    names.push_back(exception_name{i, end - i, inclusion});
    i = end;
  }
  return names;
}

void list_exceptions(std::size_t owner) {
  const std::string& text = entries[owner].record->inclusion;
  for (const exception_name& name : exception_names(text)) {
    auto found = element_entries.find(fold_name(text.substr(name.at, name.length)));
    if (found == element_entries.end()) continue;
    entry& target = entries[found->second];
    std::vector<std::size_t>& list = name.inclusion ? target.included_in : target.excluded_from;
    if (std::find(list.begin(), list.end(), owner) == list.end()) list.push_back(owner);
  }
}

attribute_row row_of(const attribute_node* attribute);

void add_attribute(const std::string& element, attribute_row row) {
  auto found = element_entries.find(fold_name(element));
  if (found == element_entries.end())
    stray_attributes.push_back(stray_row{element, std::move(row)});
  else
    entries[found->second].attributes.push_back(std::move(row));
}

void collect_attributes() {
  if (xml_output) {
    for (stray_row& each : xml_attributes) add_attribute(each.element, std::move(each.row));
    return;
  }
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next)
    add_attribute(attribute->elem_name, row_of(attribute));
}

void relate_entries() {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].group) continue;
    list_as_parent(i);
    if (!xml_output && !entries[i].record->inclusion.empty()) list_exceptions(i);
  }
  collect_attributes();
}

// ---- the page ---------------------------------------------------------------------------------

std::string page;  // built here and written out in large pieces
constexpr std::size_t page_piece = 1 << 20;

void flush_page(bool all) {
  if (!all && page.size() < page_piece) return;
  put_text(fd_out, page);
  page.clear();
}

void put(std::string_view text) { page += text; }
void put_text_of(std::string_view text) { put_escaped(page, text); }

std::string link_to(const entry& target) {
  return "<a href=\"" + href_of(target.id) + "\">" + escaped(target.group ? "%" + target.name + ";" : target.name) +
         "</a>";
}

// A model or exception text with its names as links: the spans of names, in text order.
struct text_span {
  std::size_t at;
  std::size_t length;
  const entry* target;
};

void model_spans(const particle& p, std::string_view text, std::vector<text_span>& spans) {
  if (p.kind == particle_kind::name) {
    if (const entry* target = find_element(p.name)) spans.push_back(text_span{p.at, p.name.size(), target});
  } else if (p.kind == particle_kind::reference) {
    std::size_t length = 1 + p.name.size();
    if (p.at + length < text.size() && text[p.at + length] == ';') ++length;
    if (const entry* target = find_group(p.name)) spans.push_back(text_span{p.at, length, target});
  }
  for (const particle& member : p.members) model_spans(member, text, spans);
}

// Plain model text, with a place to break the line after each connector.
void put_model_piece(std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ',' && text[i] != '|' && text[i] != '&') continue;
    put_text_of(text.substr(from, i + 1 - from));
    put("<wbr>");
    from = i + 1;
  }
  put_text_of(text.substr(from));
}

void put_linked_text(std::string_view text, std::vector<text_span> spans) {
  std::sort(spans.begin(), spans.end(), [](const text_span& a, const text_span& b) { return a.at < b.at; });
  std::size_t at = 0;
  for (const text_span& span : spans) {
    if (span.at < at || span.at + span.length > text.size()) continue;
    put_model_piece(text.substr(at, span.at - at));
    put("<a href=\"" + href_of(span.target->id) + "\">");
    put_text_of(text.substr(span.at, span.length));
    put("</a>");
    at = span.at + span.length;
  }
  put_model_piece(text.substr(at));
}

void put_exceptions(const std::string& text) {
  std::vector<text_span> spans;
  for (const exception_name& name : exception_names(text))
    if (const entry* target = find_element(std::string_view(text).substr(name.at, name.length)))
      spans.push_back(text_span{name.at, name.length, target});
  put_linked_text(text, spans);
}

diagram_links page_links() {
  diagram_links links;
  links.element_href = [](const std::string& name) {
    const entry* target = find_element(name);
    return target ? href_of(target->id) : std::string();
  };
  links.group_href = [](const std::string& name) {
    const entry* target = find_group(name);
    return target ? href_of(target->id) : std::string();
  };
  links.group_model = [](const std::string& name) -> const particle* {
    const entry* target = find_group(name);
    return target && target->has_model ? &target->model : nullptr;
  };
  links.put_text = [](std::string& out, std::string_view text) { put_escaped(out, text); };
  links.columns = text_columns;
  return links;
}

// The comment lines directly above the line at source: the lines that start with ";".
std::vector<std::string_view> comments_above(std::size_t source) {
  const std::string_view bytes = description_bytes();
  std::vector<std::string_view> lines;
  std::size_t start = source > 0 ? bytes.rfind('\n', source - 1) : std::string_view::npos;
  start = start == std::string_view::npos ? 0 : start + 1;
  while (start > 0) {
    const std::size_t end = start - 1;  // the line end of the line above
    const std::size_t before = end > 0 ? bytes.rfind('\n', end - 1) : std::string_view::npos;
    const std::size_t first = before == std::string_view::npos ? 0 : before + 1;
    std::string_view line = bytes.substr(first, end - first);
    if (line.empty() || line[0] != ';') break;
    if (line.back() == '\r') line.remove_suffix(1);
    line.remove_prefix(1);
    if (!line.empty() && line[0] == ' ') line.remove_prefix(1);
    lines.push_back(line);
    start = first;
  }
  std::reverse(lines.begin(), lines.end());
  return lines;
}

void put_entry_list(const char* css, const std::vector<std::size_t>& list) {
  put("<ul class=\"");
  put(css);
  put(" names\">");
  for (std::size_t index : list) put("<li>" + link_to(entries[index]) + "</li>");
  put("</ul>");
}

const char* tag_words(char mark) { return mark == 'o' || mark == 'O' ? "may be omitted" : "required"; }

// The minimization field the DTD writer gives the element: its own from <MINIMIZATION>, " - o "
// for an element whose first child line is EMPTY, else the run's.
std::string minimization_of(const element_node* element) {
  if (const std::string* own = lookup_minimization(element)) return *own;
  if (element->next && element->next->name == "EMPTY") return " - o ";
  return minimization;
}

void put_minimization(const entry& each) {
  if (xml_output) return;
  const std::string field = minimization_of(each.record);
  if (field.size() < 4) return;
  put("<dt>Tags</dt><dd class=\"minimization\"><code>");
  put_text_of(field.substr(1, 3));
  put("</code>: start tag ");
  put(tag_words(field[1]));
  put(", end tag ");
  put(tag_words(field[3]));
  put("</dd>");
}

// The attribute loader knows no NOTATION keyword and leaves the notation group at the start of
// the default; the DTD has the two words side by side, and a parser reads the group as part of
// the declared value, as the row shows it.
attribute_row row_of(const attribute_node* attribute) {
  attribute_row row{attribute->attr_name, attribute->decl_value, attribute->default_value};
  const bool notation = row.value == "NOTATION" || row.value == "notation";
  const std::size_t close = row.default_value.find(')');
  if (!notation || row.default_value.empty() || row.default_value[0] != '(' || close == std::string::npos) return row;
  row.value += " " + row.default_value.substr(0, close + 1);
  const std::size_t rest = row.default_value.find_first_not_of(' ', close + 1);
  row.default_value = rest == std::string::npos ? std::string() : row.default_value.substr(rest);
  return row;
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

void put_attributes(const std::vector<attribute_row>& attributes) {
  put("<div class=\"table-box\"><table class=\"attributes\"><thead><tr><th>Name</th><th>Declared value</th>"
      "<th>Default</th></tr></thead><tbody>");
  for (const attribute_row& attribute : attributes) {
    put("<tr>");
    put_attribute_cells(attribute);
    put("</tr>");
  }
  put("</tbody></table></div>");
}

// The comment lines as paragraphs: a line holding only ";" ends one.
void put_comments(const element_node* element) {
  const std::vector<std::string_view> lines = comments_above(element->source);
  if (lines.empty()) return;
  put("<div class=\"comments\"><p>");
  bool empty_paragraph = true;
  for (std::string_view line : lines) {
    if (line.find_first_not_of(' ') == std::string_view::npos) {
      if (!empty_paragraph) put("</p><p>");
      empty_paragraph = true;
      continue;
    }
    if (!empty_paragraph) put("\n");
    put_text_of(line);
    empty_paragraph = false;
  }
  put("</p></div>");
}

void put_content(const entry& each, const diagram_links& links) {
  put("<dt>Content</dt><dd><code class=\"model\">");
  if (each.has_model) {
    std::vector<text_span> spans;
    model_spans(each.model, each.content, spans);
    put_linked_text(each.content, spans);
  } else {
    put_text_of(each.content.empty() ? "(none)" : each.content);
  }
  if (!each.group && !xml_output && !each.record->inclusion.empty()) {
    put(" ");
    put_exceptions(each.record->inclusion);
  }
  put("</code></dd></dl>");
  if (each.has_model || !each.content.empty()) {
    put("<div class=\"diagram-box\">");
    draw_diagram(page, each.has_model ? &each.model : nullptr, each.content,
                 "Content model of " + (each.group ? "%" + each.name + ";" : each.name), links);
    put("</div>");
  }
  put("<dl class=\"facts\">");
}

void put_section(const entry& each, const diagram_links& links) {
  put(each.group ? "<section class=\"group\" id=\"" : "<section class=\"element\" id=\"");
  put_text_of(each.id);
  put("\"><h2><code>");
  put_text_of(each.group ? "%" + each.name + ";" : each.name);
  put("</code>");
  put(each.group ? " <span class=\"kind\">group</span>" : "");
  put("</h2>");
  put_comments(each.record);
  put("<dl class=\"facts\">");
  put_content(each, links);
  if (each.group) {
    put("<dt>Declared by</dt><dd>");
    put_text_of(each.declared_by);
    put("</dd><dt>Used in</dt><dd>");
    if (each.parents.empty()) put("no model");
    put_entry_list("parents", each.parents);
    put("</dd></dl></section>\n");
    return;
  }
  if (!xml_output && !each.record->inclusion.empty()) {
    put("<dt>Exceptions</dt><dd class=\"exceptions\"><code>");
    put_exceptions(each.record->inclusion);
    put("</code></dd>");
  }
  put_minimization(each);
  put("<dt>May appear in</dt><dd>");
  if (each.parents.empty()) put(each.record == element0 ? "the document element" : "no model");
  put_entry_list("parents", each.parents);
  put("</dd>");
  if (!each.included_in.empty()) {
    put("<dt>Also anywhere inside</dt><dd>");
    put_entry_list("included-in", each.included_in);
    put("</dd>");
  }
  if (!each.excluded_from.empty()) {
    put("<dt>Never inside</dt><dd>");
    put_entry_list("excluded-from", each.excluded_from);
    put("</dd>");
  }
  put("</dl>");
  put("<h3>Attributes</h3>");
  if (each.attributes.empty())
    put("<p class=\"none\">none</p>");
  else
    put_attributes(each.attributes);
  put("</section>\n");
  flush_page(false);
}

// ---- the outline tree -------------------------------------------------------------------------

// The names and group references of an entry's model, in the order of its text.
std::vector<std::size_t> tree_children(const entry& each) {
  std::vector<std::size_t> children;
  if (!each.has_model) return children;
  std::vector<text_span> spans;
  model_spans(each.model, each.content, spans);
  for (const text_span& span : spans) children.push_back(static_cast<std::size_t>(span.target - entries.data()));
  return children;
}

struct tree_node {
  std::size_t entry;
  bool unfolds = false;  // its children follow it here
  std::size_t first_child = 0;
  std::size_t children = 0;
};

std::vector<tree_node> tree;

// Breadth first from root: an element unfolds at its shallowest use, the first of those in the
// models' order, so that the tree stays as flat as the outline allows.
void plan_tree(std::size_t root) {
  tree.push_back(tree_node{root});
  for (std::size_t at = tree.size() - 1; at < tree.size(); ++at) {
    entry& each = entries[tree[at].entry];
    each.in_tree = true;
    if (each.unfolded) continue;
    const std::vector<std::size_t> children = tree_children(each);
    if (children.empty()) continue;
    each.unfolded = true;
    tree[at].unfolds = true;
    tree[at].first_child = tree.size();
    tree[at].children = children.size();
    for (std::size_t child : children) tree.push_back(tree_node{child});
  }
}

// Nested folds, one element of the page for each level of the tree. Deeper than this, past the
// nesting that a browser's parser builds, an element is a link only.
constexpr std::size_t deepest_fold = 160;

void put_tree_node(std::size_t at, std::size_t depth) {
  const tree_node node = tree[at];
  const entry& each = entries[node.entry];
  if (!node.unfolds || depth >= deepest_fold) {
    put(each.unfolded ? "<a class=\"again\" href=\"" : "<a href=\"");
    put(href_of(each.id));
    put("\">");
    put_text_of(each.group ? "%" + each.name + ";" : each.name);
    put("</a>");
    return;
  }
  put(depth < 2 ? "<details open><summary>" : "<details><summary>");
  put(link_to(each));
  put("</summary>");
  for (std::size_t child = node.first_child; child < node.first_child + node.children; ++child)
    put_tree_node(child, depth + 1);
  put("</details>");
  flush_page(false);
}

void put_tree() {
  put("<div class=\"tree\" id=\"outline\">");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].in_tree || entries[i].group) continue;
    const std::size_t root = tree.size();
    plan_tree(i);
    put_tree_node(root, 0);
  }
  put("</div>");
}

// ---- the index --------------------------------------------------------------------------------

struct declared_name {  // an entity or a notation that a <DECLARATIONS> line declares
  std::string name;
  std::string text;
  bool parameter;
};

// The name a declaration line declares after its keyword ("<!ENTITY", "<!NOTATION"), or empty.
std::string declared_after(std::string_view line, std::string_view keyword, bool& parameter) {
  parameter = false;
  if (line.substr(0, keyword.size()) != keyword) return {};
  std::size_t at = keyword.size();
  if (at >= line.size() || line[at] != ' ') return {};
  while (at < line.size() && line[at] == ' ') ++at;
  if (at + 1 < line.size() && line[at] == '%' && line[at + 1] == ' ') {
    parameter = true;
    ++at;
    while (at < line.size() && line[at] == ' ') ++at;
  }
  std::size_t end = at;
  while (end < line.size() && line[end] != ' ' && line[end] != '>') ++end;
  return std::string(line.substr(at, end - at));
}

void put_entity_row(const std::string& id, const std::string& name, bool parameter, std::string_view text,
                    const char* source) {
  put("<tr id=\"");
  put_text_of(id);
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

void put_index() {
  std::vector<const entry*> sorted;
  for (const entry& each : entries)
    if (!each.group) sorted.push_back(&each);
  std::sort(sorted.begin(), sorted.end(), [](const entry* a, const entry* b) {
    const std::string fa = fold_name(a->name);
    const std::string fb = fold_name(b->name);
    return fa != fb ? fa < fb : a->name < b->name;
  });
  put("<section id=\"index\"><h2>Index</h2><h3 id=\"index-of-elements\">Elements</h3><ul id=\"index-elements\" "
      "class=\"names columns\">");
  for (const entry* each : sorted) put("<li>" + link_to(*each) + "</li>");
  put("</ul>");
  put("<h3 id=\"entities\">Entities</h3>");
  const std::size_t table_start = page.size();
  put("<div class=\"table-box\"><table class=\"entities\"><thead><tr><th>Name</th><th>Text</th>"
      "<th>Declared in</th></tr></thead><tbody>");
  bool any = false;
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    const bool parameter = entity->type == parameter_entity;
    put_entity_row(give_id(parameter ? "pent-" : "ent-", entity->name), entity->name, parameter, entity->text,
                   "&lt;ENTITIES&gt;");
    any = true;
  }
  std::vector<declared_name> notations;
  for (const declaration_line& line : read_declaration_lines()) {
    bool parameter = false;
    const std::string entity = declared_after(line.text, "<!ENTITY", parameter);
    if (!entity.empty()) {
      put_entity_row(give_id(parameter ? "pent-" : "ent-", entity), entity, parameter, line.text,
                     "&lt;DECLARATIONS&gt;");
      any = true;
    }
    const std::string notation = declared_after(line.text, "<!NOTATION", parameter);
    if (!notation.empty()) notations.push_back(declared_name{notation, line.text, false});
  }
  put("</tbody></table></div>");
  if (!any) {
    page.resize(table_start);
    put("<p class=\"none\">none</p>");
  }
  put("<h3 id=\"notations\">Notations</h3>");
  if (notations.empty()) {
    put("<p class=\"none\">none</p>");
  } else {
    put("<div class=\"table-box\"><table class=\"notations\"><thead><tr><th>Name</th><th>Declaration</th>"
        "</tr></thead><tbody>");
    for (const declared_name& notation : notations) {
      put("<tr id=\"");
      put_text_of(give_id("not-", notation.name));
      put("\"><td><code>");
      put_text_of(notation.name);
      put("</code></td><td><code>");
      put_text_of(notation.text);
      put("</code></td></tr>");
    }
    put("</tbody></table></div>");
  }
  put("</section>\n");
}

void put_declarations() {
  const std::vector<declaration_line>& lines = read_declaration_lines();
  if (lines.empty() && stray_attributes.empty()) return;
  put("<section id=\"declarations\"><h2>Other declarations</h2>");
  if (!lines.empty()) {
    put("<p>Copied into the DTD as they stand, from the <code>&lt;DECLARATIONS&gt;</code> section:</p>"
        "<pre class=\"declarations\">");
    for (const declaration_line& line : lines) {
      put_text_of(line.text);
      put("\n");
    }
    put("</pre>");
  }
  if (!stray_attributes.empty()) {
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
  put("</section>\n");
}

std::string input_name() {
  const std::size_t slash = file_in.find_last_of('/');
  return slash == std::string::npos ? file_in : file_in.substr(slash + 1);
}

void put_head(const std::string& document) {
  put("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n<meta name=\"generator\" content=\"");
  put_text_of(ptitle);
  put("\">\n<title>");
  put_text_of(document);
  put(": document type reference</title>\n<style>");
  put(html_style);
  put("</style>\n</head>\n<body>\n");
}

void put_header(const std::string& document) {
  std::size_t elements = 0;
  for (const entry& each : entries) elements += !each.group;
  put("<header class=\"top\"><h1>Document type <code>");
  put_text_of(document);
  put("</code></h1><p class=\"about\">");
  put(std::to_string(elements) + (elements == 1 ? " element" : " elements") + ", from <code>");
  put_text_of(input_name());
  put("</code>");
  put(xml_output ? ", as the XML DTD declares them" : "");
  put("</p><form class=\"find\" role=\"search\" onsubmit=\"return false\"><label for=\"search\">Find an element"
      "</label> <input type=\"search\" id=\"search\" autocomplete=\"off\" spellcheck=\"false\" "
      "placeholder=\"name\"> <output id=\"search-count\" for=\"search\"></output></form>"
      "<ol id=\"search-results\" class=\"names\" hidden></ol></header>\n");
}

void put_page() {
  const std::string document = entries.empty() ? std::string() : entries.front().name;
  put_head(document);
  put_header(document);
  put("<div class=\"page\">\n<nav class=\"side\" aria-label=\"Outline\"><details class=\"outline\" open>"
      "<summary>Outline</summary>");
  put_tree();
  put("</details><p class=\"jump\"><a href=\"#index\">Index</a> · <a href=\"#entities\">Entities</a> · "
      "<a href=\"#notations\">Notations</a></p></nav>\n<main>\n");
  const diagram_links links = page_links();
  for (const entry& each : entries)
    if (!each.group) put_section(each, links);
  bool first_group = true;
  for (const entry& each : entries) {
    if (!each.group) continue;
    if (first_group) put("<h2 class=\"part\">Shared groups</h2>\n");
    first_group = false;
    put_section(each, links);
  }
  put_index();
  put_declarations();
  put("</main>\n</div>\n<script>");
  put(html_script);
  put("</script>\n</body>\n</html>\n");
  flush_page(true);
}

void reset_reference() {
  entries.clear();
  element_entries.clear();
  described_entries.clear();
  xml_elements.clear();
  xml_attributes.clear();
  group_entries.clear();
  stray_attributes.clear();
  given_ids.clear();
  tree.clear();
  page.clear();
}

}  // namespace

void write_html_reference() {
  reset_reference();
  description_utf8 = is_utf8(description_bytes());
  if (xml_output) read_xml_declarations();
  collect_entries();
  relate_entries();
  put_page();
  reset_reference();
}
