// Tables for the pure helpers of dtdmerge: escapes, leading arguments, the choice of FS and RS,
// and the field splitter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dtdmerge.h"

namespace {

// Each row is a text as it would be typed and the bytes that decode_escapes must make of it. The
// backslashes are doubled only for C++: "\\101\\60" is the seven characters \101\60, where octal
// 101 is 65, the letter A, and octal 60 is 48, the digit 0.
TEST(decode_escapes, table) {
  struct row {
    std::string text;
    std::string expected;
  };
  // An octal escape ends at the third digit or at the first character that is not an octal digit.
  // So \1011 is A followed by a plain 1, and \08 is a NUL byte followed by 8. That NUL is built
  // with std::string(1, '\0') because a string made from a literal would end at it.
  const row rows[] = {
      {"plain", "plain"},
      {"", ""},
      {"a\\tb", "a\tb"},
      {"\\r\\n", "\r\n"},
      {"\\\"\\/\\\\", "\"/\\"},
      {"\\a\\b\\f\\v", "\a\b\f\v"},
      {"\\101\\60", "A0"},      // one to three octal digits
      {"\\1011", "A1"},         // at most three digits
      {"\\08", std::string(1, '\0') + "8"},
      {"\\.", "\\."},           // no escape: the backslash stays for a regular expression
      {"\\q\\|", "\\q\\|"},
      {"end\\", "end\\"},       // a backslash at the end stays
  };
  for (const row& r : rows) EXPECT_EQ(decode_escapes(r.text), r.expected) << r.text;
}

TEST(scan_leading_arguments, table) {
  struct row {
    std::vector<const char*> args;  // after argv[0]
    // Both numbers are indexes into argv, where 0 is the program name. An option of -1 means that
    // no leading argument is an option.
    int first_operand;
    int option;
  };
  const row rows[] = {
      {{}, 1, -1},
      {{"a.dtd"}, 1, -1},
      {{"-"}, 1, -1},                // a lone dash is an operand
      {{"--"}, 2, -1},               // consumed
      {{"--", "-x"}, 2, -1},         // after "--" a dash argument is an operand
      {{"--", "--"}, 2, -1},
      {{"-x"}, 1, 1},
      {{"--x"}, 1, 1},
      {{"-x", "--"}, 1, 1},
      {{"a.dtd", "-x"}, 1, -1},      // nothing after the first operand is an option
      {{"", "-x"}, 1, -1},           // an empty argument is an operand too
      {{"FS=,", "-x"}, 1, -1},
  };
  for (const row& r : rows) {
    // The program name goes first so that the indexes in the rows match those of a real command
    // line. For "--" and "-x" the operands begin at index 2, just after the consumed "--".
    std::vector<char*> argv{const_cast<char*>("dtdmerge")};
    for (const char* a : r.args) argv.push_back(const_cast<char*>(a));
    leading_arguments result = scan_leading_arguments(static_cast<int>(argv.size()), argv.data());
    // The brackets keep an empty argument visible in a failure message: an empty text before -x
    // shows as [][-x].
    std::string shown;
    for (const char* a : r.args) shown += std::string("[") + a + "]";
    EXPECT_EQ(result.first_operand, r.first_operand) << shown;
    EXPECT_EQ(result.option, r.option) << shown;
  }
}

TEST(choose_field_separator, table) {
  struct row {
    std::string value;
    split_mode mode;
  };
  // The length of the value decides first: empty gives every_char, one character gives single_char
  // except for the lone blank, and anything longer is a regular expression. The dot and the bar
  // are here because they have a meaning in expressions but must stay literal alone. Two blanks
  // are an expression, not the blank mode.
  const row rows[] = {
      {" ", split_mode::blanks},      {",", split_mode::single_char}, {"\t", split_mode::single_char},
      {".", split_mode::single_char}, {"|", split_mode::single_char}, {"", split_mode::every_char},
      {",+", split_mode::regex},      {"  ", split_mode::regex},
  };
  for (const row& r : rows) {
    field_separator chosen;
    std::string problem;
    EXPECT_TRUE(choose_field_separator(r.value, chosen, problem)) << "[" << r.value << "]";
    EXPECT_EQ(chosen.mode, r.mode) << "[" << r.value << "]";
  }
  // The separator is first set to a comma, so that a failed call that changed it would show in its
  // mode. "a(" has two characters and is therefore compiled as an expression, which fails on the
  // open group and must leave a message in problem.
  field_separator kept;
  std::string problem;
  ASSERT_TRUE(choose_field_separator(",", kept, problem));
  EXPECT_FALSE(choose_field_separator("a(", kept, problem));
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(kept.mode, split_mode::single_char) << "a bad expression leaves the separator as it was";
}

// An empty RS selects paragraph mode. Of a longer value only the first character counts, so ";:"
// ends records at ";".
TEST(choose_record_separator, table) {
  EXPECT_TRUE(choose_record_separator("").paragraph);
  EXPECT_FALSE(choose_record_separator("\n").paragraph);
  EXPECT_EQ(choose_record_separator("\n").terminator, '\n');
  EXPECT_EQ(choose_record_separator(";").terminator, ';');
  EXPECT_EQ(choose_record_separator(";:").terminator, ';');
}

// Collects all fields of a record by calling next_field until it returns false. The fields arrive
// as views, so each is copied into a string of its own before the next call.
std::vector<std::string> list_fields(const std::string& record, const std::string& fs, bool paragraph) {
  field_separator separator;
  std::string problem;
  // ADD_FAILURE marks the test as failed but does not leave the function, so the splitting still
  // runs after a bad expression.
  if (!choose_field_separator(fs, separator, problem)) ADD_FAILURE() << problem;
  field_cursor cursor = start_fields(record, separator, paragraph);
  std::vector<std::string> fields;
  std::string_view field;
  while (next_field(cursor, field)) fields.emplace_back(field);
  return fields;
}

TEST(next_field, table) {
  struct row {
    std::string fs;
    bool paragraph;
    std::string record;
    std::vector<std::string> fields;
  };
  // An empty record has no fields under each of the four modes, while a lone comma has two empty
  // ones. The record " a ,b,," has three commas and so four fields, and its blanks stay because
  // only the comma separates there.
  const std::vector<row> rows = {
      // the single blank: runs of blanks, TABs and line breaks; nothing at either end
      {" ", false, "", {}},
      {" ", false, " \t ", {}},
      {" ", false, "a", {"a"}},
      {" ", false, "  <!ENTITY % doctype \"m\"\t-- GI -->  ", {"<!ENTITY", "%", "doctype", "\"m\"", "--", "GI", "-->"}},
      {" ", false, "a\nb\t\tc", {"a", "b", "c"}},
      {" ", false, "a\rb \"x y\"", {"a\rb", "\"x", "y\""}},  // quotes do not group
      // one character, taken literally: empty fields between and at the ends
      {",", false, "", {}},
      {",", false, "a", {"a"}},
      {",", false, ",", {"", ""}},
      {",", false, " a ,b,,", {" a ", "b", "", ""}},
      {".", false, "a.b", {"a", "b"}},
      {"\t", false, "a b\tc", {"a b", "c"}},
      {",", true, "a,\nb", {"a", "", "b"}},   // in paragraph mode a line break also separates
      {",", false, "a,\nb", {"a", "\nb"}},
      // the empty text: each character
      {"", false, "", {}},
      {"", false, "i d", {"i", " ", "d"}},
      {"", true, "ab\nc", {"a", "b", "c"}},
      // a regular expression
      {",+", false, "", {}},
      {",+", false, "a,,b,", {"a", "b", ""}},
      {"[,;] *", false, ", x;  y", {"", "x", "y"}},
      {" +", false, "  a b  ", {"", "a", "b", ""}},
      {"x*", false, "axxb", {"a", "b"}},        // an empty match separates nothing
      {",+", true, "a,b\nc", {"a", "b", "c"}},
      {"^a", false, "aba", {"", "ba"}},         // ^ matches at the start of the record only
  };
  for (const row& r : rows)
    EXPECT_EQ(list_fields(r.record, r.fs, r.paragraph), r.fields)
        << "FS [" << r.fs << "] paragraph " << r.paragraph << " record [" << r.record << "]";
}

// Puts the separator before each field except the first, so count fields get count - 1 separators.
// With empty fields only the separators remain, and a count of 0 gives an empty text.
std::string repeat_joined(std::size_t count, const std::string& field, const std::string& separator) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += (i == 0 ? "" : separator) + field;
  return text;
}

