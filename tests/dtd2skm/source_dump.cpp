// source_dump: the DTD as written, as dtd2skm's reader records it (dtd_source.h), one item a line,
// for looking at what a DTD gives:
//   source_dump [-c CATALOG]... [-r ROOT] [--xml] FILE
// A line is the item's kind, its place (FILE:LINE) and what it holds: a declaration's tokens
// (a literal in double quotes with each reference in it as %name;, a parameter entity reference
// as [%name ... ]), "not taken" after a declaration the parser did not take, the status
// keywords of a marked section with "ignored" when it is, an ignored text or each comment as a
// quoted string, the entity of a reference between declarations. In quoted strings a double
// quote or backslash has a backslash before it; a line end of a comment or an ignored text is
// \n, and any other character outside printable ASCII is &#N; (a literal's line ends too, as
// the parser's record end and start codes). The status is 1 when the DTD could not be read.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dtd_reader.h"

namespace {

const char* const kind_names[] = {"element", "attlist", "entity", "notation", "shortref", "usemap",
                                  "section_start", "section_end", "ignored_text", "comment",
                                  "reference_start", "reference_end"};

// Comments and ignored texts have '\n' line ends; a literal's characters are the parser's codes.
std::string quoted(const char_text& text, bool line_ends = true) {
  std::string out = "\"";
  for (char32_t c : text) {
    if (c == U'\n' && line_ends) out += "\\n";
    else if (c == U'"' || c == U'\\') out += std::string("\\") + static_cast<char>(c);
    else if (c < 32 || c > 126) out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
    else out += static_cast<char>(c);
  }
  return out + "\"";
}

std::string literal(const source_token& token) {
  std::string out = "\"";
  for (const literal_piece& piece : token.pieces) {
    if (!piece.reference.empty()) {
      out += "%" + piece.reference + ";";
      continue;
    }
    std::string chars = quoted(piece.chars, false);
    out += chars.substr(1, chars.size() - 2);
  }
  return out + "\"";
}

std::string tokens(const std::vector<source_token>& list) {
  std::string out;
  for (const source_token& token : list) {
    switch (token.kind) {
      case source_token::literal: out += " " + literal(token); break;
      case source_token::reference_start: out += " [%" + token.text; break;
      case source_token::reference_end: out += " ]"; break;
      default: out += " " + token.text; break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  reader_request request;
  request.program_name = "source_dump";
  request.source = true;
  std::vector<std::string> files;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "-c") && i + 1 < argc) request.catalogs.push_back(argv[++i]);
    else if (!std::strcmp(argv[i], "-r") && i + 1 < argc) request.root = argv[++i];
    else if (!std::strcmp(argv[i], "--xml")) request.xml = true;
    else files.push_back(argv[i]);
  }
  if (files.size() != 1) {
    std::fprintf(stderr, "usage: source_dump [-c CATALOG]... [-r ROOT] [--xml] FILE\n");
    return 2;
  }
  request.file = files[0];
  dtd_model model;
  if (read_dtd(request, model) != 0) return 1;
  for (const source_item& item : model.source.items) {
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
        line += tokens(item.tokens);
        if (!item.effective) line += " not taken";
        break;
    }
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
