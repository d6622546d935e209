// The layout of a modular description: the document element's definition first (inside the
// switches of its declaration), then the DTD's markup in its order, each declaration under the
// section marker of its kind (a marker line only where the kind changes; element definitions may
// stand in <GROUPS> too), marked sections as <IF %name> ... <ENDIF>, one for each parameter
// entity of the status, and a section whose status is the keyword IGNORE kept whole as
// <DECLARATIONS> lines; <MINIMIZATION> last, for the elements whose minimization skelmar would
// not write anyway.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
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
  std::string last_switch;  // the innermost switch, which an "end of NAME" comment may name
  bool kept_whole = false;
};

// `declared`: the literal of the switch that the section's <IF> line declares, or "".
open_section open_marked_section(const source_item& item, modular_output& out, const std::string& declared = "") {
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
  // An <IF> line that declares its switch is a declaration: the comments above go before it.
  if (!declared.empty() && switches.size() == 1) out.flush_comments();
  for (const std::string& name : switches)
    out.line("<IF %" + name + (declared.empty() || switches.size() != 1 ? "" : " " + declared) + ">");
  section.switches = switches.size();
  if (!switches.empty()) section.last_switch = switches.back();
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

void names_in(const content_token& token, std::unordered_set<std::string>& names) {
  if (token.kind == content_token::element_token) names.insert(token.name);
  for (const content_token& member : token.members) names_in(member, names);
}

void note_undeclared(const dtd_model& model) {
  std::unordered_set<std::string> named;
  for (const auto& entry : model.elements)
    if (entry.second.declared && entry.second.content == declared_content::model_group)
      names_in(entry.second.model, named);
  for (const std::string& name : std::set<std::string>(named.begin(), named.end())) {  // in name order
    auto found = model.elements.find(name);
    if (found == model.elements.end() || !found->second.declared)
      write_note(name, "named in a model but not declared; skelmar declares it (#PCDATA)");
  }
}


// The markup as a tree: each declaration with the comments before it, each marked section with
// its content and the comments before its end.
struct layout_node {
  const source_item* item = nullptr;  // a declaration, an ignored text or a section_start
  std::vector<const source_item*> comments;
  std::vector<layout_node> children;
  std::vector<const source_item*> end_comments;
  // An entity declaration's: a comment of one line that stands on the declaration's line.
  const source_item* line_comment = nullptr;
};

// The comment stands on the line of the entity declaration node, and is one line.
bool on_line_of(const source_item& comment, const layout_node& node) {
  return node.item->kind == source_item::entity && !node.line_comment && comment.place.line != 0 &&
         comment.place.line == node.item->place.line && comment.place.file == node.item->place.file &&
         !comment_line_text(comment).empty();
}

layout_node build_tree(const dtd_source& source) {
  layout_node top;
  std::vector<layout_node*> open = {&top};
  std::vector<const source_item*> comments;
  layout_node* last_parent = nullptr;  // where the last declaration stands, while nothing followed it
  for (const source_item& item : source.items) {
    if (item.kind != source_item::comment && item.kind != source_item::reference_start &&
        item.kind != source_item::reference_end)
      last_parent = nullptr;
    switch (item.kind) {
      case source_item::comment:
        if (last_parent && comments.empty() && on_line_of(item, last_parent->children.back())) {
          last_parent->children.back().line_comment = &item;
          break;
        }
        comments.push_back(&item);
        break;
      case source_item::reference_start:
      case source_item::reference_end: break;
      case source_item::section_end:
        if (open.size() > 1) {
          open.back()->end_comments = std::move(comments);
          comments.clear();
          open.pop_back();
        }
        break;
      default: {
        layout_node node;
        node.item = &item;
        node.comments = std::move(comments);
        comments.clear();
        open.back()->children.push_back(std::move(node));
        if (item.kind == source_item::entity) last_parent = open.back();
        if (item.kind == source_item::section_start) open.push_back(&open.back()->children.back());
      }
    }
  }
  top.end_comments = std::move(comments);
  return top;
}

// The node of a declaration in the tree; null when there is none.
layout_node* node_of(layout_node& scope, const source_item* item) {
  for (layout_node& child : scope.children) {
    if (child.item == item) return &child;
    if (layout_node* found = node_of(child, item)) return found;
  }
  return nullptr;
}

// "end of NAME" (the words DTDs close their sections with), or "".
std::string closed_name(const source_item& comment) {
  if (comment.comments.size() != 1) return "";
  std::string text = utf8_of(comment.comments[0]);
  std::size_t begin = text.find_first_not_of(" \n");
  if (begin == std::string::npos) return "";
  text = text.substr(begin, text.find_last_not_of(" \n") - begin + 1);
  if (text.size() < 8 || upper_of(text.substr(0, 7)) != "END OF ") return "";
  std::string name = text.substr(7);
  if (!name.empty() && name[0] == '%') name = name.substr(1);
  if (!name.empty() && name.back() == ';') name.pop_back();
  return name;
}

// Entity names declared more than once (an included declaration and an ignored one, or two that
// the parser read): their declarations keep their order, and so every scope that holds one.
// The entities an ignored section's text declares, as "%name" and "&name": each "<!ENTITY",
// then "%" for a parameter entity, then the name.
// (The text is read as it stands, without a copy in UTF-8 and one in upper case: the keyword and
// the characters around the name are ASCII.)
std::vector<std::string> entities_in_text(const char_text& text) {
  std::vector<std::string> names;
  auto is_keyword_at = [&text](std::size_t at) {
    static const char keyword[] = "ENTITY";
    for (std::size_t k = 0; k < 6; k++) {
      char32_t c = at + 2 + k < text.size() ? text[at + 2 + k] : 0;
      if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
      if (c != static_cast<char32_t>(keyword[k])) return false;
    }
    return true;
  };
  std::size_t at = 0;
  while ((at = text.find(U"<!", at)) != char_text::npos) {
    if (!is_keyword_at(at)) {
      at += 2;
      continue;
    }
    at += 8;
    std::size_t i = text.find_first_not_of(U" \t\r\n", at);
    if (i == char_text::npos) break;
    std::string key = "&";
    if (text[i] == U'%') {
      key = "%";
      i = text.find_first_not_of(U" \t\r\n", i + 1);
      if (i == char_text::npos) break;
    }
    std::size_t end = text.find_first_of(U" \t\r\n\"'>", i);
    names.push_back(key + utf8_of(text.substr(i, end == char_text::npos ? char_text::npos : end - i)));
  }
  return names;
}

std::set<std::string> names_declared_again(const dtd_source& source) {
  std::unordered_map<std::string, int> count;
  count.reserve(source.items.size());
  for (const source_item& item : source.items) {
    if (item.kind == source_item::entity) {
      const std::string& name = parameter_entity_name(item);
      count[name.empty() ? "&" + entity_name(item) : "%" + name]++;
    }
    if (item.kind == source_item::ignored_text)
      for (const std::string& key : entities_in_text(item.text)) count[key]++;
  }
  std::set<std::string> names;
  for (const auto& entry : count)
    if (entry.second > 1) names.insert(entry.first);
  return names;
}

class layout_writer {
 public:
  layout_writer(const modular_plan& plan, const std::string& root, modular_output& out,
                std::map<std::string, std::string>& minimization, std::vector<std::string>& order,
                const std::set<std::string>& declared_again, const std::vector<const source_item*>& root_sections)
      : plan_(plan),
        root_(root),
        out_(out),
        minimization_(minimization),
        order_(order),
        declared_again_(declared_again),
        root_sections_(root_sections.begin(), root_sections.end()),
        repeated_(repeated_declarations_to_keep(plan)) {
    for (const source_item& item : plan.source->items) {
      if (item.kind == source_item::reference_start) references_[item.name]++;
      for (const source_token& token : item.tokens) {
        if (token.kind == source_token::reference_start) references_[token.text]++;
        for (const literal_piece& piece : token.pieces)
          if (!piece.reference.empty()) references_[piece.reference]++;
      }
    }
  }

  // `closing_comments`: how many of the comments before the scope's end to write.
  void write_scope(const layout_node& scope) { write_scope(scope, scope.end_comments.size()); }

  void write_scope(const layout_node& scope, std::size_t closing_comments) {
    {
      // The scope's declarations by section, the one the description is in first, so that a
      // module costs a marker line only where its kinds change; a declaration's place in the
      // DTD's order counts for no other one (the entity part follows texts and switches itself).
      // Attribute lists come after the elements of their scope, so that a line names the
      // element before its list does; of the orders that keep that, the one with the fewest
      // marker lines from the section the description is in.
      // The children that hold an entity declared twice keep their order, as one group.
      find_switches_declared_by_sections(scope);
      std::vector<place> present, places;
      places.reserve(scope.children.size());
      for (const layout_node& child : scope.children) {
        place kind = declared_by_section_.count(&child) ? place::none : group_of(child);
        places.push_back(kind);
        if (kind == place::none) continue;
        if (std::find(present.begin(), present.end(), kind) == present.end()) present.push_back(kind);
      }
      std::sort(present.begin(), present.end());
      section_kind start = out_.section() == section_kind::groups ? section_kind::elements : out_.section();
      const section_kind kept_begins = kept_section(scope);
      // Scopes alike (the same groups, from the same section) take the same order: it is found
      // once for each.
      order_key key{present, kept_begins, start};
      auto known = best_orders_.find(key);
      if (known == best_orders_.end())
        known = best_orders_.emplace(key, best_order(present, kept_begins, start)).first;
      for (place kind : known->second)
        for (std::size_t i = 0; i < scope.children.size(); i++)
          if (places[i] == kind) write_node(scope.children[i]);
    }
    for (std::size_t i = 0; i < closing_comments && i < scope.end_comments.size(); i++)
      write_comment(*scope.end_comments[i], out_);
  }

 private:
  // Where a declaration stands in its scope: the entity lines, the attribute sets, the elements
  // and groups, the attribute lists, the <DECLARATIONS> lines; a section by its first one.
  // (none: a switch that the <IF> line of the section after it declares.)
  enum class place { entities, sets, elements, lists, declarations, kept, none };

  // A switch declared right before the one section that uses it, in the same scope, is declared
  // by that section's <IF> line: `<IF %name "INCLUDE">`. Not for a switch declared again, used
  // anywhere else, or opening a section around the document element (which comes first).
  void find_switches_declared_by_sections(const layout_node& scope) {
    for (std::size_t i = 0; i + 1 < scope.children.size(); i++) {
      const layout_node& entity = scope.children[i];
      const layout_node& section = scope.children[i + 1];
      if (entity.item->kind != source_item::entity || section.item->kind != source_item::section_start ||
          root_sections_.count(section.item))
        continue;
      // The status is the reference alone.
      const std::vector<source_token>& tokens = section.item->tokens;
      if (tokens.size() < 2 || tokens[0].kind != source_token::reference_start ||
          reference_close(tokens, 0) != tokens.size() - 1)
        continue;
      const std::string& name = tokens[0].text;
      if (parameter_entity_name(*entity.item) != name || declared_again_.count("%" + name) ||
          references_[name] != 1)
        continue;
      std::string literal = switch_literal(*entity.item, plan_);
      if (literal.empty()) continue;
      declared_by_section_.insert(&entity);
      section_declares_[&section] = {&entity, literal};
    }
  }

  // The groups of a scope, sorted; the section its kept children begin in; the section the
  // description is in.
  using order_key = std::tuple<std::vector<place>, section_kind, section_kind>;

  static std::vector<place> best_order(std::vector<place> present, section_kind kept_begins,
                                       section_kind start) {
    std::vector<place> best = present;
    std::size_t best_cost = static_cast<std::size_t>(-1);
    // The markers an order costs from `now`, and where it ends.
    auto cost_of = [&kept_begins](const std::vector<place>& order, section_kind& now) {
      std::size_t cost = 0;
      for (place kind : order) {
        section_kind section = kind == place::kept ? kept_begins : section_of(kind);
        if (section != now) cost++;
        now = section;
      }
      return cost;
    };
    auto allowed = [](const std::vector<place>& order) {
      auto elements = std::find(order.begin(), order.end(), place::elements);
      auto lists = std::find(order.begin(), order.end(), place::lists);
      auto kept = std::find(order.begin(), order.end(), place::kept);
      if (lists != order.end() &&
          ((elements != order.end() && lists < elements) || (kept != order.end() && lists < kept)))
        return false;
      return !(elements != order.end() && kept != order.end() && kept < elements);
    };
    std::vector<std::vector<place>> orders;
    do {
      if (allowed(present)) orders.push_back(present);
    } while (std::next_permutation(present.begin(), present.end()));
    // Ties go to the order after which a scope like this one (the next module, most often)
    // costs least: what an order costs from each section, taken once.
    const section_kind sections[] = {section_kind::elements,     section_kind::groups,
                                     section_kind::attributes,   section_kind::entities,
                                     section_kind::minimization, section_kind::declarations};
    std::map<section_kind, std::size_t> cheapest_from;
    for (section_kind from : sections) {
      std::size_t least = static_cast<std::size_t>(-1);
      for (const std::vector<place>& order : orders) {
        section_kind now = from;
        least = std::min(least, cost_of(order, now));
      }
      cheapest_from[from] = least;
    }
    for (const std::vector<place>& order : orders) {
      section_kind now = start;
      std::size_t cost = cost_of(order, now) * 16 + cheapest_from[now];
      if (cost < best_cost) {
        best_cost = cost;
        best = order;
      }
    }
    return best;
  }

  bool pinned(const layout_node& node) {
    auto found = pinned_.find(&node);
    if (found != pinned_.end()) return found->second;
    bool result = false;
    if (node.item && node.item->kind == source_item::entity) {
      const std::string& name = parameter_entity_name(*node.item);
      result = declared_again_.count(name.empty() ? key_of('&', entity_name(*node.item)) : key_of('%', name)) > 0;
    }
    if (node.item && node.item->kind == source_item::ignored_text)
      for (const std::string& key : entities_in_text(node.item->text)) result = result || declared_again_.count(key) > 0;
    // A section whose switch is declared twice stays after the declarations, whichever of
    // them a flip puts in effect (DocBook's entity sets: a switch for SGML and one for XML, then
    // the sections that read the sets).
    if (node.item && node.item->kind == source_item::section_start)
      for (const source_token& token : node.item->tokens)
        if (token.kind == source_token::reference_start && declared_again_.count(key_of('%', token.text))) result = true;
    for (const layout_node& child : node.children) result = pinned(child) || result;
    pinned_[&node] = result;
    return result;
  }

  // "%name" or "&name", in a string that keeps its room from one key to the next.
  const std::string& key_of(char sign, const std::string& name) {
    key_.assign(1, sign);
    key_ += name;
    return key_;
  }

  place group_of(const layout_node& node) { return pinned(node) ? place::kept : place_of(node); }

  // The section that the first of a scope's kept children begins in.
  section_kind kept_section(const layout_node& scope) {
    for (const layout_node& child : scope.children)
      if (pinned(child)) return section_of(place_of(child));
    return section_kind::entities;
  }

  static section_kind section_of(place kind) {
    switch (kind) {
      case place::entities: return section_kind::entities;
      case place::sets:
      case place::lists: return section_kind::attributes;
      case place::elements: return section_kind::elements;
      case place::declarations:
      case place::kept:
      case place::none: return section_kind::declarations;
    }
    return section_kind::entities;
  }

  place place_of(const layout_node& node) {
    const source_item& item = *node.item;
    switch (item.kind) {
      case source_item::element: return place::elements;
      case source_item::attlist: return place::lists;
      case source_item::entity: {
        const std::string& name = parameter_entity_name(item);
        entity_form form = name.empty() ? entity_form::expanded : plan_.form_of(name);
        if (form == entity_form::group) return place::elements;
        if (form == entity_form::attribute_set) return place::sets;
        const auto& entities = name.empty() ? plan_.general_entities : plan_.parameter_entities;
        auto found = entities.find(name.empty() ? entity_name(item) : name);
        if (found != entities.end() && is_plain_text_entity(*found->second, plan_.model->functions))
          return place::entities;
        return place::declarations;
      }
      case source_item::section_start:
        for (const layout_node& child : node.children) return place_of(child);
        return place::declarations;
      default: return place::declarations;
    }
  }

  void write_node(const layout_node& node) {
    // The comments above a switch that the section's <IF> line declares go above that line.
    auto declares = section_declares_.find(&node);
    if (declares != section_declares_.end())
      for (const source_item* comment : declares->second.first->comments) write_comment(*comment, out_);
    for (const source_item* comment : node.comments) write_comment(*comment, out_);
    const source_item& item = *node.item;
    // The comments among its parameters, for the line of its part (an attribute list's go to
    // its rows); what no line takes goes above the next declaration.
    if (item.kind != source_item::attlist && !declares_root(item)) out_.parameter_comment = joined_parameter_comments(item);
    switch (item.kind) {
      case source_item::section_start: write_section(node); break;
      case source_item::ignored_text: write_ignored_text(item.text, out_); break;
      case source_item::element:
        if (item.effective) write_element_definitions(item, plan_, root_, false, out_, minimization_, order_);
        break;
      case source_item::attlist:
        if (item.effective) write_attribute_list(item, plan_, out_);
        break;
      case source_item::entity:
        if (node.line_comment) out_.line_comment(comment_line_text(*node.line_comment));
        else if (!out_.parameter_comment.empty()) out_.line_comment("<!-- " + out_.parameter_comment + " -->");
        if (!item.effective && repeated_.count(&item)) write_repeated_entity(item, plan_, out_);
        else write_entity(item, plan_, out_);
        // Where the entity took no entity line, the comment goes above the next declaration.
        if (node.line_comment && out_.drop_line_comment()) write_comment(*node.line_comment, out_);
        else if (!node.line_comment && out_.drop_line_comment()) write_left_comment(out_);
        else if (!node.line_comment) out_.parameter_comment.clear();  // the entity line took it
        break;
      default: write_other_declaration(item, plan_, out_); break;
    }
    write_left_comment(out_);
  }

  // The document element's declaration, whose comments its line at the top took.
  bool declares_root(const source_item& item) const {
    if (item.kind != source_item::element || item.comments.empty()) return false;
    const token_list& tokens = plan_.tokens_of(item);
    for (const std::string& name : declared_names(tokens, split_element(tokens, plan_.model->xml).name_end))
      if (name == root_) return true;
    return false;
  }

  void write_section(const layout_node& node) {
    auto declares = section_declares_.find(&node);
    std::string declared;
    if (declares != section_declares_.end()) declared = declares->second.second;
    open_section section = open_marked_section(*node.item, out_, declared);
    if (section.kept_whole) {
      for (const layout_node& child : node.children) {
        for (const source_item* comment : child.comments) write_comment(*comment, out_);
        if (child.item->kind != source_item::ignored_text) continue;
        std::string kept;
        modular_output inner(kept);
        write_ignored_text(child.item->text, inner);
        std::size_t start = 0;
        while (start < kept.size()) {
          std::size_t end = kept.find('\n', start);
          if (end == std::string::npos) end = kept.size();
          std::string line = kept.substr(start, end - start);
          if (line != marker_of(section_kind::declarations)) out_.line(line);
          start = end + 1;
        }
      }
      out_.begin(section_kind::declarations);
      out_.line("]]>");
      return;
    }
    // A last comment "end of NAME" that names the section's switch becomes its <ENDIF %NAME>.
    std::string closing;
    std::size_t closing_comments = node.end_comments.size();
    if (section.switches == 1 && !node.end_comments.empty() &&
        closed_name(*node.end_comments.back()) == section.last_switch) {
      closing = " %" + section.last_switch;
      closing_comments--;
    }
    write_scope(node, closing_comments);
    for (std::size_t i = 0; i < section.switches; i++) out_.line(i + 1 == section.switches ? "<ENDIF" + closing + ">" : "<ENDIF>");
  }

  const modular_plan& plan_;
  const std::string& root_;
  modular_output& out_;
  std::map<std::string, std::string>& minimization_;
  std::vector<std::string>& order_;
  const std::set<std::string>& declared_again_;
  std::unordered_map<const layout_node*, bool> pinned_;
  std::string key_;  // key_of's
  std::map<order_key, std::vector<place>> best_orders_;
  std::set<const source_item*> root_sections_;
  std::set<const source_item*> repeated_;  // entity declarations not in effect that a switch can bring in
  std::unordered_map<std::string, int> references_;  // parameter entity: the references to it in the DTD
  std::set<const layout_node*> declared_by_section_;  // switch declarations that an <IF> line makes
  std::map<const layout_node*, std::pair<const layout_node*, std::string>> section_declares_;  // and their literals
};

// An entity that switches give more than one text, written in place where a declaration uses
// it: flipping the switch changes the entity's declaration, not those copies.
void note_switched_texts_in_place(const modular_plan& plan, const std::set<std::string>& declared_again) {
  std::set<std::string> used;
  for (const source_item& item : plan.source->items) {
    if ((item.kind != source_item::element && item.kind != source_item::attlist) || !item.effective) continue;
    const token_list& tokens = plan.tokens_of(item);
    const std::map<std::size_t, use_context>& contexts = plan.contexts_of(item);
    for (std::size_t i = 0; i < tokens.size(); i++) {
      if (tokens[i].kind != source_token::reference_start) continue;
      auto found = contexts.find(i);
      if (found == contexts.end() || !plan.kept_as(tokens[i].text, found->second)) used.insert(tokens[i].text);
    }
  }
  for (const std::string& key : declared_again) {
    if (key[0] != '%' || !used.count(key.substr(1))) continue;
    write_note(key, "declared under switches with more than one text and used where the description has no "
                    "form for it: its text is written in place there, so flipping a switch changes the entity's "
                    "declaration but not those");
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
  if (!line_comment_.empty() && !lines.empty() && lines.back() == '\n') {
    // After the closing quote, which ends the last line.
    lines.insert(lines.size() - 1, " " + line_comment_);
    line_comment_.clear();
  }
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

void modular_output::line_comment(const std::string& text) { line_comment_ = text; }

bool modular_output::drop_line_comment() {
  const bool pending = !line_comment_.empty();
  line_comment_.clear();
  return pending;
}

void modular_output::flush_comments() {
  for (const std::string& text : comments_) line(text);
  comments_.clear();
}

bool write_modular_description(const dtd_model& model, const dtd_source& source, const std::string& root,
                               std::string& text) {
  // The plan, the tree of the declarations and the writer live until the process ends, as the
  // model does: handing their many small pieces back to the heap one by one would take a good
  // part of the writer's time. They stay reachable from here, for a leak checker.
  static auto* kept_plans = new std::vector<modular_plan*>;
  static auto* kept_trees = new std::vector<layout_node*>;
  static auto* kept_writers = new std::vector<layout_writer*>;
  kept_plans->push_back(new modular_plan(make_modular_plan(model, source)));
  const modular_plan& plan = *kept_plans->back();
  // The elements whose model is a kept reference are written as the DTD gives them.
  std::set<std::string> written_as_given;
  for (const source_item& item : source.items) {
    if (item.kind != source_item::element || !item.effective) continue;
    const token_list& tokens = plan.tokens_of(item);
    for (const auto& entry : plan.contexts_of(item))
      if (entry.second == use_context::whole_model && plan.kept_as(tokens[entry.first].text, entry.second))
        for (const std::string& name : declared_names(tokens, split_element(tokens, model.xml).name_end))
          written_as_given.insert(name);
  }
  note_wrapped_models(model, written_as_given);
  modular_output out(text);
  std::map<std::string, std::string> minimization;
  std::vector<std::string> order;

  const source_item* root_declaration = nullptr;
  std::vector<const source_item*> around = sections_around(source, root, model.xml, root_declaration);
  kept_trees->push_back(new layout_node(build_tree(source)));
  layout_node& tree = *kept_trees->back();
  // The comments before the document element's declaration go above its line, which comes
  // first; the declaration's node keeps them no more.
  if (layout_node* node = root_declaration ? node_of(tree, root_declaration) : nullptr) {
    for (const source_item* comment : node->comments) write_comment(*comment, out);
    node->comments.clear();
  }
  std::vector<open_section> root_sections;
  for (const source_item* section : around) root_sections.push_back(open_marked_section(*section, out));
  if (root_declaration) {
    out.parameter_comment = joined_parameter_comments(*root_declaration);
    write_element_definitions(*root_declaration, plan, root, true, out, minimization, order);
    write_left_comment(out);
  } else {
    out.line(root);
  }
  for (auto section = root_sections.rbegin(); section != root_sections.rend(); ++section)
    for (std::size_t i = 0; i < section->switches; i++) out.line("<ENDIF>");

  const std::set<std::string> declared_again = names_declared_again(source);
  kept_writers->push_back(new layout_writer(plan, root, out, minimization, order, declared_again, around));
  kept_writers->back()->write_scope(tree);
  out.flush_comments();

  bool any = false;
  for (const std::string& name : order) {
    const element_decl& element = model.elements.at(element_of_line(name));
    std::string usual = element.content == declared_content::empty ? "- O" : "- -";
    if (minimization[name] == usual) continue;
    if (!any) out.line(marker_of(section_kind::minimization));
    any = true;
    out.line(name + " " + minimization[name]);
  }
  note_undeclared(model);
  note_switched_texts_in_place(plan, declared_again);
  for (const std::string& what : model.unsupported) write_note("DTD", what + " are left out");
  return true;
}