TEST(split_record, fields_one_and_three_table) {
  struct row {
    std::string fs;
    std::string record;
    // The highest field number the caller wants. With 1, the record "a b c" leaves field3 empty
    // although it has a third field.
    std::size_t last_needed;
    std::string field1;
    std::string field3;
  };
  const std::vector<row> rows = {
      {" ", "  id\tCDATA doctype x", 3, "id", "doctype"},
      {" ", "<!ENTITY % doctype \"memo\"\t-- Document type GI -->", 3, "<!ENTITY", "doctype"},
      {" ", "                         id           ID             #IMPLIED", 3, "id", "#IMPLIED"},
      {" ", "a b", 3, "a", ""},
      {" ", "", 3, "", ""},
      {" ", " \t ", 3, "", ""},
      {" ", "a b c", 1, "a", ""},  // field 3 not asked for
      {" ", std::string(9000, ' ') + "id b doctype", 3, "id", "doctype"},
      {",", " id,,doctype", 3, " id", "doctype"},
      {",", "", 3, "", ""},
      {"", "abc", 3, "a", "c"},
      {",+", "x,,y,,z", 3, "x", "z"},
  };
  for (const row& r : rows) {
    field_separator separator;
    std::string problem;
    ASSERT_TRUE(choose_field_separator(r.fs, separator, problem));
    record_fields f = split_record(r.record, separator, false, r.last_needed);
    EXPECT_EQ(f.field1, r.field1) << "FS [" << r.fs << "] record [" << r.record << "]";
    EXPECT_EQ(f.field3, r.field3) << "FS [" << r.fs << "] record [" << r.record << "]";
    // Blanks between fields do not count towards the limit: the record that starts with 9000 of
    // them has just three fields.
    EXPECT_FALSE(f.too_many);
  }
}

