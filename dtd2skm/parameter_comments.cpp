// Comments among a declaration's parameters, "<!ELEMENT tt - - (%inline;)* -- teletype -->":
// those the declaration itself holds (not those of a referenced entity's text, which are that
// text's), with the place among its tokens where each one stands. The modular writer puts each
// on the line of the part it follows (modular_line_comments.cpp).
#include <string>
#include <vector>

#include "description.h"
#include "parameter_comments.h"
#include "utf8_encode.h"

namespace {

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
