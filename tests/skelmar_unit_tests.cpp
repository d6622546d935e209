// Tables of inputs and results for the pure helpers of skelmar's input side.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dtd/line_writer.h"
#include "functions.h"
#include "skelmar.h"

namespace {

// The expected parts of one path. In each row drive, directory, name and extension, joined in that
// order, give the path back, so a new row must keep every character, separators and dots included.
struct split_row {
  const char* path;
  const char* drive;
  const char* directory;
  const char* name;
  const char* extension;
};

// The rows fix the edges of the split. The drive runs through the last colon ("a:b:c.d" gives
// "a:b:"), and a closing bracket ends a directory as a slash does. Only a dot after the directory
// starts an extension, and the last one wins: "a.b.c" gives "a.b" and ".c". A lone leading dot
// depends on what precedes it: ".abc" is all name, while "work\.abc" has an empty name.
constexpr split_row split_rows[] = {
    {"c:\\work\\book.skm", "c:", "\\work\\", "book", ".skm"},
    {"book.skm", "", "", "book", ".skm"},
    {"book", "", "", "book", ""},
    {"work\\book", "", "work\\", "book", ""},
    {"c:book.x", "c:", "", "book", ".x"},
    {"c:", "c:", "", "", ""},
    {"a.b.c", "", "", "a.b", ".c"},
    {".abc", "", "", ".abc", ""},
    {"work\\.abc", "", "work\\", "", ".abc"},
    {"[dir]file.ext", "", "[dir]", "file", ".ext"},
    {"x.d\\book", "", "x.d\\", "book", ""},
    {"work\\", "", "work\\", "", ""},
    {"book.", "", "", "book", "."},
    {"..", "", "", ".", "."},
    {"x.d/book", "", "x.d/", "book", ""},
    {"work/", "", "work/", "", ""},
    {"/usr/share/dtd/memo.skm", "", "/usr/share/dtd/", "memo", ".skm"},
    {"a:b:c.d", "a:b:", "", "c", ".d"},
    {"d:x.y\\z.w", "d:", "x.y\\", "z", ".w"},
};

TEST(fnsplit, splits_the_example_paths) {
  for (const split_row& row : split_rows) {
    // Declared inside the loop so that each row starts from empty strings; a part that fnsplit
    // failed to set could otherwise pass with the value of the row before.
    std::string drive, directory, name, extension;
    fnsplit(row.path, drive, directory, name, extension);
    EXPECT_EQ(drive, row.drive) << row.path;
    EXPECT_EQ(directory, row.directory) << row.path;
    EXPECT_EQ(name, row.name) << row.path;
    EXPECT_EQ(extension, row.extension) << row.path;
  }
}

// Every path over a small alphabet of the characters that matter, up to five characters long:
// the four parts always rejoin to the path.
TEST(fnsplit, parts_rejoin_to_the_path) {
  // Seven characters give 7 + 49 + 343 + 2401 + 16807 = 19607 paths, so another character or a
  // longer limit multiplies the run time quickly.
  const std::string alphabet = "a./\\:[]";
  std::string path;
  // A std::function, because the lambda has to call itself by name. The calls share one path: each
  // visits the current prefix first, then its extensions.
  std::function<void(std::size_t)> grow = [&](std::size_t length) {
    if (!path.empty()) {
      std::string drive, directory, name, extension;
      fnsplit(path, drive, directory, name, extension);
      // A failed ASSERT_EQ returns only from this call of grow, which skips the longer paths under
      // that prefix. The caller still does its pop_back, so path stays right for the remaining
      // characters.
      ASSERT_EQ(drive + directory + name + extension, path);
      // Rejoining alone would accept a wrong cut such as "x" and ".d/a" for "x.d/a"; this check
      // rules it out.
      EXPECT_EQ(extension.find_first_of("/\\[]:"), std::string::npos) << path;
    }
    if (length == 5) return;
    for (char c : alphabet) {
      path.push_back(c);
      grow(length + 1);
      path.pop_back();
    }
  };
  grow(0);
}

struct element_row {
  const char* line;
  int level;
  const char* name;
  const char* cm;
  const char* inclusion;
};

// Two blanks make a level and an odd one is dropped: three blanks give 1, a single one gives 0.
// Connectors, parentheses and occurrence signs are collected in order into cm wherever they touch
// the name, so " a(b," yields "ab" and "(,". A signed group after a blank is the inclusion, which
// runs to the end of the line, tail and all.
constexpr element_row element_rows[] = {
    {"book", 0, "book", "", ""},
    {"  (front,", 1, "front", "(,", ""},
    {"    title", 2, "title", "", ""},
    {"  body)", 1, "body", ")", ""},
    {"   chapter+ +(fn)", 1, "chapter", "+", "+(fn)"},
    {"    sec*-(x)", 2, "sec", "*", "(x)"},
    {"    #PCDATA", 2, "#PCDATA", "", ""},
    {" a(b,", 0, "ab", "(,", ""},
    {"  ((item|", 1, "item", "((|", ""},
    {"  p+", 1, "p", "+", ""},
    {"  list -(a|b)  tail", 1, "list", "", "-(a|b)  tail"},
    {"  x,*", 1, "x", ",*", ""},
};

TEST(element_lines, split_into_level_name_marks_and_inclusion) {
  for (const element_row& row : element_rows) {
    in_buff = row.line;
    // No row expects -1, so a calc_level that left level unset would fail.
    std::int16_t level = -1;
    // calc_level takes no line: it reads in_buff, which must be set first, and returns the offset
    // where the text starts. The text is a view into in_buff, so that must stay unchanged while
    // the view is in use.
    const std::string_view text = std::string_view(in_buff).substr(calc_level(level));
    std::string cm, spare;
    std::string_view inclusion;
    // Console messages are caught and thrown away, not checked. Google Test allows one capture of
    // stdout at a time, so each must be ended before the next row begins.
    testing::internal::CaptureStdout();
    const std::string_view name = parse_ename(text, cm, spare, inclusion);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(level, row.level) << row.line;
    EXPECT_EQ(name, row.name) << row.line;
    EXPECT_EQ(cm, row.cm) << row.line;
    EXPECT_EQ(inclusion, row.inclusion) << row.line;
  }
}

TEST(element_lines, occurrence_right_after_a_connector_is_refused) {
  struct row {
    const char* cm;
    int accepted;
  };
  // Only direct adjacency in this order is refused: ",*" fails, but "*," passes, and so do ",)*"
  // and ",(*", where a parenthesis stands between. Two occurrence signs in a row, "**", pass as
  // well.
  constexpr row rows[] = {{",*", 0}, {"|?", 0}, {"&+", 0}, {"*,", 1}, {",)*", 1},
                          {"**", 1}, {"", 1},   {"(,", 1}, {",(*", 1}};
  for (const row& r : rows) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(validate_cm(r.cm), r.accepted) << r.cm;
    testing::internal::GetCapturedStdout();
  }
}

