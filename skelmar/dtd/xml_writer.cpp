// The XML DTD: the description as an external DTD subset in XML 1.0 syntax, written through the
// line writer of the skeleton DTD in its columns. What XML cannot say is written as the nearest
// thing XML has, with a warning at the description line that said it.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "diagnostics.h"
#include "dtd/line_writer.h"
#include "dtd/xml_content.h"
#include "dtd/xml_values.h"
#include "dtd/xml_watch.h"
#include "functions.h"
#include "sections.h"
#include "skelmar.h"

const xml_declaration_watcher* xml_watcher = nullptr;

namespace {

// The columns and wrapping of the skeleton DTD: entity declarations break at a blank, comma or
// bar in column 70 or later, with 24 blanks in front of each further line; a content model
// breaks after a connector beyond its position 60.
constexpr std::size_t entity_wrap = 70;
constexpr std::size_t entity_indent = 24;
constexpr wrap_rule entity_rule{entity_wrap, entity_indent, " ,|"};
constexpr std::size_t wrap = 60;
// No minimization field stands between name and content: the content starts in this column,
// and the further lines of a long model start there too.
constexpr std::size_t content_column = 25;
constexpr wrap_rule model_rule{wrap + 1, content_column, ",|"};
constexpr std::size_t attribute_indent = 25;
constexpr long value_width = 15;
constexpr std::size_t least_gap = 1;

line_writer declaration;  // reused from declaration to declaration, so that it keeps its room

// ---- warnings at their description lines --------------------------------------------------------

struct xml_warning {
  unsigned long line;    // physical line of the description file, from 1
  unsigned long column;  // from 1
  std::size_t order;     // warnings at one place keep the order in which they were made
  std::string text;
};

std::vector<xml_warning> warnings;
std::vector<std::size_t> line_starts;  // description offset of each line, made for the first warning

void warn_line(unsigned long line, unsigned long column, std::string text) {
  warnings.push_back(xml_warning{line, column, warnings.size(), std::move(text)});
}

void warn(std::size_t source, std::string text) {
  const std::string_view bytes = description_bytes();
  if (line_starts.empty()) {
    line_starts.push_back(0);
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1))
      line_starts.push_back(at + 1);
  }
  source = std::min(source, bytes.size());
  const auto line = std::upper_bound(line_starts.begin(), line_starts.end(), source) - 1;
  warn_line(static_cast<unsigned long>(line - line_starts.begin()) + 1,
            static_cast<unsigned long>(source - *line) + 1, std::move(text));
}

// In line order, and within a line in column order.
void print_warnings() {
  std::sort(warnings.begin(), warnings.end(), [](const xml_warning& a, const xml_warning& b) {
    if (a.line != b.line) return a.line < b.line;
    return a.column != b.column ? a.column < b.column : a.order < b.order;
  });
  for (const xml_warning& each : warnings) warn_at(each.line, each.column, each.text);
  warnings.clear();
}

// The end of the description line that source lies in, without its line end.
std::size_t line_end(std::size_t source) {
  const std::string_view bytes = description_bytes();
  std::size_t end = std::min(bytes.find('\n', source), bytes.size());
  if (end > source && bytes[end - 1] == '\r') --end;
  return end;
}

