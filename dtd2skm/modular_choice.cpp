// Which parameter entities the modular description keeps, and in which form. Each reference of
// the DTD stands somewhere: between the tokens of a model, in place of attribute definitions or a
// declared value, as a minimization, as a marked section's status, or where the notation has no
// form for it (a name, an exception group, a whole model, a text that cuts tokens). An entity is
// kept in the form whose places hold most of its references, when its text fits the form; its
// other references are expanded where they stand. An entity's references inside the texts of
// other entities count as the form of those, so the choice runs from the last declaration back.
#include <algorithm>
#include <set>
#include <unordered_set>
#include <string>
#include <vector>

#include "modular.h"

namespace {

std::vector<std::size_t> plain_indices(const token_list& tokens) {
  std::vector<std::size_t> out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); i++)
    if (tokens[i].kind != source_token::reference_start && tokens[i].kind != source_token::reference_end)
      out.push_back(i);
  return out;
}

// From the plain token at position k (a "("), the position after its ")".
std::size_t after_group(const token_list& tokens, const std::vector<std::size_t>& plain, std::size_t k) {
  int depth = 0;
  for (; k < plain.size(); k++) {
    const source_token* token = &tokens[plain[k]];
    if (is_delimiter(token, "(")) depth++;
    if (is_delimiter(token, ")") && --depth == 0) return k + 1;
  }
  return plain.size();
}

// Where a part that begins at plain token k begins: right after the plain token before it, so
// that a reference that opens the part is in it.
std::size_t index_at(const token_list& tokens, const std::vector<std::size_t>& plain, std::size_t k) {
  if (k == 0) return 0;
  return k <= plain.size() ? plain[k - 1] + 1 : tokens.size();
}

// The last plain token before index i, or null.
const source_token* plain_before(const token_list& tokens, std::size_t begin, std::size_t i) {
  while (i > begin) {
    i--;
    if (tokens[i].kind != source_token::reference_start && tokens[i].kind != source_token::reference_end)
      return &tokens[i];
  }
  return nullptr;
}

bool ends_member(const source_token* token) {
  return token && (token->kind == source_token::name || token->kind == source_token::reserved ||
                   is_delimiter(token, ")") || is_occurrence(token));
}

// References in a run of tokens that make whole members of a model group: after an opening
// parenthesis or a connector (or at the start, in a group's text); an empty one (a hook) also
// after a member, where `hooks_after_members`.
// The first plain token after index i, or null.
const source_token* plain_after(const token_list& tokens, std::size_t i, std::size_t end) {
  for (i++; i < end && i < tokens.size(); i++)
    if (tokens[i].kind != source_token::reference_start && tokens[i].kind != source_token::reference_end)
      return &tokens[i];
  return nullptr;
}

// XML allows no occurrence indicator right after a reference: skelmar --xml puts the reference
// into a group of its own there, so such a reference is expanded.
bool xml_mode = false;

void member_contexts(const token_list& tokens, std::size_t begin, std::size_t end, bool at_start_is_member,
                     bool hooks_after_members, std::map<std::size_t, use_context>& out) {
  int depth = 0;
  for (std::size_t i = begin; i < end && i < tokens.size(); i++) {
    const source_token* token = &tokens[i];
    if (token->kind == source_token::reference_start) {
      std::size_t close = reference_close(tokens, i);
      std::vector<const source_token*> inner = plain_tokens(tokens, i + 1, close);
      const source_token* before = plain_before(tokens, begin, i);
      bool member_place = before ? is_delimiter(before, "(") || is_connector(before) : at_start_is_member;
      use_context context = use_context::none;
      if (inner.empty()) {
        if ((hooks_after_members && (ends_member(before) || member_place)) ) context = use_context::model;
      } else if ((depth > 0 || at_start_is_member) && member_place && is_member_sequence(inner)) {
        const source_token* after = plain_after(tokens, close, end);
        if (!(xml_mode && after && is_occurrence(after))) context = use_context::model;
      }
      out[i] = context;
      continue;
    }
    if (is_delimiter(token, "(")) depth++;
    if (is_delimiter(token, ")")) depth--;
  }
}