TEST(keyword_tables, accept_their_own_words_and_those_of_the_later_tables) {
  struct row {
    const char* word;
    int val;
    int dflt;
    int content;
  };
  // The three results narrow from left to right: "ID" is accepted by the value table alone,
  // "#IMPLIED" also by the default table, "EMPTY" by all three. The empty word passes everywhere.
  // Case counts ("Cdata" fails), and the whole word must match, so a #FIXED followed by its value
  // is refused.
  constexpr row rows[] = {
      {"CDATA", 1, 1, 1},   {"nutokens", 1, 0, 0},  {"#IMPLIED", 1, 1, 0}, {"#fixed", 1, 1, 0},
      {"EMPTY", 1, 1, 1},   {"#PCDATA", 1, 1, 1},   {"", 1, 1, 1},         {"empty", 0, 0, 0},
      {"Cdata", 0, 0, 0},   {"#FIXED \"x\"", 0, 0, 0}, {"ID", 1, 0, 0},    {"RCDATA", 1, 1, 1},
  };
  for (const row& r : rows) {
    EXPECT_EQ(validate_lookup_table(attr_val_table, r.word), r.val) << r.word;
    EXPECT_EQ(validate_lookup_table(attr_default_table, r.word), r.dflt) << r.word;
    EXPECT_EQ(validate_lookup_table(content_model_table, r.word), r.content) << r.word;
  }
}

struct attribute_row {
  const char* note;
  // Slots a row does not fill are null pointers, which is how the test's loop knows where the
  // lines end.
  const char* lines[3];
  const char* records;  // element/attribute/value/default, one per record, separated by "; "
};

