// The tokens of parameter entity texts, and what a run of tokens is: members of a model group,
// attribute definitions, a declared value, a minimization. The parser has read every text (the
// reader hands over its pieces, references already split off), so a text is only cut at its
// blanks, comments, quotes and delimiters here, not judged.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "modular.h"
#include "parameter_comments.h"
#include "utf8_encode.h"

namespace {

bool is_name_char(char32_t c) {
  // Everything from 0x80 up counts as a name character, so names outside ASCII stay whole. The "-"
  // belongs here as well, which keeps "a-b" one name; split_chars refuses it as the first
  // character of a name.
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'.' ||
         c == U'-' || c == U'_' || c == U':' || c >= 0x80;
}

bool is_blank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; }

std::string folded(const std::string& text, bool fold) {
  std::string out = text;
  // Changes single bytes from A to Z: the bytes of longer UTF-8 sequences lie above ASCII and pass
  // through untouched.
  if (fold)
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

source_token make_token(source_token::token_kind kind, const std::string& text) {
  source_token token;
  token.kind = kind;
  token.text = text;
  return token;
}

// Appends to `out`, so one list can collect several pieces. The order of the branches matters:
// "--" has to be tried before "-(" and the lone "-", or a comment would fall apart into
// delimiters. `comments` may be null; comments are then skipped without a record.
void split_chars(const char_text& text, bool fold, token_list& out,
                 std::vector<std::pair<std::size_t, std::string>>* comments) {
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = text[i];
    if (is_blank(c)) {
      i++;
    } else if (c == U'-' && i + 1 < text.size() && text[i + 1] == U'-') {  // a comment, to the next "--"
      // The search starts behind the opening "--", so that its own dashes cannot close it. A
      // comment without an end takes the rest of the text.
      std::size_t end = text.find(U"--", i + 2);
      if (comments) {
        const std::string one = one_line_comment(text.substr(i + 2, (end == char_text::npos ? text.size() : end) - i - 2));
        // The number stored is the count of tokens already in `out`, which places the comment
        // between tokens. For "a -- b --" one name stands before it, so an empty `out` gives the
        // pair 1 and "b".
        if (!one.empty()) comments->emplace_back(out.size(), one);
      }
      i = end == char_text::npos ? text.size() : end + 2;
    } else if ((c == U'-' || c == U'+') && i + 1 < text.size() && text[i + 1] == U'(') {
      // Sign and parenthesis become one token, so the start of an exception group differs from the
      // "-" of a minimization and the "+" of an occurrence, and does not match a plain "(".
      out.push_back(make_token(source_token::delimiter, c == U'-' ? "-(" : "+("));
      i += 2;
    } else if (c == U'"' || c == U'\'') {
      std::size_t end = text.find(c, i + 1);
      // With the closing quote missing, the literal runs to the end of the text; i then becomes
      // size + 1, which still ends the loop.
      if (end == char_text::npos) end = text.size();
      source_token token = make_token(source_token::literal, c == U'"' ? "\"" : "'");  // its quote
      literal_piece piece;
      // The content goes in as it stands, neither folded nor split: for "ab" in quotes at i = 0,
      // end is 3 and two characters are taken from index 1. An empty literal still gets its one,
      // empty, piece.
      piece.chars = text.substr(i + 1, end - i - 1);
      token.pieces.push_back(piece);
      out.push_back(token);
      i = end + 1;
    } else if (c == U'#' && i + 1 < text.size() && is_name_char(text[i + 1])) {
      std::size_t end = i + 1;
      while (end < text.size() && is_name_char(text[end])) end++;
      // Upper case whatever `fold` says, because the tests further down compare the text directly
      // with "#PCDATA" and "#FIXED".
      out.push_back(make_token(source_token::reserved, "#" + upper_of(utf8_of(text.substr(i + 1, end - i - 1)))));
      i = end;
    } else if (is_name_char(c) && c != U'-') {
      // Digits are name characters, so a number such as 10 also becomes a name token; that is how
      // an unquoted numeric default passes as a value in walk_definitions.
      std::size_t end = i;
      while (end < text.size() && is_name_char(text[end])) end++;
      out.push_back(make_token(source_token::name, folded(utf8_of(text.substr(i, end - i)), fold)));
      i = end;
    } else {
      std::string one;
      append_utf8(one, c);
      out.push_back(make_token(source_token::delimiter, one));
      i++;
    }
  }
}

bool is_reserved_name(const source_token* token) {
  return token->kind == source_token::reserved || token->kind == source_token::name;
}

// Whether `text` in upper case is `upper`, without the upper-case copy made.
bool same_upper(const std::string& text, const char* upper) {
  std::size_t i = 0;
  for (; i < text.size() && upper[i]; i++) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  // Both must end together: "CDAT" against "CDATA" leaves the loop at i = 4 with an "A" still to
  // come in `upper`, so it is no match.
  return i == text.size() && !upper[i];
}