// The walk of walk_definitions one plain token at a time, so that the state before each
// reference comes from one pass.
struct definition_walker {
  definition_state state = definition_state::name;
  int depth = 0;  // inside a group of the declared value
  bool in_group = false;
  void step(const source_token* token) {
    if (in_group) {
      if (is_delimiter(token, "(")) depth++;
      if (is_delimiter(token, ")") && --depth == 0) {
        in_group = false;
        state = definition_state::default_value;
      }
      return;
    }
    if ((state == definition_state::declared_value || state == definition_state::notation_group) &&
        is_delimiter(token, "(")) {
      in_group = true;
      depth = 1;
      return;
    }
    one[0] = token;
    state = walk_definitions(one, state);
  }
  std::vector<const source_token*> one = {nullptr};  // the token walked, without a list made for each
};

void definition_contexts(const token_list& tokens, std::size_t begin, std::map<std::size_t, use_context>& out) {
  definition_walker walker;
  for (std::size_t i = begin; i < tokens.size(); i++) {
    const source_token& token = tokens[i];
    if (token.kind == source_token::reference_end) continue;
    if (token.kind != source_token::reference_start) {
      walker.step(&token);
      continue;
    }
    std::size_t close = reference_close(tokens, i);
    std::vector<const source_token*> inner = plain_tokens(tokens, i + 1, close);
    use_context context = use_context::none;
    if (!walker.in_group && walker.state == definition_state::name &&
        walk_definitions(inner, definition_state::name) == definition_state::name)
      context = use_context::definitions;
    else if (!walker.in_group && walker.state == definition_state::declared_value && is_declared_value(inner))
      context = use_context::declared_value;
    out[i] = context;
  }
}

const source_token* first_literal(const source_item& item) {
  for (const source_token& token : item.tokens)
    if (token.kind == source_token::literal) return &token;
  return nullptr;
}

bool fits(entity_form form, const std::vector<const source_token*>& plain, bool xml) {
  switch (form) {
    case entity_form::group: return plain.empty() || is_member_sequence(plain);
    case entity_form::attribute_set:
      // skelmar --xml rewrites a set's rows as an attribute list's, a NOTATION value too.
      return walk_definitions(plain, definition_state::name) == definition_state::name;
    case entity_form::declared_value: return is_declared_value(plain);
    case entity_form::minimization: return xml ? plain.empty() : is_minimization(plain);
    // For XML, an empty text after the model: skelmar --xml keeps such a reference there.
    case entity_form::exceptions: return xml ? plain.empty() : is_exception_groups(plain);
    default: return false;
  }
}

use_context context_of(entity_form form) {
  switch (form) {
    case entity_form::group: return use_context::model;
    case entity_form::attribute_set: return use_context::definitions;
    case entity_form::declared_value: return use_context::declared_value;
    case entity_form::minimization: return use_context::minimization;
    case entity_form::switch_line: return use_context::status;
    case entity_form::exceptions: return use_context::exceptions;
    default: return use_context::none;
  }
}

std::string trimmed(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// Equal but for the case of ASCII letters.
bool same_letters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

bool same_token(const source_token& a, const source_token& b) {
  bool literal_a = a.kind == source_token::literal, literal_b = b.kind == source_token::literal;
  if (literal_a != literal_b) return false;
  if (!literal_a) return same_letters(a.text, b.text);
  std::string text_a, text_b;
  for (const literal_piece& piece : a.pieces) text_a += utf8_of(piece.chars) + piece.reference;
  for (const literal_piece& piece : b.pieces) text_b += utf8_of(piece.chars) + piece.reference;
  return text_a == text_b;
}

bool is_marker(const source_token& token) {
  return token.kind == source_token::reference_start || token.kind == source_token::reference_end;
}

// Whether the plain tokens of a[begin, end) are those of b, the same tokens in the same order
// (walked in place: no lists of them are made).
bool same_plain_tokens(const token_list& a, std::size_t begin, std::size_t end, const token_list& b) {
  std::size_t i = begin, j = 0;
  end = std::min(end, a.size());
  for (;;) {
    while (i < end && is_marker(a[i])) i++;
    while (j < b.size() && is_marker(b[j])) j++;
    if (i == end || j == b.size()) return i == end && j == b.size();
    if (!same_token(a[i], b[j])) return false;
    i++;
    j++;
  }
}

// Whether a reference of the declaration stands for a text that refers to other entities: only
// then do the entity's own tokens show more than the declaration's.
bool shows_more(const token_list& tokens, const std::unordered_set<std::string>& referring) {
  for (const source_token& token : tokens)
    if (token.kind == source_token::reference_start && referring.count(token.text)) return true;
  return false;
}

token_list with_entity_texts(const token_list& tokens, const std::unordered_map<std::string, token_list>& texts,
                             const std::unordered_set<std::string>& referring) {
  // Each text found once: the references it replaces, and the room they take.
  struct replacement {
    std::size_t start, close;
    const token_list* text;
  };
  std::vector<replacement> replaced;
  std::size_t size = tokens.size();
  for (std::size_t i = 0; i < tokens.size(); i++) {
    if (tokens[i].kind != source_token::reference_start || !referring.count(tokens[i].text)) continue;
    std::size_t close = reference_close(tokens, i);
    auto text = texts.find(tokens[i].text);
    if (text == texts.end() || close >= tokens.size() ||
        !same_plain_tokens(tokens, i + 1, close, text->second))
      continue;
    replaced.push_back({i, close, &text->second});
    size += text->second.size() - (close - i - 1);
    i = close;
  }
  token_list out;
  out.reserve(size);
  std::size_t from = 0;
  for (const replacement& r : replaced) {
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(from),
               tokens.begin() + static_cast<std::ptrdiff_t>(r.start + 1));
    out.insert(out.end(), r.text->begin(), r.text->end());
    out.push_back(tokens[r.close]);
    from = r.close + 1;
  }
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(from), tokens.end());
  return out;
}

}  // namespace