// The place of text on the line that starts at source, searched from offset from on; the place
// of from when the line does not hold it.
std::size_t find_on_line(std::size_t source, std::string_view text, std::size_t from = 0) {
  const std::string_view bytes = description_bytes();
  const std::size_t end = line_end(source);
  const std::size_t start = std::min(source + from, end);
  if (text.empty()) return start;
  const std::size_t at = bytes.substr(0, end).find(text, start);
  return at == std::string_view::npos ? start : at;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// ---- names ------------------------------------------------------------------------------------

std::unordered_map<std::string, std::string> element_names;  // description name, XML name
std::unordered_set<std::string> given_names;                  // the XML element names given

bool starts_with_percent(const std::string& name) { return !name.empty() && name[0] == '%'; }

// The elements that the XML DTD declares: those of the skeleton DTD, "%" elements being
// parameter entities here.
bool is_xml_element(const element_node* element) {
  if (element->kind == child_only_element) return false;
  if (element->name == "#PCDATA" || element->name == "EMPTY") return false;
  return !starts_with_percent(element->name);
}

// Description offset of an element's name: its line's text begins with the open parentheses.
std::size_t name_source(const element_node* element) {
  const std::size_t parens = element->cm.find_first_not_of('(');
  return element->source + (parens == std::string::npos ? element->cm.size() : parens);
}

// The XML name of an element, given on its first use: the name itself, the nearest XML name, or
// that with a number when another element has it already.
const std::string& give_element_name(const std::string& name, std::size_t source) {
  auto known = element_names.find(name);
  if (known != element_names.end()) return known->second;
  std::string xml = is_xml_name(name) ? name : nearest_xml_name(name);
  const std::string nearest = xml;
  for (int n = 2; given_names.count(xml); ++n) xml = nearest + "_" + std::to_string(n);
  if (xml != name)
    warn(source, quoted(name) + (nearest == name ? " is the XML name of another element" : " is not an XML name") +
                     ": written as " + xml);
  given_names.insert(xml);
  return element_names.emplace(name, xml).first->second;
}

std::string give_xml_name(const std::string& name, std::size_t source) {
  if (is_xml_name(name)) return name;
  const std::string xml = nearest_xml_name(name);
  warn(source, quoted(name) + " is not an XML name: written as " + xml);
  return xml;
}

// ---- parameter entities -----------------------------------------------------------------------

enum pe_state { pe_waiting, pe_converting, pe_converted };

struct parameter_entity_entry {
  const element_node* element = nullptr;  // the "%" element whose model it declares, or null
  const entity_node* entity = nullptr;    // the declaration of the entity section, or null
  std::string xml_name;
  pe_state state = pe_waiting;
  xml_content content;  // of a "%" element: its group; of an entity: its text read as a model
  bool is_model = false;  // content.model is what the entity stands for
  bool written = false;   // its declaration has been started
  bool declared = false;  // its declaration is written
};

// By the name in the description, without "%" and ";". Its nodes never move, so that a
// reference may point at an entry's model.
std::unordered_map<std::string, parameter_entity_entry> parameter_entities;
std::vector<std::string> percent_order;  // the "%" elements' entities, in outline order
// General entities that an attribute default may refer to: declared, with no "<" in their text.
std::unordered_set<std::string> general_entities;

model_names xml_names;

std::string entity_name_of(const std::string& percent_name) {
  std::string name = percent_name.substr(1);
  if (!name.empty() && name.back() == ';') name.pop_back();
  return name;
}

bool has_children(const element_node* element) {
  return element->next && element->next->level > element->level;
}

std::string element_xml_name(const std::string& name) {
  auto known = element_names.find(name);
  return known == element_names.end() ? std::string() : known->second;
}

// Where a finding of a model lies: the child line whose text holds the place, or the element's
// own name for the model as a whole.
std::size_t model_source(std::size_t at, const std::vector<model_child>& children, const element_node* element) {
  if (at == whole_model) return name_source(element);
  const model_child* holder = nullptr;
  for (const model_child& child : children)
    if (child.offset <= at) holder = &child;
  if (!holder) return name_source(element);
  const element_node* child = holder->child;
  // The child's text in the model is its open parentheses, its name and the rest of its marks,
  // as the line has them; past those (a default separator, a ";") lies nothing of the line.
  const std::size_t written = std::min(at - holder->offset, child->cm.size() + child->name.size());
  return std::min(child->source + written, line_end(child->source));
}

void add_model_warnings(const xml_content& content, const std::vector<model_child>& children,
                        const element_node* element) {
  for (const model_finding& finding : content.findings)
    warn(model_source(finding.at, children, element), finding.text);
}

void convert_percent_element(parameter_entity_entry& entry) {
  entry.state = pe_converted;
  if (!has_children(entry.element)) return;  // its model would be the leaf's, and -G writes none
  entry.state = pe_converting;
  std::string model;
  create_content_model(entry.element, model);
  const std::vector<model_child> children = model_children();  // converting may build others
  entry.content = convert_entity_group(entry.xml_name, declared_content(model), xml_names);
  entry.is_model = !entry.content.text.empty();
  add_model_warnings(entry.content, children, entry.element);
  entry.state = pe_converted;
}

reference_target resolve_reference(const std::string& name) {
  reference_target target;
  auto found = parameter_entities.find(name);
  if (found == parameter_entities.end()) return target;
  parameter_entity_entry& entry = found->second;
  if (entry.element) {
    if (entry.state == pe_converting) {
      target.recursive = true;
      return target;
    }
    if (entry.state == pe_waiting) convert_percent_element(entry);
    target.declared = entry.is_model;
    target.expansion = entry.is_model ? &entry.content.model : nullptr;
    return target;
  }
  target.declared = true;
  target.expansion = entry.is_model ? &entry.content.model : nullptr;
  return target;
}

// An entity of the entity section whose text is a model group of elements declared under their
// own names stands for that group in the models that refer to it; any other text is taken as it
// stands, and models cannot use it.
void read_entity_model(parameter_entity_entry& entry) {
  std::string_view text = entry.entity->text;
  if (text.size() < 2 || text.front() != text.back()) return;
  text = text.substr(1, text.size() - 2);
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos || text[start] != '(') return;
  std::vector<model_finding> findings;
  parse_model(text, findings);
  if (!findings.empty()) return;
  model_names own_names = xml_names;
  own_names.element = [](const std::string& name) {
    return element_xml_name(name) == name ? name : std::string();
  };
  xml_content content = convert_entity_group(entry.xml_name, text, own_names);
  if (!content.findings.empty() || content.text.empty()) return;
  entry.content = std::move(content);
  entry.is_model = true;
}

