// Tables of inputs and results for the pure helpers of skelmar's input side.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "skelmar.h"

namespace {

struct split_row {
  const char* path;
  const char* drive;
  const char* directory;
  const char* name;
  const char* extension;
};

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
  const std::string alphabet = "a./\\:[]";
  std::string path;
  std::function<void(std::size_t)> grow = [&](std::size_t length) {
    if (!path.empty()) {
      std::string drive, directory, name, extension;
      fnsplit(path, drive, directory, name, extension);
      ASSERT_EQ(drive + directory + name + extension, path);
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
    std::int16_t level = -1;
    const std::string_view text = std::string_view(in_buff).substr(calc_level(level));
    std::string cm, spare;
    std::string_view inclusion;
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
  const char* lines[3];
  const char* records;  // element/attribute/value/default, one per record, separated by "; "
};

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
  constexpr row rows[] = {
      {"12", 12},       {"x", 0},          {"", 0},         {"  20", 20},
      {"+7", 7},        {"-3", -3},        {"12ab", 12},    {"65544", 8},
      {"32768", -32768}, {"99999999999999999999999999999", -1}, {" - 4", 0},
  };
  for (const row& r : rows) EXPECT_EQ(read_tag_width(r.value), r.width) << r.value;
}

}  // namespace