// In the text of an entity kept for exception groups: a group of names after "-(", "+(" or "|".
std::map<std::size_t, use_context> exception_reference_contexts(const token_list& tokens) {
  std::map<std::size_t, use_context> out;
  for (std::size_t i = 0; i < tokens.size(); i++) {
    if (tokens[i].kind != source_token::reference_start) continue;
    std::size_t close = reference_close(tokens, i);
    const source_token* before = plain_before(tokens, 0, i);
    std::vector<const source_token*> inner = plain_tokens(tokens, i + 1, close);
    bool names_only = !inner.empty();
    for (const source_token* token : inner)
      names_only = names_only && (token->kind == source_token::name || is_delimiter(token, "|"));
    bool member_place = before && (is_delimiter(before, "-(") || is_delimiter(before, "+(") || is_delimiter(before, "|"));
    out[i] = member_place && names_only && is_member_sequence(inner) ? use_context::model : use_context::none;
  }
  return out;
}

std::string exception_entity_text(const std::string& name, const modular_plan& plan) {
  auto text = plan.texts.find(name);
  if (text == plan.texts.end()) return "";
  const token_list& tokens = text->second;
  return exception_text(tokens, 0, exception_reference_contexts(tokens), plan);
}

const std::map<std::size_t, use_context>& modular_plan::contexts_of(const source_item& item) const {
  static const std::map<std::size_t, use_context> none;
  auto found = declaration_contexts.find(&item);
  return found == declaration_contexts.end() ? none : found->second;
}

const token_list& modular_plan::tokens_of(const source_item& item) const {
  auto found = declaration_tokens.find(&item);
  return found == declaration_tokens.end() ? item.tokens : found->second;
}

entity_form modular_plan::form_of(const std::string& name) const {
  auto found = forms.find(name);
  return found == forms.end() ? entity_form::expanded : found->second;
}

namespace {

// A model group written out from its "(" (skelmar reads a keyword or a reference there as
// names); for XML a group that XML takes as it stands: a name or #PCDATA first, no hook.
bool is_whole_model_text(const token_list& tokens, bool xml) {
  if (tokens.empty() || !is_delimiter(&tokens[0], "(")) return false;
  if (!xml) return true;
  if (tokens.size() < 2 || tokens[1].kind == source_token::reference_start) return false;
  for (std::size_t i = 0; i < tokens.size(); i++)
    if (tokens[i].kind == source_token::reference_start &&
        plain_tokens(tokens, i + 1, reference_close(tokens, i)).empty())
      return false;
  return true;
}

}  // namespace

