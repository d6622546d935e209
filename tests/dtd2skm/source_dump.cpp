// source_dump: the DTD as written, as dtd2skm's reader records it (dtd_source.h), one item a line,
// for looking at what a DTD gives:
//   source_dump [-c CATALOG]... [-r ROOT] [--xml] FILE
// A line is the item's kind, its place (FILE:LINE) and what it holds: a declaration's tokens
// (a literal in double quotes with each reference in it as %name;, a parameter entity reference
// as [%name ... ]) and its comments (--"text"--), then "not taken" when the parser did not take
// it; the status keywords of a marked section, with "ignored" when it is; an ignored text, or
// each comment of a comment declaration, as a quoted string; the entity of a reference between
// declarations. In quoted strings a double quote or backslash has a backslash before it; a line
// end of a comment or an ignored text is \n, and any other character outside printable ASCII is
// &#N; (a literal's line ends too, as the parser's record end and start codes). The status is 1
// when the DTD could not be read.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dtd_reader.h"
#include "source_lines.h"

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
  for (const source_item& item : model.source.items) std::printf("%s\n", source_line(item).c_str());
  return 0;
}
