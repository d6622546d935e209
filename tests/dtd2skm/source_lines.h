// One line for a source item, in the form source_dump prints (see source_dump.cpp): its kind,
// its place (FILE:LINE) and what it holds. For source_dump and the reader's tests.
#ifndef TESTS_DTD2SKM_SOURCE_LINES_H
#define TESTS_DTD2SKM_SOURCE_LINES_H

#include <string>
#include <vector>

#include "dtd_source.h"

namespace source_lines {

// source_line indexes this array directly with item.kind, so the names must stand in the order of
// that enumeration, and a kind added there needs its name here, or the lookup reads the wrong
// entry or past the end.
inline const char* const kind_names[] = {"element",       "attlist",     "entity",       "notation",
                                         "shortref",      "usemap",      "section_start", "section_end",
                                         "ignored_text",  "comment",     "reference_start", "reference_end"};

// Comments and ignored texts have '\n' line ends; a literal's characters are the parser's codes.
inline std::string quoted(const char_text& text, bool line_ends = true) {
  std::string out = "\"";
  for (char32_t c : text) {
    // With line_ends false a line feed fails this test and reaches the numeric branch, coming out
    // as &#10; instead of \n. Either way the item stays on one line.
    if (c == U'\n' && line_ends) out += "\\n";
    else if (c == U'"' || c == U'\\') out += std::string("\\") + static_cast<char>(c);
    else if (c < 32 || c > 126) out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
    else out += static_cast<char>(c);
  }
  return out + "\"";
}

inline std::string literal(const source_token& token) {
  std::string out = "\"";
  for (const literal_piece& piece : token.pieces) {
    if (!piece.reference.empty()) {
      out += "%" + piece.reference + ";";
      continue;
    }
    std::string chars = quoted(piece.chars, false);
    // quoted always adds two quotes, so the size is at least 2 and an empty piece yields nothing.
    // For |link it returns 7 characters, of which the 5 from index 1 are kept.
    out += chars.substr(1, chars.size() - 2);
  }
  return out + "\"";
}

// Each token brings its own leading blank, so callers append the result directly and an empty list
// adds nothing.
inline std::string tokens(const std::vector<source_token>& list) {
  std::string out;
  for (const source_token& token : list) {
    switch (token.kind) {
      case source_token::literal: out += " " + literal(token); break;
      case source_token::reference_start: out += " [%" + token.text; break;
      // The closing bracket carries no name; nested references are told apart by their nesting
      // alone.
      case source_token::reference_end: out += " ]"; break;
      default: out += " " + token.text; break;
    }
  }
  return out;
}

}  // namespace source_lines

inline std::string source_line(const source_item& item) {
  using namespace source_lines;
  std::string line = kind_names[item.kind];
  line += " " + item.place.file + ":" + std::to_string(item.place.line);
  switch (item.kind) {
    case source_item::section_start:
      line += tokens(item.tokens);
      if (item.ignored) line += " ignored";
      break;
    case source_item::section_end: break;
    case source_item::ignored_text: line += " " + quoted(item.text); break;
    case source_item::comment:
      for (const char_text& comment : item.comments) line += " " + quoted(comment);
      break;
    case source_item::reference_start:
    case source_item::reference_end: line += " %" + item.name; break;
    default:
      // Declarations of every kind without a case above end here, their comments printed after all
      // tokens, wherever they stood.
      line += tokens(item.tokens);
      for (const char_text& comment : item.comments) line += " --" + quoted(comment) + "--";
      if (!item.effective) line += " not taken";
      break;
  }
  return line;
}

#endif
