// The mistakes that a new user makes, one small description each, with the findings that
// --check must print for it: the line and column, error or warning, and the words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../run_program.h"

namespace {

using namespace run_program_test;

// Runs the skelmar program with --check once for each row of a table and compares its standard
// error, standard output and exit status with what the row expects. A row goes from the table
// through ValuesIn into one parameterized test, which row_name names after the row's own text. The
// test writes the description to m.skm in a scratch folder, runs the program there and lets
// with_file_names rebuild the full text of the expected findings. The comparison is exact, so a
// finding too many, a changed word or another order fails the row. Rows share nothing that a test
// changes, so each can run alone or in any order.
struct mistake {
  // Serves both as the message of a failed check and, through row_name, as the name of the test.
  // It must not be empty, and must still differ from the other rows once its punctuation has
  // become underscores.
  const char* what;
  // Passed ahead of --check and the file name; an empty list runs the plain check.
  std::vector<std::string> options;
  const char* description;
  // Each finding ends in its own line end, the last one too, because with_file_names cuts the text
  // there. An empty text means that the program must print nothing at all.
  const char* findings;  // standard error, "m.skm:" before each line left out
  // In the table this is 1 as soon as one finding is an error, and 0 where there are only warnings
  // or no findings.
  int status;
};

// Lines and columns count from 1, and blanks count as columns. In "book\n  a)\n  b\n" the stray
// ')' follows two blanks and the 'a' on the second line, hence 2:4. Findings stand in the order of
// their positions, and where a warning and an error share one position the warning comes first.
// One mistake may give several findings, as the indented comment does with three at 3:3; all of
// them belong in the row. The first and last rows expect silence, and so guard against findings on
// good input.
const mistake mistakes[] = {
    {"clean description", {}, "memo\n  to\n  body\n    p+\n", "", 0},
    {"one blank of indentation", {}, "memo\n to\n",
     "2:2: warning: indented by 1 blank, an odd number: the line counts as level 0 (two blanks make one level)\n", 0},
    {"a skipped level written as minimization", {}, "book\n  chapter - - ()\n",
     "2:11: error: the text '- - ()' after the content model of 'chapter' is no exception group; write "
     "+(name|...) or -(name|...)\n", 1},
    {"extra closing parenthesis", {}, "book\n  a)\n  b\n",
     "2:4: error: the content model of 'book' is closed before its last child: a ')' with no matching '(' "
     "comes earlier\n", 1},
    {"a group left open", {}, "doc\n  (a|\n  b\n",
     "2:3: error: the group opened here is never closed: the content model of 'doc' has no ')' for this '('\n", 1},
    {"two groups left open: the inner one is told", {}, "doc\n  (a|\n  (b,\n  c\n",
     "3:3: error: the group opened here is never closed: the content model of 'doc' has no ')' for this '('\n", 1},
    {"a group left open around a closed one", {}, "doc\n  (a|\n  (b,\n  c)|\n  d\n",
     "2:3: error: the group opened here is never closed: the content model of 'doc' has no ')' for this '('\n", 1},
    {"a '%' element whose text leaves a group open", {"-G"}, "doc\n  a\n  %blk\n    (x|\n    y\n",
     "3:3: error: the text of a parameter entity used in the content model of 'doc' does not close the group it "
     "opens\n", 1},
    {"mixed connectors in one group", {}, "book\n  (a,\n  b|\n  c)\n",
     "3:4: error: the content model of 'book' mixes the connectors ',' and '|' in one group; give each kind "
     "of connector a group of its own\n", 1},
    {"an occurrence indicator after a parameter entity", {}, "book\n  %blocks+\n  p\n<ENTITIES>\n%blocks \"(p)*\"\n",
     "2:10: error: the content model of 'book' puts '+' after a parameter entity reference; put the reference "
     "in a group of its own, as in (%name;)+\n", 1},
    {"a parameter entity never declared, before a ')'", {}, "doc\n  a\n  %blk\n    x|\n    y\n",
     "3:4: error: parameter entity '%blk;' is used but never declared: declare it under <ENTITIES>, or as a '%' "
     "element with -G\n", 1},
    {"a parameter entity never declared, before a connector", {}, "doc\n  %blk|\n  b\n",
     "2:4: error: parameter entity '%blk;' is used but never declared: declare it under <ENTITIES>, or as a '%' "
     "element with -G\n", 1},
    {"a parameter entity never declared, with an occurrence indicator after it", {}, "book\n  %blocks+\n  p\n",
     "2:4: error: parameter entity '%blocks;' is used but never declared: declare it under <ENTITIES>, or as a '%' "
     "element with -G\n"
     "2:10: error: the content model of 'book' puts '+' after a parameter entity reference; put the reference "
     "in a group of its own, as in (%name;)+\n", 1},
    {"an underscore in a name", {}, "book\n  a_b\n",
     "2:4: error: the name 'a_b' in the content model of 'book' holds '_', which is not a name character in SGML "
     "(letters, digits, '.' and '-')\n"
     "2:4: error: the element name 'a_b' holds '_', which is not a name character in SGML (letters, digits, '.' "
     "and '-')\n", 1},
    {"a misspelled marker", {}, "book\n  a\n<ATTRIBUTE>\na id\n",
     "3:1: warning: '<ATTRIBUTE>' is not a section marker: the lines after it go to the entity section\n"
     "4:1: warning: entity 'a' has no quoted text and is dropped\n", 0},
    {"an indented comment", {}, "book\n  a\n  ; note\n",
     "3:3: warning: a comment must start in the first column; indented, this line is an element named ';'\n"
     "3:3: error: the content model of 'book' is not valid SGML at ';'\n"
     "3:3: error: the element name ';' holds ';', which is not a name character in SGML (letters, digits, '.' "
     "and '-')\n", 1},
    {"attributes of one element in two runs", {}, "book\n  a\n  b\n<ATTRIBUTES>\na id\nb id\na class\n",
     "7:1: error: the attributes of 'a' are given in two runs, which makes two attribute lists for one element; "
     "give them together\n", 1},
    {"two names that differ in letter case", {}, "book\n  Para\n  para\n",
     "3:3: error: element 'para' is declared twice: SGML does not tell upper from lower case in names, so "
     "names that differ only in case are one element\n", 1},
    {"an empty connector", {"-S''"}, "book\n  a\n  b\n",
     "1:1: warning: the connector set with -S is empty: the names of children without marks run together "
     "(the shell took the quotes of -S'|'? write \"-S'|'\")\n", 0},
    {"-P without a p element", {"-P"}, "book\n  a\n",
     "1:1: warning: -P makes a blank line start a 'p' element, but the outline has no element 'p'\n", 0},
    {"a single-quoted text for the AWK program", {"-W"}, "book\n<ENTITIES>\ncopy '(c)'\n",
     "3:6: error: the text of entity 'copy' is in single quotes, which begin no string in AWK: every awk "
     "rejects the program; write it in double quotes\n", 1},
    {"a TAB stops the run", {}, "book\n  a\tb\n",
     "2:4: error: a TAB character: description lines take blanks only, and the run stops at this line\n", 1},
    {"a default outside its group", {}, "book\n  a\n<ATTRIBUTES>\na\n  type (x|y) z\n",
     "5:14: warning: the default 'z' is neither a keyword (#IMPLIED, #REQUIRED, ...) nor a quoted value\n"
     "5:14: error: the default of an attribute of 'a' is not one of the values of its group\n", 1},
    {"defaults that their declared values do not allow", {},
     "book\n<ATTRIBUTES>\nbook\n  n NUMBER \"3x\"\n  k NMTOKEN \"a b\"\n",
     "4:5: warning: the declared value 'NUMBER' is not one of the keywords (CDATA, ID, NAME, ...)\n"
     "4:13: error: the default of an attribute of 'book' does not suit its declared value (NUMBER takes digits, "
     "NAME a name, NMTOKEN one token, a group one of its values)\n"
     "5:14: error: the default of an attribute of 'book' does not suit its declared value (NUMBER takes digits, "
     "NAME a name, NMTOKEN one token, a group one of its values)\n", 1},
    {"an entity text that is never closed", {}, "doc\n  a\n<ENTITIES>\nx \"abc\n<ATTRIBUTES>\ndoc id\n",
     "4:3: error: the quoted text of entity 'x' is never closed: every line after it, to the end of the file, "
     "became its text (the <ATTRIBUTES> marker of line 5 among them); end the text with \"\n", 1},
    {"a child repeated so that the model is ambiguous", {}, "book\n  title?\n  title\n",
     "3:3: warning: element 'title' is given again (first at line 2): this line is a child in its parent's model "
     "but declares nothing\n"
     "3:3: error: the content model of 'book' is ambiguous: 'title' stands in it twice, so that a 'title' in a "
     "document could match either place (SGML wants each element of a document to match one place of the model "
     "without looking ahead); keep one of them, or mark them so that they cannot meet\n", 1},
    {"children run together under an empty connector", {"-S''"}, "book\n  a+\n  b\n",
     "1:1: warning: the connector set with -S is empty: the names of children without marks run together (the "
     "shell took the quotes of -S'|'? write \"-S'|'\")\n"
     "3:3: error: the content model of 'book' has no connector before 'b': children run together as 'a+b' (write "
     "',', '|' or '&' between them; an empty -S or -O value leaves it out)\n", 1},
    {"a misspelled declaration keyword", {}, "book\n<DECLARATIONS>\n<!NOTATON gif SYSTEM \"gif\">\n",
     "3:3: error: 'NOTATON' is no kind of declaration: SGML knows ELEMENT, ATTLIST, ENTITY, NOTATION, SHORTREF and "
     "USEMAP (letter case aside)\n", 1},
    {"an NDATA entity of an undeclared notation", {}, "book\n<DECLARATIONS>\n<!ENTITY pic SYSTEM \"p.png\" NDATA png>\n",
     "3:1: error: entity 'pic' names the notation 'png', which no NOTATION declaration before it declares\n", 1},
    {"a short reference that SGML does not have", {}, "book\n<DECLARATIONS>\n<!ENTITY d SDATA \"[ndash]\">\n"
     "<!SHORTREF map \"&#RS;Q\" d>\n",
     "4:16: error: the SHORTREF map 'map' names a string that is no short reference delimiter of SGML (such as "
     "\"&#RS;B\" or \"&#TAB;\")\n", 1},
    {"a short reference map of an undeclared entity", {}, "book\n<DECLARATIONS>\n<!SHORTREF map \"&#RS;B\" d>\n",
     "3:1: error: the SHORTREF map 'map' maps a delimiter to an entity that is not declared before the map\n", 1},
    {"a map that no SHORTREF declares", {}, "book\n<DECLARATIONS>\n<!USEMAP map book>\n",
     "3:1: error: the USEMAP declaration names the map 'map', which no SHORTREF declaration declares\n", 1},
    {"a declaration without its closing bracket", {}, "book\n<DECLARATIONS>\n<!NOTATION gif SYSTEM \"gif\"\n"
     "<!NOTATION png SYSTEM \"png\">\n",
     "3:27: error: the NOTATION declaration of 'gif' has no closing '>' before the next declaration\n", 1},
    {"a declaration with a quote left open", {}, "book\n<DECLARATIONS>\n<!ENTITY tm CDATA \"(TM)>\n"
     "<!NOTATION gif SYSTEM \"gif\">\n",
     "3:19: error: this quoted text is never closed: the declarations after it became part of it; end it with \"\n", 1},
    {"a comment left open", {}, "book\n<DECLARATIONS>\n<!-- notations\n<!NOTATION gif SYSTEM \"gif\">\n",
     "3:1: error: this comment is never closed: the declarations after it became part of it; end it with '-->'\n", 1},
    {"a notation declared twice", {}, "book\n<DECLARATIONS>\n<!NOTATION gif SYSTEM \"gif\">\n"
     "<!NOTATION gif SYSTEM \"gif\">\n",
     "4:12: error: notation 'gif' is declared twice\n", 1},
    {"declarations that a parser accepts", {"-G"}, "book\n  p\n<DECLARATIONS>\n<!NOTATION gif SYSTEM \"gif\">\n"
     "<!ENTITY logo SYSTEM \"logo.gif\" NDATA gif>\n<!ENTITY ndash SDATA \"[ndash]\">\n"
     "<!SHORTREF map \"&#RS;B\" ndash>\n<!USEMAP map p>\n<MINIMIZATION>\np - O\n", "", 0},
};

// Puts the file name before each line, so that the table need not repeat it. For "3:3: a\n4:4:
// b\n" the first line end is at 6, so 7 characters are copied and the next line starts at 7; its
// line end is at 13, at becomes 14, the size of the text, and the loop stops. The result is
// "m.skm:3:3: a\nm.skm:4:4: b\n".
std::string with_file_names(const std::string& findings) {
  std::string out;
  std::size_t at = 0;
  // An empty text skips the loop and stays empty, so a row without findings expects no stray
  // "m.skm:" either.
  while (at < findings.size()) {
    const std::size_t end = findings.find('\n', at);
    // The + 1 takes the line end along with the line, which keeps the rebuilt text equal to the
    // output byte for byte.
    out += "m.skm:" + findings.substr(at, end - at + 1);
    at = end + 1;
  }
  return out;
}

// Needs no set-up of its own: whatever a row uses is made inside the test body.
class check_mistakes : public ::testing::TestWithParam<mistake> {};

TEST_P(check_mistakes, are_found_at_their_lines) {
  const mistake& row = GetParam();
  // Made anew for each row, so the count of files at the end sees only what this one run left
  // behind.
  scratch_folder folder;
  // The name must stay the same in three places: here, in the last argument of the program and in
  // the prefix that with_file_names adds.
  write_file(folder.work / "m.skm", row.description);
  run_request request;
  request.program = SKELMAR_PATH;
  request.name = "skelmar";
  request.args = row.options;
  // Appended to a copy of the row's options, since the table itself is const.
  request.args.push_back("--check");
  // Given without a folder, because the findings are expected to begin with just "m.skm:" and the
  // path of the scratch folder is not known to the table.
  request.args.push_back("m.skm");
  const run_result result = run_program(folder, request);
  // These checks are EXPECT and not ASSERT, so that one failing row shows its wrong findings,
  // output and status together.
  EXPECT_EQ(result.err, with_file_names(row.findings)) << row.what;
  // Under --check the findings go to standard error alone; anything on standard output fails the
  // row, even when the description has no mistakes.
  EXPECT_EQ(result.out, "") << row.what;
  EXPECT_EQ(result.status, row.status) << row.what;
  // Needed beside the count below: a count of one would also hold if the description had been
  // replaced by a file of another name.
  EXPECT_TRUE(fs::exists(folder.work / "m.skm"));
  // The default-made iterator is the end of the listing, so the distance is the number of entries
  // in the folder. One means that only m.skm is there, so the check wrote no DTD or other result
  // next to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.work), fs::directory_iterator()), 1) << "a file was written";
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterized test and
// wants each name once in a suite. Every other character becomes one underscore, with no runs
// joined: "-P without a p element" gives "_P_without_a_p_element". Two texts that differ only in
// punctuation would therefore collide.
std::string row_name(const ::testing::TestParamInfo<mistake>& info) {
  std::string name;
  // The ranges are spelled out in ASCII, so the names do not depend on the locale or on the sign
  // of char.
  for (const char* c = info.param.what; *c; ++c)
    name += (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ? *c : '_';
  return name;
}

// ValuesIn takes the length from the array, so a new row in the table becomes a test with no
// change here. The full name of a test reads
// table/check_mistakes.are_found_at_their_lines/clean_description, which lets a filter pick out a
// single row.
INSTANTIATE_TEST_SUITE_P(table, check_mistakes, ::testing::ValuesIn(mistakes), row_name);

}  // namespace