// NOTATION is not in this list because it needs a group after it; walk_definitions gives it a
// state of its own.
const char* const declared_value_keywords[] = {"CDATA",   "ENTITY",  "ENTITIES", "ID",      "IDREF",
                                               "IDREFS",  "NAME",    "NAMES",    "NMTOKEN", "NMTOKENS",
                                               "NUMBER",  "NUMBERS", "NUTOKEN",  "NUTOKENS"};

bool is_declared_value_keyword(const source_token* token) {
  if (!is_reserved_name(token)) return false;
  for (const char* keyword : declared_value_keywords)
    if (same_upper(token->text, keyword)) return true;
  return false;
}

// From the "(" at `i`, the index after its ")".
std::size_t after_group(const std::vector<const source_token*>& tokens, std::size_t i) {
  int depth = 0;
  for (; i < tokens.size(); i++) {
    if (is_delimiter(tokens[i], "(")) depth++;
    if (is_delimiter(tokens[i], ")") && --depth == 0) return i + 1;
  }
  // One more than the size, so that the callers, which subtract 1, can tell the cases apart: a
  // group closed by the last token of 6 returns 6 and gives index 5, an unclosed one returns 7 and
  // gives 6, which is out of range.
  return tokens.size() + 1;  // not closed
}

}  // namespace

