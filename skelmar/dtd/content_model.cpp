// Content models built from the element outline, and the element declarations.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "declaration_line_comments.h"
#include "diagnostics.h"
#include "dtd/dtd_layout.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "modular.h"
#include "places.h"
#include "sections.h"
#include "skelmar.h"

namespace {

const std::string leaf_model = "(#PCDATA)";
const std::string doctype_name = "%doctype;";
const std::string empty_minimization = " - o ";

std::int16_t trace_count = 0;  // trace lines numbered so far (-V)

// Reused from element to element, so that they keep their room.
std::string element_model;
line_writer declaration;
std::vector<model_child> children;  // of the model built last

// Models that stand for a content keyword: the group of one keyword child.
struct keyword_model {
  const char* model;
  const char* content;
};

constexpr keyword_model keyword_models[] = {
    {"(EMPTY,", "EMPTY"},
    {"(CDATA,", "CDATA"},
    {"(RCDATA,", "RCDATA"},
    {"(ANY,", "ANY"},
};

bool starts_with_percent(const std::string& name) { return !name.empty() && name[0] == '%'; }

bool ends_with_semicolon(const std::string& name) { return !name.empty() && name.back() == ';'; }

// A "%" name is a parameter-entity reference and gets its ";" in a model.
std::string reference_name(const std::string& name) {
  if (starts_with_percent(name) && !ends_with_semicolon(name)) return name + ";";
  return name;
}

// An open model without its trailing connector, whichever of the three, so that a ")" closes
// it. (A separator set with -S other than the comma would otherwise stand before the ")".)
std::string_view without_connector(std::string_view model) {
  if (!model.empty() && if_connector(model.back())) model.remove_suffix(1);
  return model;
}

void trace_element(const element_node* element) {
  report(console_text, stdout, std::to_string(trace_count) + "\t" + std::to_string(element->level) + "\t" +
                       element->name + " \n");
  ++trace_count;
}

void append_next_elem(const element_node* child, std::string& model) {
  if (child->cm.empty()) {
    model += reference_name(child->name);
    if (!validate_lookup_table(attr_val_table, child->name)) model += child->occurrence;
    model += child->separator;
    return;
  }
  std::size_t parens = child->cm.find_first_not_of('(');
  if (parens == std::string::npos) parens = child->cm.size();
  model.append(child->cm, 0, parens);
  model += reference_name(child->name);
  model.append(child->cm, parens, std::string::npos);
}

// Where each child's text in the model being built starts, while a source map is kept.
std::vector<source_mark> model_sources;

// Description offset of an element's inclusion, the end of its line.
std::size_t inclusion_source(const element_node* element) {
  const std::size_t end = said_line_end(element->source);
  return end - std::min(end - element->source, element->inclusion.size());
}

// Writes the model of a "%" element to the entity file as a parameter-entity declaration.
void make_elem_entity(const element_node* element, const std::string& model) {
  const std::string& name = element->name;
  if (name == doctype_name) return;
  mark_stream(fd_entity, element->source);
  std::string entity_name = name.substr(1);
  if (ends_with_semicolon(entity_name)) entity_name.pop_back();
  put_text(fd_entity, "<!ENTITY % " + entity_name + " \"" + std::string(without_connector(model)) +
                          ")\" >\n");
}

// Puts the closed model on one line, or breaks it after connectors beyond the wrap position.
void wrap_content(const std::string& model) {
  start_content_model(declaration, model_rule);
  const std::string_view closed = without_connector(model);
  std::size_t at = 0;
  for (const source_mark& child : model_sources) {  // pieces cut where each child's text starts
    if (child.offset >= closed.size()) break;
    put_piece(declaration, closed.substr(at, child.offset - at));
    mark_source(declaration, child.source);
    at = child.offset;
  }
  put_piece(declaration, closed.substr(at));
  put_piece(declaration, ")");
  end_wrap(declaration);
}

}  // namespace

const char* keyword_content(const std::string& model) {
  if (model == leaf_model) return leaf_model.c_str();
  if (!model.empty() && model[0] == '%') return model.c_str();  // a model given whole by a reference
  for (const keyword_model& keyword : keyword_models)
    if (model == keyword.model) return keyword.content;
  return nullptr;
}