// An unindented line names the element, and indented lines after it add to that element. A missing
// value becomes CDATA and a missing default #IMPLIED, except that an attribute named id or idref,
// in either case, standing alone in a block takes ID or IDREF as its value.
const attribute_row attribute_rows[] = {
    {"simple line", {"para id class"}, "para/id/CDATA/#IMPLIED; para/class/CDATA/#IMPLIED"},
    {"two blanks end a simple list", {"para id  class"}, "para/id/CDATA/#IMPLIED"},
    {"block with group value", {"list", "  type (ordered|bulleted) bulleted"},
     "list/type/(ordered|bulleted)/bulleted"},
    {"block with value and default", {"list", "  id ID #REQUIRED"}, "list/id/ID/#REQUIRED"},
    {"block attribute id alone", {"list", "  id"}, "list/id/ID/#IMPLIED"},
    {"block attribute idref alone", {"list", "  IDREF"}, "list/IDREF/IDREF/#IMPLIED"},
    {"second blank leaves the value empty", {"list", "  n  #REQUIRED"}, "list/n/CDATA/#REQUIRED"},
    {"indented after a simple line", {"para id", "    status"},
     "para/id/CDATA/#IMPLIED; para/status/CDATA/#IMPLIED"},
    {"indented in a block", {"list", "    status"}, "list/status/CDATA/#IMPLIED"},
    {"group with blanks, default right after it", {"list", "  t (a | b)#FIXED \"a\""},
     "list/t/(a | b)/#FIXED \"a\""},
    {"unclosed group takes the rest", {"list", "  t (a|b"}, "list/t/(a|b/#IMPLIED"},
    {"blank-only line in a block", {"list", "   "}, ""},
};

// Flattens the global list that starts at attribute0, in list order, into one string to compare.
// An empty list gives "", which the blank-only row expects.
std::string collect_attributes() {
  std::string text;
  for (const attribute_node* a = attribute0; a; a = a->next) {
    if (!text.empty()) text += "; ";
    text += a->elem_name + "/" + a->attr_name + "/" + a->decl_value + "/" + a->default_value;
  }
  return text;
}