// The names of the parameter entities that a literal refers to.
std::vector<std::string> literal_references(std::string_view text) {
  std::vector<std::string> names;
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    const std::size_t end = text.find(';', at + 1);
    if (end == std::string_view::npos) break;
    const std::string name(text.substr(at + 1, end - at - 1));
    if (is_xml_name(name)) names.push_back(name);
  }
  return names;
}

void collect_parameter_entities() {
  for (const element_node* element = element0; element; element = element->next) {
    if (!starts_with_percent(element->name) || element->kind == child_only_element) continue;
    const std::string name = entity_name_of(element->name);
    if (parameter_entities.count(name)) continue;
    parameter_entity_entry& entry = parameter_entities[name];
    entry.element = element;
    entry.xml_name = give_xml_name(name, name_source(element));
    percent_order.push_back(name);
  }
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    if (entity->type != parameter_entity) continue;
    auto found = parameter_entities.find(entity->name);
    if (found != parameter_entities.end()) {
      if (has_children(found->second.element)) continue;  // left out when it is written
      parameter_entities.erase(found);
    }
    parameter_entity_entry& entry = parameter_entities[entity->name];
    entry.entity = entity;
    entry.xml_name = give_xml_name(entity->name, entity->source);
  }
  for (const std::string& name : percent_order) {
    const parameter_entity_entry& entry = parameter_entities[name];
    if (entry.element && !has_children(entry.element))
      warn(name_source(entry.element), entry.element->name + " has no child lines: no parameter entity %" +
                                           entry.xml_name + "; is declared");
  }
  for (auto& [name, entry] : parameter_entities)
    if (entry.entity) read_entity_model(entry);
}

// ---- entity declarations ----------------------------------------------------------------------

// source and value_source: where the declaration and its text come from in the description.
void put_entity_declaration(bool parameter, const std::string& name, const std::string& value, std::size_t source,
                            std::size_t value_source) {
  start_declaration(declaration);
  start_wrap(declaration, entity_rule);
  mark_source(declaration, source);
  put_piece(declaration, "<!ENTITY ");
  if (parameter) put_piece(declaration, "% ");
  put_piece(declaration, name);
  // The "% " counts as part of the name column.
  pad_field(declaration, name.size() + (parameter ? 2 : 0), static_cast<long>(tag_width) + 6, least_gap);
  mark_source(declaration, value_source);
  put_piece(declaration, value);
  put_piece(declaration, " >\n");
  end_wrap(declaration);
  write_declaration(declaration, fd_out);
}

bool is_declared_parameter_entity(std::string_view name) {
  auto found = parameter_entities.find(std::string(name));
  return found != parameter_entities.end() && found->second.declared;
}

bool is_default_entity(std::string_view name) { return general_entities.count(std::string(name)) > 0; }

void write_entity(const entity_node* entity, const std::string& xml_name) {
  const xml_value value = xml_entity_value(entity->text, is_declared_parameter_entity);
  if (!value.finding.empty()) warn(entity->text_source, value.finding);
  put_entity_declaration(entity->type == parameter_entity, xml_name, value.text, entity->source, entity->text_source);
  if (entity->type != parameter_entity && value.text.find('<') == std::string::npos)
    general_entities.insert(xml_name);
}

void write_parameter_entity(parameter_entity_entry& entry);

// Declares first the parameter entities that text refers to, so that each is declared before use.
void write_references(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    auto found = parameter_entities.find(name);
    if (found != parameter_entities.end()) write_parameter_entity(found->second);
  }
}