std::string utf8_of(const char_text& text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

std::string upper_of(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Each piece is split on its own, so no token or comment reaches across a reference. The positions
// in `comments` count the reference marks and the inserted tokens too.
token_list tokens_of_text(const std::vector<literal_piece>& pieces, bool fold,
                          const std::unordered_map<std::string, token_list>& texts,
                          std::vector<std::pair<std::size_t, std::string>>* comments) {
  token_list out;
  for (const literal_piece& piece : pieces) {
    if (piece.reference.empty()) {
      split_chars(piece.chars, fold, out, comments);
      continue;
    }
    out.push_back(make_token(source_token::reference_start, piece.reference));
    auto found = texts.find(piece.reference);
    // The entity's tokens are copied in as already split, with marks of their own for references
    // inside them. A name not found in `texts` leaves a start and an end with nothing between.
    // Comments of the entity's text are not reported here.
    if (found != texts.end()) out.insert(out.end(), found->second.begin(), found->second.end());
    out.push_back(make_token(source_token::reference_end, piece.reference));
  }
  return out;
}

// `start` must be the index of a reference_start. Nested references are counted: in start a, x,
// start b, y, end b, end a the depth goes 1, 2, 1, 0 and the result is 5. Without a matching end
// the result is the size of the list.
std::size_t reference_close(const token_list& tokens, std::size_t start) {
  int depth = 0;
  for (std::size_t i = start; i < tokens.size(); i++) {
    if (tokens[i].kind == source_token::reference_start) depth++;
    if (tokens[i].kind == source_token::reference_end && --depth == 0) return i;
  }
  return tokens.size();
}

// The result points into `tokens`: it must not outlive the list, nor be used after the list is
// changed in a way that moves its elements. `end` may lie past the last token.
std::vector<const source_token*> plain_tokens(const token_list& tokens, std::size_t begin, std::size_t end) {
  std::vector<const source_token*> out;
  // Without the test on `begin` the unsigned subtraction could wrap round and ask for an enormous
  // reserve.
  if (begin < end && begin < tokens.size()) out.reserve(std::min(end, tokens.size()) - begin);
  for (std::size_t i = begin; i < end && i < tokens.size(); i++)
    if (tokens[i].kind != source_token::reference_start && tokens[i].kind != source_token::reference_end)
      out.push_back(&tokens[i]);
  return out;
}

bool is_delimiter(const source_token* token, const char* text) {
  // Delimiters are one or two characters: compared without the length of `text` counted first.
  return token->kind == source_token::delimiter && std::strcmp(token->text.c_str(), text) == 0;
}

bool is_connector(const source_token* token) {
  return is_delimiter(token, "|") || is_delimiter(token, ",") || is_delimiter(token, "&");
}

bool is_occurrence(const source_token* token) {
  return is_delimiter(token, "?") || is_delimiter(token, "*") || is_delimiter(token, "+");
}

// Names and "|" must alternate, starting and ending with a name: "a|b" and a single "a" pass, "a|"
// fails because a name is still wanted at the end.
bool is_name_list(const std::vector<const source_token*>& tokens) {
  if (tokens.empty()) return false;
  bool want_name = true;
  for (const source_token* token : tokens) {
    if (want_name != (token->kind == source_token::name)) return false;
    if (!want_name && !is_delimiter(token, "|")) return false;
    want_name = !want_name;
  }
  return !want_name;
}

// Accepts members with or without parentheses around them. For "a, (b|c)*" member_next turns false
// at a, true at the comma, stays true at "(", and is false again from c to the end. Since "("
// leaves it true, "()" is refused. Different connectors in one group are not compared.
bool is_member_sequence(const std::vector<const source_token*>& tokens) {
  if (tokens.empty()) return false;
  int depth = 0;
  bool member_next = true;  // a member (or an open parenthesis) must come next
  for (const source_token* token : tokens) {
    if (is_delimiter(token, "(")) {
      if (!member_next) return false;
      depth++;
    } else if (is_delimiter(token, ")")) {
      if (member_next || --depth < 0) return false;
    } else if (is_connector(token)) {
      if (member_next) return false;
      member_next = true;
    } else if (is_occurrence(token)) {
      if (member_next) return false;
    } else if (token->kind == source_token::name ||
               (token->kind == source_token::reserved && token->text == "#PCDATA")) {
      if (!member_next) return false;
      member_next = false;
    } else {
      return false;
    }
  }
  // A text that holds part of a group, such as "(a, b", or that ends in a connector is not a whole
  // sequence.
  return depth == 0 && !member_next;
}

// Steps through name, declared value and default value, over and over, from the state given, and
// returns the state reached. Ending in `name` means that the last definition is complete; another
// state tells what must come next. No tokens leave the state as it was, and a group has to be
// closed within the run, or the result is broken.
definition_state walk_definitions(const std::vector<const source_token*>& tokens, definition_state state) {
  for (std::size_t i = 0; i < tokens.size() && state != definition_state::broken; i++) {
    const source_token* token = tokens[i];
    switch (state) {
      case definition_state::name:
        state = token->kind == source_token::name ? definition_state::declared_value : definition_state::broken;
        break;
      case definition_state::declared_value:
        if (is_delimiter(token, "(")) {
          // Moves to the ")" itself, as the loop adds 1. In "align (left|right) #IMPLIED" the "("
          // is token 1, after_group returns 6, i becomes 5 and the next token read is #IMPLIED.
          i = after_group(tokens, i) - 1;
          state = i < tokens.size() ? definition_state::default_value : definition_state::broken;
        } else if (is_reserved_name(token) && same_upper(token->text, "NOTATION")) {
          state = definition_state::notation_group;
        } else {
          state = is_declared_value_keyword(token) ? definition_state::default_value : definition_state::broken;
        }
        break;
      case definition_state::notation_group:
        if (!is_delimiter(token, "(")) return definition_state::broken;
        i = after_group(tokens, i) - 1;
        state = i < tokens.size() ? definition_state::default_value : definition_state::broken;
        break;
      case definition_state::default_value:
        // #FIXED still needs its value, so the definition goes on; another reserved word, such as
        // #IMPLIED, or a value completes it.
        if (token->kind == source_token::reserved && token->text == "#FIXED") state = definition_state::fixed_value;
        else if (token->kind == source_token::literal || token->kind == source_token::name ||
                 token->kind == source_token::reserved)
          state = definition_state::name;
        else
          state = definition_state::broken;
        break;
      case definition_state::fixed_value:
        state = token->kind == source_token::literal || token->kind == source_token::name ? definition_state::name
                                                                                           : definition_state::broken;
        break;
      case definition_state::broken: break;
    }
  }
  return state;
}

bool is_declared_value(const std::vector<const source_token*>& tokens) {
  // The walk starts after the name and must stop where a default is due: "CDATA" and "NOTATION
  // (gif)" pass, while "CDATA #IMPLIED" goes on to `name` and fails.
  return !tokens.empty() && walk_definitions(tokens, definition_state::declared_value) == definition_state::default_value;
}

// Two marks, each "-" or the letter O in either case, as in "- O". The blank in "- -" matters:
// split_chars takes "--" for a comment.
bool is_minimization(const std::vector<const source_token*>& tokens) {
  if (tokens.size() != 2) return false;
  for (const source_token* token : tokens)
    if (!(is_delimiter(token, "-") || ((token->kind == source_token::name || token->kind == source_token::reserved) && same_upper(token->text, "O"))))
      return false;
  return true;
}

bool is_status_keyword(const std::string& text) {
  std::string word = upper_of(text);
  return word == "INCLUDE" || word == "IGNORE" || word == "TEMP";
}

// One or more groups one after the other, as in "-(a|b) +(c)". Inside a group names alternate with
// "|", so "-()" and "-(a|)" fail, and a nested "(" falls to the last branch.
bool is_exception_groups(const std::vector<const source_token*>& tokens) {
  if (tokens.empty()) return false;
  bool open = false, name_next = false;
  for (const source_token* token : tokens) {
    if (!open) {
      if (!(is_delimiter(token, "-(") || is_delimiter(token, "+("))) return false;
      open = name_next = true;
    } else if (is_delimiter(token, ")")) {
      if (name_next) return false;
      open = false;
    } else if (is_delimiter(token, "|")) {
      if (name_next) return false;
      name_next = true;
    } else if (token->kind == source_token::name) {
      if (!name_next) return false;
      name_next = false;
    } else {
      return false;
    }
  }
  return !open;
}