TEST(attribute_lines, make_the_records_of_their_shape) {
  for (const attribute_row& row : attribute_rows) {
    // The reset comes once per row, not per line: the lines of a row build on the element named
    // before them, while records left from another row would show up in collect_attributes.
    reset_skelmar();
    testing::internal::CaptureStdout();
    for (const char* line : row.lines) {
      if (!line) break;
      in_buff = line;
      load_attribute();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(collect_attributes(), row.records) << row.note;
  }
  reset_skelmar();
}

TEST(tag_width, reads_blanks_sign_and_digits_and_keeps_the_low_16_bits) {
  struct row {
    const char* value;
    int width;
  };
  // 65544 is 65536 + 8, hence 8, and 32768 wraps to -32768 as a signed 16-bit value. The long run
  // of nines is one less than a multiple of 65536, so its low 16 bits are all set, giving -1. In "
  // - 4" the blank after the sign ends the number.
  constexpr row rows[] = {
      {"12", 12},       {"x", 0},          {"", 0},         {"  20", 20},
      {"+7", 7},        {"-3", -3},        {"12ab", 12},    {"65544", 8},
      {"32768", -32768}, {"99999999999999999999999999999", -1}, {" - 4", 0},
  };
  for (const row& r : rows) EXPECT_EQ(read_tag_width(r.value), r.width) << r.value;
}

// The two wrap rules of the skeleton DTD: a model breaks after a connector beyond position 60
// and goes on after 30 blanks; an entity declaration breaks after a blank, comma or bar in
// column 70 (counted from 0) or later and goes on after 24 blanks.
constexpr wrap_rule model_rule{61, 30, ",&|"};
// In both rules the first number is the first column, counted from 0, where a break character ends
// the line; the second is the indent of the next line.
constexpr wrap_rule entity_rule{70, 24, " ,|"};

std::string wrapped(const wrap_rule& rule, const std::string& text) {
  line_writer writer;
  start_declaration(writer);
  start_wrap(writer, rule);
  put_piece(writer, text);
  return writer.text;
}

TEST(line_writer, ends_lines_after_break_characters_from_the_break_column_on) {
  const std::string a60(60, 'a');
  const std::string a70(70, 'a');
  struct row {
    const char* note;
    const wrap_rule& rule;
    std::string text;
    std::string expected;
  };
  // In the continuation row the first "&" lands in column 30 + 30 = 60 and stays, while the
  // second, in column 92, breaks. In the ",|x" row the comma breaks in column 70, which puts the
  // bar in column 24, too early to break again.
  const row rows[] = {
      {"model: connector at position 60 stays", model_rule, a60 + ",b", a60 + ",b"},
      {"model: connector at position 61 ends the line", model_rule, a60 + "a,b",
       a60 + "a,\n" + std::string(30, ' ') + "b"},
      {"model: a blank is no break", model_rule, a60 + "a b", a60 + "a b"},
      {"model: continuation lines count from their indent", model_rule,
       a60 + "a|" + std::string(30, 'c') + "&" + std::string(31, 'c') + "&d",
       a60 + "a|\n" + std::string(30, ' ') + std::string(30, 'c') + "&" + std::string(31, 'c') +
           "&\n" + std::string(30, ' ') + "d"},
      {"entity: blank in column 69 stays", entity_rule, a70.substr(1) + " b", a70.substr(1) + " b"},
      {"entity: blank in column 70 ends the line", entity_rule, a70 + " b",
       a70 + " \n" + std::string(24, ' ') + "b"},
      {"entity: every break character after the column ends a line", entity_rule, a70 + ",|x",
       a70 + ",\n" + std::string(24, ' ') + "|x"},
      {"entity: a line end starts the columns again", entity_rule, "x\n" + a70.substr(1) + " b",
       "x\n" + a70.substr(1) + " b"},
      {"a break character at the end still ends the line", model_rule, a60 + "a,",
       a60 + "a,\n" + std::string(30, ' ')},
  };
  for (const row& r : rows) EXPECT_EQ(wrapped(r.rule, r.text), r.expected) << r.note;
}

TEST(line_writer, pads_fields_to_their_width_with_a_least_gap) {
  struct row {
    const char* field;
    long width;
    std::size_t least;
    const char* expected;
  };
  // The padding is the larger of width minus length and least; a field is never cut. With a
  // negative width only the least gap remains. The bar put afterwards makes trailing blanks
  // visible.
  constexpr row rows[] = {
      {"abc", 8, 0, "abc     |"},  {"abcdefgh", 8, 0, "abcdefgh|"}, {"abcdefghij", 8, 0, "abcdefghij|"},
      {"abcdefgh", 8, 1, "abcdefgh |"}, {"abc", -4, 1, "abc |"},      {"", 3, 1, "   |"},
  };
  for (const row& r : rows) {
    line_writer writer;
    start_declaration(writer);
    put_field(writer, r.field, r.width, r.least);
    put_piece(writer, "|");
    EXPECT_EQ(writer.text, r.expected) << r.field << " " << r.width;
  }
}

// A model's columns count from its own start, whatever stands before it on the line; a mark
// keeps pointing at its piece however the text before it was wrapped.
TEST(line_writer, counts_columns_from_a_restart_and_keeps_marks_on_their_pieces) {
  source_map map;  // marks are made only while a source map is kept
  map.stream = stdout;
  keep_source_map(&map);
  line_writer writer;
  // A reference, so the checks below see the writer's list as it changes, including when it is
  // emptied.
  const std::vector<source_mark>& marks = writer.marks;
  start_declaration(writer);
  put_piece(writer, "<!ELEMENT name     - - ");
  start_wrap(writer, model_rule);
  // The text before the model is 23 characters long. Counted from the line start, the comma after
  // the 60 letters would be in column 83 and break; after the restart it is in column 60 and
  // stays. The "b" of the next piece takes column 61, and its comma breaks in column 62.
  restart_columns(writer);
  mark_source(writer, 4);
  put_piece(writer, std::string(60, 'a') + ",");
  mark_source(writer, 5);
  put_piece(writer, "b,c");
  end_wrap(writer);
  EXPECT_EQ(writer.text, "<!ELEMENT name     - - " + std::string(60, 'a') + ",b,\n" +
                             std::string(30, ' ') + "c");
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].source, 4u);
  EXPECT_EQ(writer.text.substr(marks[0].offset, 2), "aa");
  EXPECT_EQ(marks[1].source, 5u);
  EXPECT_EQ(writer.text.substr(marks[1].offset, 3), "b,\n");
  // Starting a declaration drops the old marks, so the last check, made with no map kept, can find
  // the list empty only if mark_source added nothing.
  start_declaration(writer);
  EXPECT_TRUE(marks.empty());
  drop_source_maps();
  mark_source(writer, 6);
  EXPECT_TRUE(marks.empty());
}

}  // namespace
