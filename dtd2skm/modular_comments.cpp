// Comments of a modular description: each line of a comment declaration's comments becomes a
// comment line for the DTD, "<!-- text -->", which skelmar writes above the declaration that
// follows it. An entity declaration that beat a later one (a customization layer that gives an
// entity its own text first) gets a comment that names where the other one stands.
#include <string>
#include <string_view>

#include "modular.h"

namespace {

constexpr std::size_t longest_comment_text = 4000;  // with "<!-- " and " -->", within skelmar's line

}  // namespace

// A text on a comment line: no TAB, no line end, and no "--", which would end the comment.
std::string comment_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    char put = c == '\t' ? ' ' : c;
    if (put == '-' && !out.empty() && out.back() == '-') put = ' ';
    out += put;
  }
  std::size_t begin = out.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  std::size_t end = out.find_last_not_of(' ');
  out.erase(end + 1);
  out.erase(0, begin);
  if (!out.empty() && out.back() == '-') out += ' ';
  if (!out.empty() && out.front() == '-') out.insert(0, " ");
  return out;
}

std::string place_text(const source_place& place) {
  std::string file = place.file;
  std::size_t slash = file.find_last_of('/');
  if (slash != std::string::npos) file = file.substr(slash + 1);
  if (file.empty()) return "line " + std::to_string(place.line);
  return file + ":" + std::to_string(place.line);
}

void write_comment(const source_item& item, modular_output& out) {
  for (const char_text& comment : item.comments) {
    std::string all = utf8_of(comment);
    std::size_t start = 0;
    while (start <= all.size()) {
      std::size_t end = all.find_first_of("\r\n", start);
      if (end == std::string::npos) end = all.size();
      std::string text = comment_text(std::string_view(all).substr(start, end - start));
      // skelmar's reader hands out a longer line in pieces: a long line of a comment becomes
      // several comment lines, broken at a blank where it has one.
      while (text.size() > longest_comment_text) {
        std::size_t cut = text.rfind(' ', longest_comment_text);
        if (cut == std::string::npos || cut == 0) cut = longest_comment_text;
        std::string piece = comment_text(text.substr(0, cut));
        if (!piece.empty()) out.comment("<!-- " + piece + " -->");
        text = comment_text(text.substr(cut));
      }
      if (!text.empty()) out.comment("<!-- " + text + " -->");
      start = end + 1;
    }
  }
}

std::string comment_line_text(const source_item& item) {
  if (item.comments.size() != 1) return "";
  const std::string all = utf8_of(item.comments[0]);
  if (all.find_first_of("\r\n") != std::string::npos) return "";
  const std::string text = comment_text(all);
  return text.empty() ? "" : "<!-- " + text + " -->";
}

void write_override_comment(const std::string& key, const modular_plan& plan, modular_output& out) {
  auto found = plan.overridden.find(key);
  if (found == plan.overridden.end()) return;
  out.comment("<!-- " + comment_text(key + " is declared again at " + found->second +
                                     "; this declaration, read first, is the one in effect") +
              " -->");
}
