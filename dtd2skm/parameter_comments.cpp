// Comments among a declaration's parameters, "<!ELEMENT tt - - (%inline;)* -- teletype -->":
// those the declaration itself holds (not those of a referenced entity's text, which are that
// text's), with the place among its tokens where each one stands. Without --modular the
// description has no place for them, and one note counts them; the modular writer puts each on
// the line of the part it follows (modular_line_comments.cpp).
#include <set>
#include <string>
#include <vector>

#include "description.h"
#include "parameter_comments.h"
#include "utf8_encode.h"

namespace {

constexpr std::size_t names_in_note = 5;  // the names the note gives before "and N more"
constexpr std::size_t shown_text = 60;    // the characters of the example comment the note shows

std::string utf8_text(const char_text& text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

}  // namespace

std::string one_line_comment(const char_text& text) {
  std::string out;
  bool blank = false;
  for (char c : utf8_text(text)) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::vector<parameter_comment> own_parameter_comments(const source_item& item) {
  std::vector<parameter_comment> out;
  if (item.comments.empty() || item.comment_tokens.size() != item.comments.size()) return out;
  std::size_t token = 0;
  int depth = 0;  // the references open before the comment
  for (std::size_t i = 0; i < item.comments.size(); i++) {
    for (; token < item.comment_tokens[i] && token < item.tokens.size(); token++) {
      if (item.tokens[token].kind == source_token::reference_start) depth++;
      if (item.tokens[token].kind == source_token::reference_end) depth--;
    }
    if (depth > 0) continue;
    parameter_comment comment;
    comment.token = item.comment_tokens[i];
    comment.text = one_line_comment(item.comments[i]);
    comment.lines = 1;
    for (char32_t c : item.comments[i])
      if (c == U'\n') comment.lines++;
    if (!comment.text.empty()) out.push_back(comment);
  }
  return out;
}

std::string declaration_subject(const source_item& item) {
  bool percent = false;
  for (const source_token& token : item.tokens) {
    if (token.kind == source_token::delimiter && token.text == "%") percent = true;
    if (token.kind == source_token::name) return (percent && item.kind == source_item::entity ? "%" : "") + token.text;
    if (token.kind == source_token::reserved) return token.text;
  }
  return "";
}

void note_left_out_parameter_comments(const dtd_source& source) {
  std::vector<std::string> subjects;
  std::set<std::string> named;
  std::size_t count = 0;
  std::string example, example_subject;
  for (const source_item& item : source.items) {
    const std::vector<parameter_comment> comments = own_parameter_comments(item);
    if (comments.empty()) continue;
    const std::string subject = declaration_subject(item);
    if (subject == "%doctype") continue;  // skelmar's own, which it writes back with its comment
    if (named.insert(subject).second) subjects.push_back(subject);
    if (example.empty()) {
      example = comments[0].text;
      if (example.size() > shown_text) example = example.substr(0, shown_text - 3) + "...";
      example_subject = subject;
    }
    count += comments.size();
  }
  if (count == 0) return;
  std::string names;
  for (std::size_t i = 0; i < subjects.size() && i < names_in_note; i++) names += (i ? ", " : "") + subjects[i];
  if (subjects.size() > names_in_note) names += " and " + std::to_string(subjects.size() - names_in_note) + " more";
  const bool one = count == 1;
  write_note(names, std::to_string(count) + (one ? " comment among the parameters of a declaration is left out: the "
                                                   "description has no place for it (--modular keeps it)"
                                                 : " comments among the parameters of declarations are left out: the "
                                                   "description has no place for them (--modular keeps them)") +
                        ", as -- " + example + " -- of " + example_subject);
}
