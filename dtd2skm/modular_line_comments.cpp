// The comments among a declaration's parameters in a modular description, each on the line of
// the part it follows: an element's on the element's line ("tt (%inline)* <!-- teletype -->"),
// an attribute definition's on its row, a reference to an attribute set's on the reference's row
// or word (modular_attributes.cpp), an entity's on its entity line after the text, a
// <DECLARATIONS> line's inside it before its ">", as the DTD has it. Several comments of one line
// are joined with "; ", a comment of several lines is one line; where a declaration has no line
// for them (it takes none, or the line would be longer than skelmar reads), they are a comment
// line above the next declaration.
#include <string>
#include <vector>

#include "modular.h"
#include "parameter_comments.h"

namespace {

constexpr std::size_t longest_comment_text = 4000;  // with "<!-- " and " -->", within skelmar's line

}  // namespace

std::string joined_parameter_comments(const source_item& item) {
  if (item.comments.empty()) return "";
  // skelmar's document type entity, which the description leaves out and skelmar writes back
  // with its comment.
  if (item.kind == source_item::entity && declaration_subject(item) == "%doctype") return "";
  std::string joined;
  for (const parameter_comment& comment : own_parameter_comments(item)) {
    const std::string text = comment_text(comment.text);
    if (text.empty()) continue;
    joined += (joined.empty() ? "" : "; ") + text;
  }
  return joined;
}

std::string comment_ending(const std::string& joined) { return joined.empty() ? "" : " <!-- " + joined + " -->"; }

std::size_t token_in(const token_list& from, const token_list& to, std::size_t at) {
  if (&from == &to) return at;
  std::size_t i = 0, j = 0;
  while (i < at && i < from.size() && j < to.size()) {
    if (from[i].kind == source_token::reference_start) {
      i = reference_close(from, i) + 1;
      j = reference_close(to, j) + 1;
      continue;
    }
    i++;
    j++;
  }
  return j;
}

void write_left_comment(modular_output& out) {
  if (out.parameter_comment.empty()) return;
  std::string text = out.parameter_comment;
  out.parameter_comment.clear();
  while (text.size() > longest_comment_text) {
    std::size_t cut = text.rfind(' ', longest_comment_text);
    if (cut == std::string::npos || cut == 0) cut = longest_comment_text;
    const std::string piece = comment_text(text.substr(0, cut));
    if (!piece.empty()) out.comment("<!-- " + piece + " -->");
    text = comment_text(text.substr(cut));
  }
  if (!text.empty()) out.comment("<!-- " + text + " -->");
}

std::string with_parameter_comment(const std::string& declaration, modular_output& out) {
  if (out.parameter_comment.empty() || declaration.empty() || declaration.back() != '>') return declaration;
  std::string text = declaration;
  text.insert(text.size() - 1, " -- " + out.parameter_comment + " --");
  out.parameter_comment.clear();
  return text;
}
