// dtdmerge must print what a small awk program written from the same
// rules (oracle.awk) prints under a POSIX awk, for the same files and operands: at the default
// settings, and with the values of FS, RS and ORS that every POSIX awk treats alike. Each awk
// that is not installed is skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "run_command.h"

namespace {

using namespace dtdmerge_test;

struct awk_interpreter {
  const char* program;  // looked for on PATH
  const char* command;  // how it is started
};

const awk_interpreter interpreters[] = {
    {"gawk", "gawk --posix"},
    {"mawk", "mawk"},
    {"original-awk", "original-awk"},
};

bool is_installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    fs::path candidate = fs::path(folders.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

struct oracle_input {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;
  std::string operands;  // shell words
  std::string standard_input;
  bool through_pipe = false;  // dtdmerge reads the first operand through a pipe
};

const std::string memo_dtd =
    "<!DOCTYPE memo  [ \n"
    "<!-- \n"
    "     Skeleton DTD created by SKELMAR. \n"
    "\n"
    "     CAUTION: This DTD probably needs editing before use!!!\n"
    "-->\n"
    "\n"
    "                <!-- ENTITIES    -->\n"
    "<!ENTITY % doctype \"memo\"\t-- Document type GI -->\n"
    "\n"
    "<!ENTITY co            \"x\" >\n"
    "\n"
    "                <!-- ELEMENTS    -->\n"
    "<!--      ELEMENTS       MIN  CONTENT -->\n"
    "<!ELEMENT %doctype;      - - (to,body)  >\n"
    "<!ELEMENT to             - - (#PCDATA)  >\n"
    "<!ELEMENT body           - - (p+)  >\n"
    "<!ELEMENT p              - - (#PCDATA)  >\n"
    "\n"
    "                <!-- ATTRIBUTES  -->\n"
    "<!--      ELEMENT        NAME         VALUE          DEFAULT -->\n"
    "<!ATTLIST memo\n"
    "                         id           ID             #IMPLIED\n"
    "                         idref        CDATA          #REQUIRED\n"
    ">\n"
    "]>\n";

const std::string entity_ent = "<!ENTITY % m.body \"(p+)\" >\n<!ENTITY % m.to \"(#PCDATA)\" >\n";

const std::string odd_lines =
    "a doctype\n"
    "<!ENTITY %doctype \"x\" -->\n"
    "x y Doctype\n"
    "\tid more\n"
    "   idref\n"
    "ID\nIdref\nidrefs\nid,\nxid\nid\r\nid x\r\n"
    "a b doctype\r\n"
    "id x doctype\n"
    "\n"
    "   \t \n"
    "\xe9t\xe9 id \xff\n"
    "\xe9t\xe9 x doctype\n"
    "last id";

// Several megabytes of lines of many lengths, up to the longest line allowed, with the words the
// filter looks for among them, so that lines straddle the reader's blocks at every offset.
std::string make_big_input() {
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  const char* words[] = {"id", "idref", "doctype", "%", "<!ENTITY", "x", "ID", "CDATA", "#IMPLIED", "--"};
  const char* gaps[] = {" ", "\t", "  ", " \t "};
  std::string text;
  while (text.size() < 6 * 1024 * 1024) {
    std::uint32_t kind = next(100);
    if (kind == 0) {
      text += std::string(17000 + next(1999), 'y') + "\n";
      continue;
    }
    if (kind == 1) {
      text += "\n";
      continue;
    }
    std::uint32_t count = 1 + next(kind < 50 ? 4 : 40);
    std::string line = next(3) == 0 ? gaps[next(4)] : "";
    for (std::uint32_t i = 0; i < count; ++i) line += std::string(i ? gaps[next(4)] : "") + words[next(10)];
    text += line + "\n";
  }
  return text + "no line break at the end";
}

// Lines made to land everywhere in the filter's scan of 64 bytes at a time: leading blanks of
// every length (tabs and line breaks among them when the line end is another character), lines
// that begin with an i but are not id or idref rows, bytes that are not blanks in front of an
// id, and lines around the longest that can be copied without counting fields.
std::string make_window_input(char line_end) {
  std::uint32_t seed = 777;
  auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  const char* firsts[] = {"id", "idref", "in", "i", "idrefs", "id,", "x", "<!ELEMENT", "\x01id", "\xe9id", "iid"};
  const char* rests[] = {"", " ID #IMPLIED", "\tCDATA", " doctype x", " x doctype", " a b c"};
  std::string text;
  while (text.size() < 3 * 1024 * 1024) {
    std::string line;
    if (next(400) == 0) {
      line = std::string(7990 + next(20), 'y');
      line[3] = ' ';  // two fields
    } else {
      std::uint32_t blanks = next(4) == 0 ? next(130) : next(30);
      for (std::uint32_t i = 0; i < blanks; ++i) {
        std::uint32_t kind = next(20);
        line += kind == 0 ? '\t' : kind == 1 && line_end != '\n' ? '\n' : ' ';
      }
      line += firsts[next(11)];
      line += rests[next(6)];
    }
    text += line + line_end;
  }
  return text;
}

const std::string separated_lines =
    "\n\na,b,doctype\nid,x\n\n\n x ,id\n,,\nidref\n\nq;id;r\nid\tz\n"
    "a  b  doctype\na\tb\tdoctype\n, ;doctype;\nid;;\n\n";
const std::string separated_entity = "E1;id\n\nE2;x y doctype\n";

std::vector<oracle_input> oracle_inputs() {
  return {
      {"generated DTD with entity.ent", {{"memo.dtd", memo_dtd}, {"entity.ent", entity_ent}}, "memo.dtd", ""},
      {"generated DTD without entity.ent", {{"memo.dtd", memo_dtd}}, "memo.dtd", ""},
      {"odd lines, entity.ent with odd lines", {{"odd.dtd", odd_lines}, {"entity.ent", odd_lines}}, "odd.dtd", ""},
      {"files, standard input and an assignment in order",
       {{"memo.dtd", memo_dtd}, {"odd.dtd", odd_lines}, {"entity.ent", "E1\nid\nE3"}},
       "odd.dtd x=1 - memo.dtd", "in\nidref x\n% % doctype\n"},
      {"standard input only", {{"entity.ent", entity_ent}}, "", memo_dtd},
      {"empty input", {{"entity.ent", entity_ent}}, "", ""},
      {"empty entity.ent", {{"memo.dtd", memo_dtd}, {"entity.ent", ""}}, "memo.dtd", ""},
      {"FS one character", {{"s.dtd", separated_lines}, {"entity.ent", separated_entity}}, "FS=, s.dtd", ""},
      {"FS a TAB by its escape", {{"s.dtd", separated_lines}, {"entity.ent", separated_entity}}, "'FS=\\t' s.dtd", ""},
      {"FS a regular expression", {{"s.dtd", separated_lines}, {"entity.ent", separated_entity}}, "'FS=[,;] *' s.dtd", ""},
      {"RS one character", {{"s.dtd", separated_lines}, {"entity.ent", separated_entity}}, "'RS=;' s.dtd", ""},
      {"RS one character, FS one character", {{"s.dtd", separated_lines}, {"entity.ent", separated_entity}},
       "'RS=;' FS=, s.dtd", ""},
      {"RS empty: paragraphs", {{"s.dtd", separated_lines}, {"entity.ent", separated_entity}}, "RS= s.dtd", ""},
      {"ORS set between files", {{"s.dtd", separated_lines}, {"memo.dtd", memo_dtd}, {"entity.ent", entity_ent}},
       "s.dtd 'ORS=<>\\n' memo.dtd", ""},
      {"RS and ORS the same character", {{"s.dtd", separated_lines}, {"entity.ent", separated_entity}},
       "'RS=;' 'ORS=;' s.dtd", ""},
      {"big input through a pipe", {{"big.dtd", make_big_input()}, {"entity.ent", odd_lines}}, "big.dtd", "", true},
      {"big input read from the file", {{"big.dtd", make_big_input()}, {"entity.ent", odd_lines}}, "big.dtd", ""},
      {"lines for the scan of many bytes at a time", {{"w.dtd", make_window_input('\n')}, {"entity.ent", odd_lines}},
       "w.dtd", ""},
      {"lines for the scan of many bytes at a time, RS and ORS ;",
       {{"w.dtd", make_window_input(';')}, {"entity.ent", separated_entity}}, "'RS=;' 'ORS=;' w.dtd", ""},
  };
}

class awk_oracle : public testing::TestWithParam<awk_interpreter> {};

TEST_P(awk_oracle, same_output_as_dtdmerge) {
  const awk_interpreter& awk = GetParam();
  if (!is_installed(awk.program)) GTEST_SKIP() << awk.program << " is not installed";
  for (const oracle_input& input : oracle_inputs()) {
    SCOPED_TRACE(input.name);
    scratch_folder folder;
    for (const auto& [name, text] : input.files) write_file(folder.work / name, text);
    const fs::path stdin_path = folder.scratch / "stdin";
    write_file(stdin_path, input.standard_input);
    const std::string redirect = " < '" + stdin_path.string() + "'";

    command_result expected =
        run_command(folder, std::string(awk.command) + " -f '" ORACLE_AWK "' " + input.operands + redirect);
    ASSERT_EQ(expected.status, 0) << expected.err;
    std::string ours_command = "dtdmerge " + input.operands + redirect;
    if (input.through_pipe) ours_command = "cat " + input.operands + " | dtdmerge";
    command_result ours = run_command(folder, ours_command);
    EXPECT_EQ(ours.status, 0);
    EXPECT_EQ(ours.err, "");
    EXPECT_TRUE(ours.out == expected.out) << "outputs differ; sizes " << ours.out.size() << " and "
                                          << expected.out.size();
  }
}

INSTANTIATE_TEST_SUITE_P(interpreters, awk_oracle, testing::ValuesIn(interpreters),
                         [](const testing::TestParamInfo<awk_interpreter>& info) {
                           std::string name = info.param.program;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