void write_parameter_entity(parameter_entity_entry& entry) {
  if (entry.written) return;
  entry.written = true;
  if (entry.element) {
    if (entry.state == pe_waiting) convert_percent_element(entry);
    if (!entry.is_model) return;
    write_references(entry.content.references);
    const std::size_t source = name_source(entry.element);
    put_entity_declaration(true, entry.xml_name, "\"" + entry.content.text + "\"", source, source);
    entry.declared = true;
    return;
  }
  write_references(literal_references(entry.entity->text));
  write_entity(entry.entity, entry.xml_name);
  entry.declared = true;
}

void write_xml_entity_declarations() {
  if (element0) put_text(fd_out, "\n                <!-- ENTITIES    -->\n");
  for (const std::string& name : percent_order)
    if (parameter_entities[name].element) write_parameter_entity(parameter_entities[name]);
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    if (entity->type != parameter_entity) {
      write_references(literal_references(entity->text));
      write_entity(entity, give_xml_name(entity->name, entity->source));
      continue;
    }
    parameter_entity_entry& entry = parameter_entities[entity->name];
    if (entry.entity == entity) {
      write_parameter_entity(entry);
      continue;
    }
    warn(entity->source, "the parameter entity %" + entity->name + "; is declared by the element " +
                             entry.element->name + ": this declaration is left out");
  }
  write_declarations();
}

// ---- element declarations ---------------------------------------------------------------------

void give_element_names() {
  // Room for every name at once: growing the tables name by name rehashes them many times over.
  std::size_t elements = 0;
  for (const element_node* element = element0; element; element = element->next) ++elements;
  element_names.reserve(elements);
  given_names.reserve(elements);
  for (const element_node* element = element0; element; element = element->next)
    if (is_xml_element(element)) give_element_name(element->name, name_source(element));
}

void warn_about_exceptions(const element_node* element) {
  if (element->inclusion.empty()) return;
  const std::size_t source = line_end(element->source) -
                             std::min(line_end(element->source) - element->source, element->inclusion.size());
  const std::string& text = element->inclusion;
  const bool inclusions = text[0] == '+' || text.find(" +") != std::string::npos;
  const bool exclusions = text[0] == '-' || text.find(" -") != std::string::npos;
  const std::string what = inclusions && exclusions ? "inclusions and exclusions"
                           : inclusions             ? "inclusions"
                           : exclusions             ? "exclusions"
                                                    : "exceptions";
  warn(source, "XML has no " + what + ": " + element->inclusion + " of " + element_names[element->name] +
                   " is left out");
}

void write_element_declaration(const element_node* element) {
  static std::string model;  // reused from element to element, so that it keeps its room
  const std::string& name = element_names[element->name];
  start_declaration(declaration);
  mark_source(declaration, name_source(element));
  put_piece(declaration, "<!ELEMENT ");
  put_field(declaration, name, static_cast<long>(tag_width) + 6, 0);
  put_piece(declaration, " ");
  write_declaration(declaration, fd_out);  // a model that ends the run leaves this line written
  create_content_model(element, model);
  const xml_content content = convert_element_content(name, declared_content(model), xml_names);
  add_model_warnings(content, model_children(), element);
  warn_about_exceptions(element);
  if (xml_watcher) xml_watcher->element(element, name, content.text);
  start_wrap(declaration, model_rule);
  restart_columns(declaration);
  put_piece(declaration, content.text);
  end_wrap(declaration);
  put_piece(declaration, " >\n");
  write_declaration(declaration, fd_out);
}

void write_xml_elements() {
  put_text(fd_out, "\n                <!-- ELEMENTS    -->\n");
  put_text(fd_out, "<!--      ELEMENTS       CONTENT -->\n");
  for (const element_node* element = element0; element; element = element->next)
    if (is_xml_element(element)) write_element_declaration(element);
}

// ---- attribute-list declarations --------------------------------------------------------------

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
  places.value = find_on_line(attribute->source, attribute->decl_value, after_name);
  const std::size_t after_value = places.value - attribute->source + attribute->decl_value.size();
  places.default_value = find_on_line(attribute->source, attribute->default_value,
                                      places.value > places.name ? after_value : after_name);
  return places;
}

struct attribute_writer {
  std::string open_element;  // XML name of the element of the open attribute-list declaration
  bool open = false;
  std::unordered_set<std::string> declared;  // element and attribute, as "element attribute"
  std::unordered_set<std::string> with_id;   // elements with an ID attribute
};

