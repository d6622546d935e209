// A declared content given by a reference, <!ELEMENT STYLE - - %StyleSheet;> with the text
// "CDATA" (is_declared_content_text), is kept as skelmar's "style %StyleSheet", the entity an
// entity line. Name groups given by references: an SGML DTD declares several elements at once,
// <!ELEMENT (%heading;) - - (%inline;)*> or <!ATTLIST (%fontstyle;|%phrase;) %attrs;>, where the
// references are content groups that models use too. Such a reference is a group's use (the
// description writes the group once), and the declaration is one line of the description whose
// first word is the name group: "(%heading) (%inline)*", "(%fontstyle|%phrase) %attrs", as skelmar
// reads them. XML has no name groups.
#include <map>
#include <string>
#include <vector>

#include "modular.h"

namespace {

// The plain tokens of the name part, from its "(" to its ")": the references among them each
// stand for whole names between "(" or "|" and "|" or ")", and hold names and "|" only.
bool is_names_reference(const token_list& tokens, std::size_t i) {
  const std::size_t close = reference_close(tokens, i);
  return is_name_list(plain_tokens(tokens, i + 1, close));
}

std::map<std::string, std::string> first_names;  // a name group's word -> its first element

}  // namespace

void name_group_contexts(const token_list& tokens, std::size_t name_end, std::map<std::size_t, use_context>& out) {
  std::vector<const source_token*> plain = plain_tokens(tokens, 0, name_end);
  if (plain.empty() || !is_delimiter(plain.front(), "(")) return;
  for (std::size_t i = 0; i < name_end && i < tokens.size(); i++) {
    if (tokens[i].kind != source_token::reference_start) continue;
    if (is_names_reference(tokens, i)) out[i] = use_context::model;
    i = reference_close(tokens, i);
  }
}

std::string name_group_word(const token_list& tokens, std::size_t name_end,
                            const std::map<std::size_t, use_context>& contexts, const modular_plan& plan) {
  std::vector<const source_token*> plain = plain_tokens(tokens, 0, name_end);
  if (plain.empty() || !is_delimiter(plain.front(), "(")) return "";
  std::vector<std::string> pieces;
  bool any_reference = false;
  for (std::size_t i = 0; i < name_end && i < tokens.size(); i++) {
    const source_token& token = tokens[i];
    if (token.kind == source_token::reference_start) {
      auto found = contexts.find(i);
      if (found != contexts.end() && found->second == use_context::model && plan.kept_as(token.text, use_context::model)) {
        pieces.push_back("%" + token.text);
        any_reference = true;
        i = reference_close(tokens, i);
      }
      continue;
    }
    if (token.kind == source_token::name) {
      std::string name = token.text;
      if (plan.model->fold_general_names)
        for (char& c : name)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      pieces.push_back(name);
    }
  }
  if (!any_reference) return "";
  // In parentheses even around one reference: a level-0 "%heading" line of <GROUPS>, where the
  // elements' lines may stand, would be a group.
  std::string word = "(";
  for (std::size_t k = 0; k < pieces.size(); k++) word += (k ? "|" : "") + pieces[k];
  return word + ")";
}

void note_name_group(const std::string& word, const std::string& first) { first_names.emplace(word, first); }

const std::string& element_of_line(const std::string& head) {
  auto found = first_names.find(head);
  return found == first_names.end() ? head : found->second;
}

bool is_declared_content_text(const token_list& tokens, bool xml) {
  std::vector<const source_token*> plain = plain_tokens(tokens, 0, tokens.size());
  if (plain.size() != 1 || plain[0]->kind != source_token::name) return false;
  std::string word = plain[0]->text;
  for (char& c : word)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (word == "EMPTY" || word == "ANY") return true;
  return !xml && (word == "CDATA" || word == "RCDATA");
}
