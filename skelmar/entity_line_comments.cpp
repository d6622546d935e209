// A comment on an entity line: "nbsp "&#160;" <!-- no-break space -->", a comment for the DTD
// after the closing quote of an entity's text, is written on the line of the entity's
// declaration, after its " >", as DTDs that comment each entity of a set write it. Before, the
// text after the closing quote was dropped (and --check said so): no description meant anything
// by it.
#include <string>
#include <string_view>
#include <unordered_map>

#include "modular.h"

namespace {

struct line_comment {
  std::size_t source;  // description offset of its "<!--"
  std::string text;    // "<!-- ... -->"
};

std::unordered_map<std::size_t, line_comment> comments_by_declaration;

}  // namespace

void note_entity_line_comment(std::size_t declaration, std::string_view rest, std::size_t rest_source) {
  std::size_t at = 0;
  while (at < rest.size() && rest[at] == ' ') ++at;
  if (at == 0 || at == rest.size()) return;  // a blank parts it from the quote
  std::string_view text = rest.substr(at);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!is_comment_line(text)) return;
  comments_by_declaration[declaration] = line_comment{rest_source + at, std::string(text)};
}

const std::string* entity_line_comment(std::size_t declaration, std::size_t& source) {
  if (comments_by_declaration.empty()) return nullptr;
  auto found = comments_by_declaration.find(declaration);
  if (found == comments_by_declaration.end()) return nullptr;
  source = found->second.source;
  return &found->second.text;
}

void reset_entity_line_comments() { comments_by_declaration.clear(); }