void write_attribute(attribute_writer& writer, const attribute_node* attribute) {
  const attribute_places places = place_attribute(attribute);
  const std::string element = give_element_name(attribute->elem_name, attribute->source);
  const std::string name = give_xml_name(attribute->attr_name, places.name);
  if (!writer.declared.insert(element + " " + name).second) {
    warn(places.name, "the attribute " + name + " of " + element + " is declared already: left out");
    return;
  }
  xml_value value = xml_declared_value(attribute->decl_value);
  if (value.text == "ID" && !writer.with_id.insert(element).second) {
    value.text = "NMTOKEN";
    value.finding = "XML allows one ID attribute for each element: " + name + " of " + element + " is declared NMTOKEN";
  }
  if (!value.finding.empty()) warn(places.value, value.finding);
  const xml_value default_value = xml_default_value(attribute->default_value, value.text, is_default_entity);
  if (!default_value.finding.empty()) warn(places.default_value, default_value.finding);
  if (xml_watcher) xml_watcher->attribute(attribute, element, name, value.text, default_value.text);

  if (!writer.open || element != writer.open_element) {
    if (writer.open) put_text(fd_out, ">\n");
    writer.open = true;
    writer.open_element = element;
    mark_stream(fd_out, attribute->source);
    put_text(fd_out, "<!ATTLIST " + element + "\n");
  }
  start_declaration(declaration);
  mark_source(declaration, places.name);
  put_blanks(declaration, attribute_indent);
  put_field(declaration, name, static_cast<long>(tag_width) + 5, least_gap);
  mark_source(declaration, places.value);
  put_field(declaration, value.text, value_width, least_gap);
  mark_source(declaration, places.default_value);
  put_piece(declaration, default_value.text);
  put_piece(declaration, "\n");
  write_declaration(declaration, fd_out);
}

void write_xml_attributes() {
  put_text(fd_out, "\n");
  put_text(fd_out, "                <!-- ATTRIBUTES  -->\n");
  put_text(fd_out, "<!--      ELEMENT        NAME         VALUE          DEFAULT -->\n");
  if (!attribute0) return;
  attribute_writer writer;
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next)
    write_attribute(writer, attribute);
  if (writer.open) put_text(fd_out, ">\n");
}

// ---- the whole DTD ----------------------------------------------------------------------------

// A text that may stand in a comment: "--" may not, nor a "-" at its end.
bool fits_comment(std::string_view text) {
  return text.find("--") == std::string_view::npos && (text.empty() || text.back() != '-');
}

std::string output_file_name() {
  const std::size_t slash = file_out.find_last_of("/\\");
  return slash == std::string::npos ? file_out : file_out.substr(slash + 1);
}

bool is_plain_file_name(const std::string& name) {
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
          c == '-'))
      return false;
  return !name.empty() && fits_comment(name);
}

void write_xml_header() {
  put_text(fd_out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  if (!element0) return;
  put_text(fd_out, "<!-- \n");
  put_text(fd_out, "     Skeleton XML DTD created by SKELMAR. \n\n");
  put_text(fd_out, "     CAUTION: This DTD probably needs editing before use!!!\n");
  const std::string root = element_xml_name(element0->name);
  const std::string file = output_file_name();
  if (!root.empty() && fits_comment(root) && is_plain_file_name(file))
    put_text(fd_out, "     A document names it with <!DOCTYPE " + root + " SYSTEM \"" + file + "\">\n");
  put_text(fd_out, "-->\n");
}

void warn_about_minimization() {
  const unsigned long line = first_minimization_line();
  if (line) warn_line(line, 1, "XML has no tag minimization: the <MINIMIZATION> section is ignored");
}

void prepare_xml_names() {
  xml_names.element = element_xml_name;
  xml_names.reference = resolve_reference;
  give_element_names();
  collect_parameter_entities();
}

}  // namespace

void write_xml_dtd() {
  warn_about_minimization();
  prepare_xml_names();
  write_xml_header();
  write_xml_entity_declarations();
  write_xml_elements();
  write_xml_attributes();
  print_warnings();
}

void write_xml_entities() {
  prepare_xml_names();
  write_xml_entity_declarations();
  print_warnings();
}

void reset_xml_writer() {
  declaration = line_writer{};
  warnings.clear();
  line_starts.clear();
  element_names.clear();
  given_names.clear();
  parameter_entities.clear();
  percent_order.clear();
  general_entities.clear();
  xml_names = model_names{};
}