bool modular_plan::kept_as(const std::string& name, use_context context) const {
  if (context == use_context::none) return false;  // no form stands there
  entity_form form = form_of(name);
  // A whole content may be any entity whose declaration gives its text as it is: a group, or an
  // entity line (a declared value's is written without its blanks, which a model does not mind).
  if (context == use_context::whole_model) {
    auto entity = parameter_entities.find(name);
    auto text = texts.find(name);
    if (!declarations.count(name) || entity == parameter_entities.end() || text == texts.end()) return false;
    if (is_declared_content_text(text->second, model->xml))  // an entity line: "style %StyleSheet"
      return (form == entity_form::expanded || form == entity_form::declared_value) &&
             is_plain_text_entity(*entity->second, model->functions);
    if (!is_whole_model_text(text->second, model->xml)) return false;
    if (form == entity_form::group) return true;
    return (form == entity_form::expanded || form == entity_form::declared_value) &&
           is_plain_text_entity(*entity->second, model->functions);
  }
  return form != entity_form::expanded && context != use_context::none && context_of(form) == context;
}

element_parts split_element(const token_list& tokens, bool xml) {
  std::vector<std::size_t> plain = plain_indices(tokens);
  element_parts parts;
  std::size_t k = 0;
  k = k < plain.size() && is_delimiter(&tokens[plain[k]], "(") ? after_group(tokens, plain, k) : k + 1;
  parts.name_end = index_at(tokens, plain, k);
  if (!xml && k + 1 < plain.size()) {
    std::vector<const source_token*> two = {&tokens[plain[k]], &tokens[plain[k + 1]]};
    if (is_minimization(two)) k += 2;
  }
  parts.content_begin = index_at(tokens, plain, k);
  if (k < plain.size() && is_delimiter(&tokens[plain[k]], "(")) {
    k = after_group(tokens, plain, k);
    if (k < plain.size() && is_occurrence(&tokens[plain[k]])) k++;
  } else {
    k++;
  }
  parts.content_end = index_at(tokens, plain, k);
  return parts;
}

std::size_t attlist_definitions_begin(const token_list& tokens) {
  std::vector<std::size_t> plain = plain_indices(tokens);
  std::size_t k = 0;
  if (k < plain.size() && tokens[plain[k]].kind == source_token::reserved && tokens[plain[k]].text == "#NOTATION") k++;
  k = k < plain.size() && is_delimiter(&tokens[plain[k]], "(") ? after_group(tokens, plain, k) : k + 1;
  return index_at(tokens, plain, k);
}

std::vector<std::string> declared_names(const token_list& tokens, std::size_t end) {
  std::vector<std::string> names;
  for (const source_token* token : plain_tokens(tokens, 0, end))
    if (token->kind == source_token::name) names.push_back(token->text);
  return names;
}

std::map<std::size_t, use_context> element_reference_contexts(const token_list& tokens, bool xml) {
  std::map<std::size_t, use_context> out;
  element_parts parts = split_element(tokens, xml);
  // The part a reference stands in is the part of the first plain token after its start.
  auto part_index = [&tokens](std::size_t i) {
    while (i < tokens.size() && (tokens[i].kind == source_token::reference_start ||
                                 tokens[i].kind == source_token::reference_end))
      i++;
    return i;
  };
  for (std::size_t i = 0; i < tokens.size(); i++) {
    if (tokens[i].kind != source_token::reference_start) continue;
    std::size_t at = part_index(i), close = reference_close(tokens, i);
    use_context context = use_context::none;
    if (at >= parts.name_end && at < parts.content_begin && is_minimization(plain_tokens(tokens, i + 1, close)))
      context = use_context::minimization;
    out[i] = context;
  }
  if (!xml) name_group_contexts(tokens, parts.name_end, out);
  if (parts.content_begin < parts.content_end) {
    std::map<std::size_t, use_context> content;
    member_contexts(tokens, parts.content_begin, parts.content_end, false, false, content);
    for (const auto& entry : content) out[entry.first] = entry.second;
  }
  // A reference that gives the whole content, and nothing else, may stay: "p %Inline".
  {
    std::size_t j = parts.content_begin;
    while (j < tokens.size() && tokens[j].kind == source_token::reference_end) j++;
    if (j < parts.content_end && tokens[j].kind == source_token::reference_start) {
      std::size_t close = reference_close(tokens, j);
      if (close < tokens.size() && parts.content_end <= close &&
          plain_tokens(tokens, j + 1, close).size() ==
              plain_tokens(tokens, parts.content_begin, parts.content_end).size())
        out[j] = use_context::whole_model;
    }
  }
  // XML has no minimization, but a DTD written for both declares its entity empty for XML: a
  // reference to an empty text between the name and the model stands where one would.
  if (xml)
    for (std::size_t i = parts.name_end; i < tokens.size() && part_index(i) == part_index(parts.content_begin); i++)
      if (tokens[i].kind == source_token::reference_start && plain_tokens(tokens, i + 1, reference_close(tokens, i)).empty())
        out[i] = use_context::minimization;
  // An exception group takes a group of names too: "-(%name;)".
  for (std::size_t i = parts.content_end; i < tokens.size(); i++) {
    if (tokens[i].kind != source_token::reference_start) continue;
    std::size_t close = reference_close(tokens, i);
    const source_token* before = plain_before(tokens, parts.content_end, i);
    bool member_place = before && (is_delimiter(before, "-(") || is_delimiter(before, "+(") || is_delimiter(before, "|"));
    std::vector<const source_token*> inner = plain_tokens(tokens, i + 1, close);
    bool names_only = !inner.empty();
    for (const source_token* token : inner) names_only = names_only && (token->kind == source_token::name || is_delimiter(token, "|"));
    if (!xml && member_place && names_only && is_member_sequence(inner)) out[i] = use_context::model;
    // Or a reference gives whole exception groups: "%ubiq.exclusion;".
    bool group_place = !before || is_delimiter(before, ")");
    if (!xml && group_place && is_exception_groups(inner)) out[i] = use_context::exceptions;
    // XML has no exceptions, but a DTD written for both declares their entities empty for XML.
    if (xml && inner.empty()) out[i] = use_context::exceptions;
  }
  return out;
}

