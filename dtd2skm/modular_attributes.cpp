// Attribute lists and attribute sets of a modular description. A definition is a row "name value
// default" with the declared value and the default as the parser took them (from the element's
// list: an attribute set's from an element whose list holds it); a kept set's reference is the
// row "%name", a kept declared value's "%name" in the value's place. When every row is a
// reference or an attribute "CDATA #IMPLIED", the list is one line of words.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "modular.h"
#include "parameter_comments.h"

namespace {

struct attribute_row {
  std::string text;
  bool word = false;  // a reference, or an attribute "CDATA #IMPLIED": it can stand as a word
  std::size_t last = 0;  // the index of its last token
  std::string comment;   // the comments among the parameters that follow it, "a; b"
};

// Each comment, at its token, goes with the row before it (one before every row with the first).
void attach_row_comments(std::vector<attribute_row>& rows,
                         const std::vector<std::pair<std::size_t, std::string>>& comments) {
  if (rows.empty()) return;
  for (const auto& [at, text] : comments) {
    std::size_t row = 0;
    while (row + 1 < rows.size() && rows[row + 1].last < at) row++;
    const std::string kept = comment_text(text);
    if (kept.empty()) continue;
    rows[row].comment += (rows[row].comment.empty() ? "" : "; ") + kept;
  }
}

// A literal of an entity's text keeps its quotes; one of a declaration (no quote known) gets
// double quotes where it can.
std::string literal_text(const source_token& token) {
  std::string text;
  for (const literal_piece& piece : token.pieces)
    text += piece.reference.empty() ? utf8_of(piece.chars) : "%" + piece.reference + ";";
  if (token.text == "'" || token.text == "\"") return token.text + text + token.text;
  return write_minimum_literal(text);
}

const attribute_decl* find_attribute(const dtd_model& model, const std::string& owner, const std::string& name) {
  auto list = model.attributes.find(owner);
  if (list == model.attributes.end()) return nullptr;
  for (const attribute_decl& attribute : list->second)
    if (attribute.name == name) return &attribute;
  return nullptr;
}

// A reference inside the group of a declared value, `(%notation.class;)`, whose text is whole
// values of the group, names and "|": the row keeps it, "format (%notation.class;) #IMPLIED",
// which skelmar writes as it stands in an SGML DTD (XML has no room for it in skelmar --xml),
// so that the entity's declaration counts there as in the original. Each entity once in a list:
// --check takes the reference for a value, which a list may hold in one group only.
bool is_value_group_reference(const token_list& tokens, std::size_t start, const modular_plan& plan) {
  if (!plan.parameter_entities.count(tokens[start].text)) return false;
  std::size_t close = reference_close(tokens, start);
  if (!is_name_list(plain_tokens(tokens, start + 1, close))) return false;
  std::vector<const source_token*> before = plain_tokens(tokens, 0, start);
  std::vector<const source_token*> after = plain_tokens(tokens, close + 1, tokens.size());
  return !before.empty() && !after.empty() && (is_delimiter(before.back(), "(") || is_delimiter(before.back(), "|")) &&
         (is_delimiter(after.front(), ")") || is_delimiter(after.front(), "|"));
}

std::vector<attribute_row> definition_rows(const token_list& tokens, std::size_t begin, const std::string& owner,
                                           const std::map<std::size_t, use_context>& contexts,
                                           const modular_plan& plan) {
  std::vector<attribute_row> rows;
  enum { name, value, value_group, notation, fallback_default, fixed } state = name;
  std::string attribute, value_text, value_reference, default_text;
  bool bare_default = false, quoted_default = false;  // as written: unquoted, or with its quotes known
  int depth = 0;
  bool group_reference = false;  // the value's group holds a reference, written "%name;"
  std::set<std::string> group_references;  // those of the list so far
  auto finish = [&]() {
    const attribute_decl* known = find_attribute(*plan.model, owner, attribute);
    std::string declared = !value_reference.empty() ? value_reference
                           : group_reference || !known ? value_text
                                                       : known->declared_value;
    // An unquoted default stays as the DTD writes it; the parser takes it as the quoted one.
    std::string given = known && !bare_default && !quoted_default ? known->default_value : default_text;
    attribute_row row;
    row.text = attribute + " " + declared + " " + given;
    row.word = declared == "CDATA" && given == "#IMPLIED";
    if (row.word) row.text = attribute;
    rows.push_back(row);
    state = name;
  };
  for (std::size_t i = begin; i < tokens.size(); i++) {
    const source_token& token = tokens[i];
    if (token.kind == source_token::reference_start) {
      auto found = contexts.find(i);
      use_context context = found == contexts.end() ? use_context::none : found->second;
      if (state == name && plan.kept_as(token.text, context) && context == use_context::definitions) {
        rows.push_back(attribute_row{"%" + token.text, true, 0, ""});
        i = reference_close(tokens, i);
        rows.back().last = i;
      } else if (state == value && plan.kept_as(token.text, context) && context == use_context::declared_value) {
        value_reference = "%" + token.text;
        state = fallback_default;
        i = reference_close(tokens, i);
      } else if (state == value_group && is_value_group_reference(tokens, i, plan) &&
                 group_references.insert(token.text).second) {
        value_text += "%" + token.text + ";";
        group_reference = true;
        i = reference_close(tokens, i);
      }
      continue;
    }
    if (token.kind == source_token::reference_end) continue;
    switch (state) {
      case name:
        attribute = token.text;
        bare_default = quoted_default = false;
        value_text.clear();
        value_reference.clear();
        group_reference = false;
        default_text.clear();
        state = value;
        break;
      case value:
        if (token.kind == source_token::delimiter && token.text == "(") {
          value_text = "(";
          depth = 1;
          state = value_group;
        } else if (upper_of(token.text) == "NOTATION") {
          value_text = "NOTATION ";
          state = notation;
        } else {
          value_text = upper_of(token.text);
          state = fallback_default;
        }
        break;
      case notation:
        value_text += token.text;
        depth = 1;
        state = value_group;
        break;
      case value_group:
        value_text += token.text;
        if (token.text == "(") depth++;
        if (token.text == ")" && --depth == 0) state = fallback_default;
        break;
      case fallback_default:
        if (token.kind == source_token::reserved && token.text == "#FIXED") {
          default_text = "#FIXED ";
          state = fixed;
          break;
        }
        default_text = token.kind == source_token::literal ? literal_text(token) : token.text;
        bare_default = token.kind == source_token::name;
        quoted_default = token.kind == source_token::literal && !token.text.empty();
        finish();
        rows.back().last = i;
        break;
      case fixed:
        default_text += token.kind == source_token::literal ? literal_text(token) : token.text;
        quoted_default = token.kind == source_token::literal && !token.text.empty();
        finish();
        rows.back().last = i;
        break;
    }
  }
  return rows;
}

void write_rows(const std::string& head, const std::vector<attribute_row>& rows, modular_output& out) {
  bool words = true;
  for (const attribute_row& row : rows) words = words && row.word;
  if (words) {
    std::string line = head;
    std::string comments;
    for (const attribute_row& row : rows) {
      line += " " + row.text;
      if (!row.comment.empty()) comments += (comments.empty() ? "" : "; ") + row.comment;
    }
    out.line(line + comment_ending(comments));
    return;
  }
  out.line(head);
  for (const attribute_row& row : rows)
    out.line("  " + (row.word && row.text[0] != '%' ? row.text + " CDATA #IMPLIED" : row.text) +
             comment_ending(row.comment));
}

}  // namespace