// The limit is 4000 fields: exactly 4000 pass and the 4001st sets too_many. It counts fields, not
// characters, as 2001 times "xy" shows with 6002 characters. Blanks at either end add no field
// under the blank mode, but with the empty FS each character is a field.
TEST(split_record, field_limit_table) {
  struct row {
    std::string fs;
    std::string record;
    bool too_many;
  };
  const std::vector<row> rows = {
      {" ", repeat_joined(4000, "x", " "), false},
      {" ", repeat_joined(4001, "x", " "), true},
      {" ", "   " + repeat_joined(4000, "x", "\t") + "   ", false},
      {" ", repeat_joined(4000, "x", " ") + " doctype", true},
      {" ", repeat_joined(2001, "xy", " "), false},
      {",", repeat_joined(4000, "", ","), false},   // 3999 commas
      {",", repeat_joined(4001, "", ","), true},
      {"", std::string(4000, 'x'), false},
      {"", std::string(4001, 'x'), true},
      {",+", repeat_joined(4000, "ab", ",,"), false},
      {",+", repeat_joined(4001, "a", ","), true},
  };
  for (const row& r : rows) {
    field_separator separator;
    std::string problem;
    ASSERT_TRUE(choose_field_separator(r.fs, separator, problem));
    // The last argument is left at its default here, and with it the fields after the third must
    // still be counted, or a record of 4001 fields would pass.
    EXPECT_EQ(split_record(r.record, separator, false).too_many, r.too_many)
        << "FS [" << r.fs << "] record of " << r.record.size() << " characters";
  }
}

}  // namespace