std::map<std::size_t, use_context> attlist_reference_contexts(const token_list& tokens) {
  std::map<std::size_t, use_context> out;
  std::size_t begin = attlist_definitions_begin(tokens);
  for (std::size_t i = 0; i < begin && i < tokens.size(); i++)
    if (tokens[i].kind == source_token::reference_start) out[i] = use_context::none;
  name_group_contexts(tokens, begin, out);
  definition_contexts(tokens, begin, out);
  return out;
}

std::map<std::size_t, use_context> group_reference_contexts(const token_list& tokens) {
  std::map<std::size_t, use_context> out;
  member_contexts(tokens, 0, tokens.size(), true, true, out);
  return out;
}

std::map<std::size_t, use_context> set_reference_contexts(const token_list& tokens, std::size_t begin) {
  std::map<std::size_t, use_context> out;
  definition_contexts(tokens, begin, out);
  return out;
}

modular_plan make_modular_plan(const dtd_model& model, const dtd_source& source) {
  xml_mode = model.xml;
  modular_plan plan;
  plan.model = &model;
  plan.source = &source;
  for (const entity_decl& entity : model.entities)
    (entity.parameter ? plan.parameter_entities : plan.general_entities)[entity.name] = &entity;

  std::vector<std::string> order;  // the parameter text entities, in the order of their declarations
  // How often each entity's references stand in each context (whole_model is the last one).
  struct use_counts {
    int by_context[static_cast<std::size_t>(use_context::whole_model) + 1] = {};
    int& operator[](use_context context) { return by_context[static_cast<std::size_t>(context)]; }
  };
  std::unordered_map<std::string, use_counts> uses;
  auto count = [&uses](const token_list& tokens, const std::map<std::size_t, use_context>& contexts) {
    for (const auto& entry : contexts) uses[tokens[entry.first].text][entry.second]++;
  };
  std::unordered_map<std::string, std::string> first_owner;
  std::unordered_set<std::string> referring;  // entities whose texts refer to others
  for (const source_item& item : source.items) {
    switch (item.kind) {
      case source_item::entity: {
        const std::string& name = parameter_entity_name(item);
        if (!item.effective) {
          std::string key = (name.empty() ? "" : "%") + (name.empty() ? entity_name(item) : name);
          if (!plan.overridden.count(key)) plan.overridden[key] = place_text(item.place);
          break;
        }
        if (name.empty() || plan.declarations.count(name)) break;
        auto found = plan.parameter_entities.find(name);
        if (found == plan.parameter_entities.end() || found->second->kind != entity_decl::text) break;
        plan.declarations[name] = &item;
        std::vector<literal_piece> pieces;
        if (const source_token* literal = first_literal(item)) pieces = literal->pieces;
        else pieces.push_back(literal_piece{found->second->replacement, ""});
        std::vector<std::pair<std::size_t, std::string>> comments;
        plan.texts[name] = tokens_of_text(pieces, model.fold_general_names, plan.texts, &comments);
        if (!comments.empty()) plan.text_comments[name] = std::move(comments);
        for (const literal_piece& piece : pieces)
          if (!piece.reference.empty()) referring.insert(name);
        order.push_back(name);
        break;
      }
      case source_item::element: {
        if (!item.effective) break;
        if (shows_more(item.tokens, referring))
          plan.declaration_tokens[&item] = with_entity_texts(item.tokens, plan.texts, referring);
        const token_list& tokens = plan.tokens_of(item);
        count(tokens, plan.declaration_contexts[&item] = element_reference_contexts(tokens, model.xml));
        break;
      }
      case source_item::attlist: {
        if (!item.effective) break;
        if (shows_more(item.tokens, referring))
          plan.declaration_tokens[&item] = with_entity_texts(item.tokens, plan.texts, referring);
        const token_list& tokens = plan.tokens_of(item);
        count(tokens, plan.declaration_contexts[&item] = attlist_reference_contexts(tokens));
        std::size_t begin = attlist_definitions_begin(tokens);
        std::vector<std::string> names = declared_names(tokens, begin);
        if (names.empty()) break;
        if (model.fold_general_names)
          for (char& c : names[0])
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        for (std::size_t i = begin; i < tokens.size(); i++)
          if (tokens[i].kind == source_token::reference_start) first_owner.emplace(tokens[i].text, names[0]);
        break;
      }
      case source_item::section_start:
        for (const source_token& token : item.tokens)
          if (token.kind == source_token::reference_start) uses[token.text][use_context::status]++;
        break;
      default: break;
    }
  }

  const entity_form candidates[] = {entity_form::group, entity_form::attribute_set, entity_form::declared_value,
                                    entity_form::minimization, entity_form::exceptions};
  for (auto name = order.rbegin(); name != order.rend(); ++name) {
    const entity_decl& entity = *plan.parameter_entities.at(*name);
    if (is_doctype_entity(entity)) continue;
    const token_list& text = plan.texts[*name];
    std::vector<const source_token*> plain = plain_tokens(text, 0, text.size());
    use_counts& used = uses[*name];
    bool plain_line = is_plain_text_entity(entity, model.functions);
    entity_form chosen = entity_form::expanded;
    if (used[use_context::status] > 0 && plain_line && is_status_keyword(trimmed(utf8_of(entity.replacement)))) {
      chosen = entity_form::switch_line;
    } else {
      int best = 0;
      for (entity_form form : candidates) {
        bool line_form = form == entity_form::declared_value || form == entity_form::minimization ||
                         form == entity_form::exceptions;
        if ((line_form && !plain_line) || !fits(form, plain, model.xml)) continue;
        int n = used[context_of(form)];
        if (form == entity_form::group && is_whole_model_text(text, model.xml))
          n += used[use_context::whole_model];
        if (n > best) {
          best = n;
          chosen = form;
        }
      }
    }
    if (chosen == entity_form::expanded) continue;
    plan.forms[*name] = chosen;
    // The references in its text now count in its form.
    std::map<std::size_t, use_context> contexts;
    if (chosen == entity_form::group) contexts = group_reference_contexts(text);
    if (chosen == entity_form::exceptions) contexts = exception_reference_contexts(text);
    if (chosen == entity_form::attribute_set) contexts = set_reference_contexts(text, 0);
    for (std::size_t i = 0; i < text.size(); i++) {
      if (text[i].kind != source_token::reference_start) continue;
      auto found = contexts.find(i);
      uses[text[i].text][found == contexts.end() ? use_context::none : found->second]++;
      i = reference_close(text, i);  // the references inside it are its own text's
    }
  }
  // A set's rows take their declared values and defaults from an element whose list holds it.
  for (auto name = order.rbegin(); name != order.rend(); ++name) {
    auto owner = first_owner.find(*name);
    if (owner == first_owner.end()) continue;
    plan.set_owners[*name] = owner->second;
    const token_list& text = plan.texts[*name];
    for (const source_token& token : text)
      if (token.kind == source_token::reference_start) first_owner.emplace(token.text, owner->second);
  }
  return plan;
}