void write_attribute_list(const source_item& item, const modular_plan& plan, modular_output& out) {
  const token_list& tokens = plan.tokens_of(item);
  std::size_t begin = attlist_definitions_begin(tokens);
  if (!tokens.empty() && tokens[0].kind == source_token::reserved && tokens[0].text == "#NOTATION") {
    write_note("#NOTATION", "the attributes of notations are left out");
    return;
  }
  // The comments among its parameters go with the rows of the first list it makes.
  bool comments_given = false;
  auto give_comments = [&](std::vector<attribute_row>& rows) {
    if (item.comments.empty() || comments_given || rows.empty()) return;
    std::vector<std::pair<std::size_t, std::string>> comments;
    for (const parameter_comment& comment : own_parameter_comments(item))
      comments.emplace_back(token_in(item.tokens, tokens, comment.token), comment.text);
    attach_row_comments(rows, comments);
    comments_given = true;
  };
  const std::string group_word = plan.model->xml ? "" : name_group_word(tokens, begin, plan.contexts_of(item), plan);
  if (!group_word.empty()) {  // one list for the name group
    std::vector<std::string> names = declared_names(tokens, begin);
    std::string first = names.empty() ? "" : names[0];
    if (plan.model->fold_general_names)
      for (char& c : first)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::vector<attribute_row> rows = definition_rows(tokens, begin, first, plan.contexts_of(item), plan);
    give_comments(rows);
    out.begin(section_kind::attributes);
    write_rows(group_word, rows, out);
    return;
  }
  for (std::string element : declared_names(tokens, begin)) {
    // The names of an ATTLIST's group come as written; the model's are folded.
    if (plan.model->fold_general_names)
      for (char& c : element)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::vector<attribute_row> rows = definition_rows(tokens, begin, element, plan.contexts_of(item), plan);
    if (rows.empty()) continue;
    give_comments(rows);
    // An attribute list before any line names its element (XML allows several lists, in any
    // order): a line of the outline names it first, which its definition further down makes a use.
    auto found = plan.model->elements.find(element);
    if (!out.named.count(element) && found != plan.model->elements.end() && found->second.declared) {
      out.begin(section_kind::elements);
      out.line(element);
      out.named.insert(element);
    }
    out.begin(section_kind::attributes);
    write_rows(element, rows, out);
  }
}

void write_attribute_set(const std::string& name, const modular_plan& plan, modular_output& out) {
  out.begin(section_kind::attributes);
  auto text = plan.texts.find(name);
  auto owner = plan.set_owners.find(name);
  std::vector<attribute_row> rows;
  if (text != plan.texts.end())
    rows = definition_rows(text->second, 0, owner == plan.set_owners.end() ? "" : owner->second,
                           set_reference_contexts(text->second, 0), plan);
  auto comments = plan.text_comments.find(name);
  if (comments != plan.text_comments.end()) attach_row_comments(rows, comments->second);
  write_rows("%" + name, rows, out);
}
