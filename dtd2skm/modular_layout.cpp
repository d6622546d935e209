// The layout of a modular description: the document element's definition first (inside the
// switches of its declaration), then the DTD's markup in its order, each declaration under the
// section marker of its kind (a marker line only where the kind changes; element definitions may
// stand in <GROUPS> too), marked sections as <IF %name> ... <ENDIF>, one for each parameter
// entity of the status, and a section whose status is the keyword IGNORE kept whole as
// <DECLARATIONS> lines; <MINIMIZATION> last, for the elements whose minimization skelmar would
// not write anyway.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "modular.h"

namespace {

const char* marker_of(section_kind kind) {
  switch (kind) {
    case section_kind::elements: return "<ELEMENTS>";
    case section_kind::groups: return "<GROUPS>";
    case section_kind::attributes: return "<ATTRIBUTES>";
    case section_kind::entities: return "<ENTITIES>";
    case section_kind::minimization: return "<MINIMIZATION>";
    case section_kind::declarations: return "<DECLARATIONS>";
  }
  return "";
}

// A marked section as the description says it: the switches it opened, or its whole text kept.
struct open_section {
  std::size_t switches = 0;
  bool kept_whole = false;
};

open_section open_marked_section(const source_item& item, modular_output& out) {
  std::vector<std::string> switches;
  bool ignore_keyword = false;
  for (std::size_t i = 0; i < item.tokens.size(); i++) {
    const source_token& token = item.tokens[i];
    if (token.kind == source_token::reference_start) {
      switches.push_back(token.text);
      i = reference_close(item.tokens, i);
    } else if (token.kind != source_token::reference_end && upper_of(token.text) == "IGNORE") {
      ignore_keyword = true;
    }
  }
  open_section section;
  if (ignore_keyword) {
    std::string status;
    for (const source_token& token : item.tokens) {
      if (token.kind == source_token::reference_start) status += "%" + token.text + "; ";
      else if (token.kind != source_token::reference_end && status.find('%') == std::string::npos) status += token.text + " ";
    }
    out.begin(section_kind::declarations);
    out.line("<![ " + status + "[");
    section.kept_whole = true;
    return section;
  }
  for (const std::string& name : switches) out.line("<IF %" + name + ">");
  section.switches = switches.size();
  return section;
}

// The marked sections that hold the first declaration of `root`, outermost first.
std::vector<const source_item*> sections_around(const dtd_source& source, const std::string& root, bool xml,
                                                const source_item*& declaration) {
  std::vector<const source_item*> open;
  declaration = nullptr;
  for (const source_item& item : source.items) {
    if (item.kind == source_item::section_start) open.push_back(&item);
    if (item.kind == source_item::section_end && !open.empty()) open.pop_back();
    if (item.kind != source_item::element || !item.effective) continue;
    for (const std::string& name : declared_names(item.tokens, split_element(item.tokens, xml).name_end))
      if (name == root) {
        declaration = &item;
        return open;
      }
  }
  return {};
}

void names_in(const content_token& token, std::set<std::string>& names) {
  if (token.kind == content_token::element_token) names.insert(token.name);
  for (const content_token& member : token.members) names_in(member, names);
}

void note_undeclared(const dtd_model& model) {
  std::set<std::string> named;
  for (const auto& entry : model.elements)
    if (entry.second.declared) names_in(entry.second.model, named);
  for (const std::string& name : named) {
    auto found = model.elements.find(name);
    if (found == model.elements.end() || !found->second.declared)
      write_note(name, "named in a model but not declared; skelmar declares it (#PCDATA)");
  }
}

}  // namespace

void modular_output::begin(section_kind kind) {
  bool same = kind == section_ || (kind == section_kind::elements && section_ == section_kind::groups);
  if (!same) {
    line(marker_of(kind));
    section_ = kind;
  }
  flush_comments();
}

void modular_output::line(const std::string& text) {
  out_ += text;
  out_ += "\n";
  lines_++;
}

void modular_output::text_lines(const std::string& line) {
  std::string lines;
  write_text_lines(line, lines);
  for (char c : lines) lines_ += c == '\n';
  out_ += lines;
}

void modular_output::declaration(const std::string& text, const std::string& subject) {
  std::string lines;
  write_declaration_lines(text, subject, lines);
  for (char c : lines) lines_ += c == '\n';
  out_ += lines;
}

void modular_output::comment(const std::string& text) { comments_.push_back(text); }

void modular_output::flush_comments() {
  for (const std::string& text : comments_) line(text);
  comments_.clear();
}

bool write_modular_description(const dtd_model& model, const dtd_source& source, const std::string& root,
                               std::string& text) {
  note_wrapped_models(model);
  modular_plan plan = make_modular_plan(model, source);
  modular_output out(text);
  std::map<std::string, std::string> minimization;
  std::vector<std::string> order;

  const source_item* root_declaration = nullptr;
  std::vector<const source_item*> around = sections_around(source, root, model.xml, root_declaration);
  std::vector<open_section> root_sections;
  for (const source_item* section : around) root_sections.push_back(open_marked_section(*section, out));
  if (root_declaration) write_element_definitions(*root_declaration, plan, root, true, out, minimization, order);
  else out.line(root);
  for (auto section = root_sections.rbegin(); section != root_sections.rend(); ++section)
    for (std::size_t i = 0; i < section->switches; i++) out.line("<ENDIF>");

  std::vector<open_section> open;
  for (const source_item& item : source.items) {
    switch (item.kind) {
      case source_item::comment: write_comment(item, out); break;
      case source_item::section_start: open.push_back(open_marked_section(item, out)); break;
      case source_item::section_end:
        if (open.empty()) break;
        if (open.back().kept_whole) {
          out.begin(section_kind::declarations);
          out.line("]]>");
        }
        for (std::size_t i = 0; i < open.back().switches; i++) out.line("<ENDIF>");
        open.pop_back();
        break;
      case source_item::ignored_text:
        if (!open.empty() && open.back().kept_whole) {
          std::string kept;
          modular_output inner(kept);
          write_ignored_text(item.text, inner);
          std::size_t start = 0;
          while (start < kept.size()) {
            std::size_t end = kept.find('\n', start);
            if (end == std::string::npos) end = kept.size();
            std::string line = kept.substr(start, end - start);
            if (line != marker_of(section_kind::declarations)) out.line(line);
            start = end + 1;
          }
        } else {
          write_ignored_text(item.text, out);
        }
        break;
      case source_item::element:
        if (item.effective) write_element_definitions(item, plan, root, false, out, minimization, order);
        break;
      case source_item::attlist:
        if (item.effective) write_attribute_list(item, plan, out);
        break;
      case source_item::entity: write_entity(item, plan, out); break;
      case source_item::notation:
      case source_item::shortref:
      case source_item::usemap: write_other_declaration(item, plan, out); break;
      case source_item::reference_start:
      case source_item::reference_end: break;
    }
  }
  out.flush_comments();

  bool any = false;
  for (const std::string& name : order) {
    const element_decl& element = model.elements.at(name);
    std::string usual = element.content == declared_content::empty ? "- O" : "- -";
    if (minimization[name] == usual) continue;
    if (!any) out.line(marker_of(section_kind::minimization));
    any = true;
    out.line(name + " " + minimization[name]);
  }
  note_undeclared(model);
  for (const std::string& what : model.unsupported) write_note("DTD", what + " are left out");
  return true;
}
