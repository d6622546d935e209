// The checker's own pieces against what they stand for: the -G merge against the dtdmerge that
// is built beside it, run on the same pair of texts, and the source maps of the DTD writer, which
// must lead each piece of a declaration back to the description line and column it came from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../run_program.h"
#include "check/check.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "skelmar.h"

namespace {

using namespace run_program_test;

struct merge_case {
  const char* what;
  const char* dtd;
  const char* entities;
};



const merge_case merge_cases[] = {
    {"entities after the doctype line", "<!DOCTYPE doc [\n<!ENTITY % doctype \"doc\"\t-- Document type GI -->\n"
     "<!ELEMENT doc - - (p)>\n]>\n", "<!ENTITY % blocks \"(p)*\">\n<!ENTITY % inline \"(#PCDATA)\">\n"},
    {"no entity file text", "<!DOCTYPE doc [\n<!ENTITY % doctype \"doc\">\n]>\n", ""},
    {"an entity file without its last line end", "<!DOCTYPE doc [\n<!ENTITY % doctype \"doc\">\n]>\n",
     "<!ENTITY % blocks \"(p)*\">"},
    {"a DTD without its last line end", "<!DOCTYPE doc [\n<!ENTITY % doctype \"doc\">\n]>", "<!ENTITY a \"b\">\n"},
    {"two doctype lines", "<!DOCTYPE doc [\n<!ENTITY % doctype \"doc\">\n<!ENTITY % doctype \"other\">\n]>\n",
     "<!ENTITY a \"b\">\n"},
    {"no doctype line", "<!DOCTYPE doc [\n<!ELEMENT doc - - (p)>\n]>\n", "<!ENTITY a \"b\">\n"},
    {"id and idref rows", "<!DOCTYPE doc [\n<!ENTITY % doctype \"doc\">\n<!ATTLIST doc\n          id\n"
     "  idref   \n\tid\tCDATA #IMPLIED\n  identity CDATA #IMPLIED\n  ids\n>\n]>\n", ""},
    {"a wrapped entity text with an id line", "<!DOCTYPE doc [\n<!ENTITY % doctype \"doc\">\n"
     "<!ENTITY co \"the\n                        id of the publisher\">\n]>\n", "<!ENTITY x \"id\nidref\">\n"},
    {"lines that end in CR LF", "<!DOCTYPE doc [\r\n<!ENTITY % doctype \"doc\">\r\n<!ATTLIST doc\r\n  id\r\n"
     "  idref\r\n>\r\n]>\r\n", "<!ENTITY a \"b\">\r\n"},
    {"doctype as a later field", "<!DOCTYPE doc [\n<!ENTITY doctype \"x\">\n<!ENTITY % doc doctype>\n"
     "<!ENTITY % doctype \"doc\">\n]>\n", "<!ENTITY a \"b\">\n"},
};

std::string dtdmerge_output(const merge_case& row) {
  scratch_folder folder;
  write_file(folder.work / "d.dtd", row.dtd);
  write_file(folder.work / "entity.ent", row.entities);
  run_request request;
  request.program = DTDMERGE_PATH;
  request.name = "dtdmerge";
  request.args = {"d.dtd"};
  const run_result result = run_program(folder, request);
  EXPECT_EQ(result.status, 0) << row.what << "\n" << result.err;
  return result.out;
}

TEST(merge_text, gives_the_text_that_dtdmerge_writes) {
  for (const merge_case& row : merge_cases) {
    merged_text merged;
    merge_entity_file(row.dtd, row.entities, merged);
    EXPECT_EQ(merged.text, dtdmerge_output(row)) << row.what;
  }
}

// Every byte of the merged text that came from the DTD or the entity file leads back to the same
// byte there, and from there to the same place of the merged text.
TEST(merge_text, leads_each_byte_back_to_its_origin) {
  for (const merge_case& row : merge_cases) {
    merged_text merged;
    merge_entity_file(row.dtd, row.entities, merged);
    const std::string dtd = row.dtd;
    const std::string entities = row.entities;
    for (std::size_t at = 0; at < merged.text.size(); ++at) {
      text_origin origin = from_dtd;
      std::size_t from = 0;
      origin_of(merged, at, origin, from);
      const std::string& source = origin == from_entity_file ? entities : dtd;
      if (origin == from_fixed_row) {
        EXPECT_EQ(source.compare(from, 1, "\n") != 0 && from < source.size(), true) << row.what << " at " << at;
        continue;
      }
      if (from >= source.size()) continue;  // a line end that the merge adds
      ASSERT_EQ(merged.text[at], source[from]) << row.what << " at " << at;
      EXPECT_EQ(merged_offset_of(merged, origin, from), at) << row.what << " at " << at;
    }
  }
}

// ---- source maps --------------------------------------------------------------------------------

// Reads the description as a run does and writes its skeleton DTD to memory with a source map.
std::string write_mapped_dtd(const std::string& description, source_map& map, const std::vector<const char*>& options = {}) {
  scratch_folder folder;
  write_file(folder.work / "m.skm", description);
  reset_skelmar();
  for (const char* option : options)
    if (std::string(option) == "-G") entity_file = 1;
  file_in = (folder.work / "m.skm").string();
  open_input();
  reserve_elements(load_description());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  interpret_lines();
  link_subtrees();
  char* buffer = nullptr;
  std::size_t size = 0;
  fd_out = open_memstream(&buffer, &size);
  map.stream = fd_out;
  keep_source_map(&map);
  write_skeleton_dtd();
  exit_skelmar();
  drop_source_maps();
  std::fclose(fd_out);
  fd_out = nullptr;
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

struct mapped_piece {
  const char* piece;   // text of the DTD, found from its first occurrence after ...
  const char* after;   // ... this text of the DTD
  unsigned long line;  // where the description has it
  unsigned long column;
};

TEST(source_map, leads_the_pieces_of_each_declaration_to_their_description_lines) {
  const std::string description =
      "; a memo\n"                    // 1
      "memo\n"                        // 2
      "  to\n"                        // 3
      "  (body+ +(fn)\n"              // 4
      "    p*|\n"                     // 5
      "    list)\n"                   // 6
      "<ATTRIBUTES>\n"                // 7
      "memo id\n"                     // 8
      "p\n"                           // 9
      "  type (a|b) a\n"              // 10
      "<ENTITIES>\n"                  // 11
      "co   \"the\n"                  // 12
      "  publisher\"\n"               // 13
      "<DECLARATIONS>\n"              // 14
      "<!NOTATION gif SYSTEM \"gif\">\n";  // 15
  const mapped_piece pieces[] = {
      {"to", "<!ELEMENT %doctype;", 3, 3},
      {"body", "<!ELEMENT %doctype;", 4, 4},
      {"+(fn)", "<!ELEMENT %doctype;", 4, 10},
      {"p*", "<!ELEMENT %doctype;", 5, 5},
      {"list", "<!ELEMENT %doctype;", 6, 5},
      {"to", "<!ELEMENT ", 3, 3},          // the declaration of "to" itself
      {"type", "<!ATTLIST p", 10, 3},
      {"(a|b)", "<!ATTLIST p", 10, 8},
      {"\"the", "<!ENTITY co", 12, 6},
      {"gif SYSTEM", "<!NOTATION ", 15, 12},
  };
  source_map map;
  const std::string dtd = write_mapped_dtd(description, map);
  for (const mapped_piece& each : pieces) {
    const std::size_t after = dtd.find(each.after);
    ASSERT_NE(after, std::string::npos) << each.after << "\n" << dtd;
    const std::size_t at = dtd.find(each.piece, after + std::string(each.after).size());
    ASSERT_NE(at, std::string::npos) << each.piece;
    const text_position place = position_in_description(source_of(map, at, std::string::npos));
    EXPECT_EQ(place.line, each.line) << each.piece << " after " << each.after;
    EXPECT_EQ(place.column, each.column) << each.piece << " after " << each.after;
  }
  reset_skelmar();
}

}  // namespace