// Joins the children of element (the following records one level deeper) into an open model
// group; a leaf gets the closed model "(#PCDATA)".
void create_content_model(const element_node* element, std::string& model) {
  const element_node* next = element->next;
  children.clear();
  if (has_model_references())
    if (const std::string* reference = model_reference(element)) {
      model_sources.clear();
      model = *reference;
      return;
    }
  if (!next || (next->level <= element->level && element->kind != child_only_element)) {
    model_sources.clear();
    model = leaf_model;
    return;
  }
  model = "(";
  model_sources.clear();
  const bool sourced = sources_wanted();
  for (const element_node* visited = next; visited;) {
    if (verbose) trace_element(visited);
    if (visited->level <= element->level) break;
    if (visited->level == element->level + 1) {
      if (sourced) model_sources.push_back(source_mark{model.size(), visited->source});
      children.push_back(model_child{model.size(), visited});
      append_next_elem(visited, model);
      if (!if_connector(model.back())) model += default_separator;
    }
    // Grandchildren and deeper records are not part of the model; the trace lists each of them.
    visited = verbose ? visited->next : visited->after;
  }
  if (model.size() > longest_model)
    fatal(model_too_big, stdout, 1, "create_content_model: Content Model too big!\nelement: " + element->name + "\n",
          element->name, element->source);
  if (entity_file && starts_with_percent(element->name)) make_elem_entity(element, model);
}

const std::vector<model_child>& model_children() { return children; }

std::string declared_content(const std::string& model) {
  if (const char* keyword = keyword_content(model)) return keyword;
  return std::string(without_connector(model)) + ")";
}

bool skeleton_declares(const element_node* element) {
  if (element->kind == child_only_element || element->kind == group_head_element) return false;
  if (element->name == "#PCDATA" || element->name == "EMPTY") return false;
  if (starts_with_percent(element->name) && element->name != doctype_name && element != element0)
    return entity_elements && !is_group_reference(element);
  return true;
}

// The minimization field: the element's own from <MINIMIZATION>, else " - o " for an element whose
// first child line is EMPTY (it may omit its end tag), else the run's.
const std::string& minimization_field(const element_node* element) {
  if (const std::string* own = lookup_minimization(element)) return *own;
  if (element->next && element->next->name == "EMPTY") return empty_minimization;
  if (has_model_references())  // a declared content EMPTY given by a reference, as "br %Empty"
    if (const std::string* reference = model_reference(element); reference && names_empty_entity(*reference))
      return empty_minimization;
  return minimization;
}

void build_element_rec(element_node* element) {
  if (element->name == "#PCDATA" || element->name == "EMPTY") return;
  std::string& model = element_model;
  if (starts_with_percent(element->name) && element->name != doctype_name) {
    if (!entity_elements) {
      create_content_model(element, model);  // only for the entity file
      return;
    }
    element->name = reference_name(element->name);
  }
  start_element_declaration(declaration, element->name, name_source(element), mark_place::name);
  put_piece(declaration, minimization_field(element));
  write_declaration(declaration, fd_out);  // a model that ends the run leaves this line written
  create_content_model(element, model);
  const char* keyword = keyword_content(model);
  if (keyword) {
    if (model[0] == '%')
      mark_source(declaration, model_reference_source(element));
    else if (element->next && model != leaf_model)
      mark_source(declaration, element->next->source);
    put_piece(declaration, keyword);
  } else {
    wrap_content(model);
  }
  put_piece(declaration, " ");
  if (sources_wanted() && !element->inclusion.empty()) mark_source(declaration, inclusion_source(element));
  put_piece(declaration, element->inclusion);
  if (const std::string comment = element_comment_field(element); !comment.empty())
    put_piece(declaration, (element->inclusion.empty() ? "" : " ") + comment);
  put_piece(declaration, " >\n");
  write_declaration(declaration, fd_out);
}

void reset_content_models() {
  trace_count = 0;
  element_model.clear();
  model_sources.clear();
  declaration = line_writer{};
  children.clear();
}
