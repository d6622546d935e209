// Runs of dtdmerge under conditions that the golden cases cannot set up: failing writes and
// reads, an input that is the output, a directory as standard input, the line and field limits at their edges, reads that
// come through a pipe, inputs and arguments too big or too binary for a case file, files
// without read permission, and the program's name as invoked.
#include <gtest/gtest.h>

#include <pwd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "run_command.h"

namespace {

using namespace dtdmerge_test;

const std::string id_row = "                         id           ID        #IMPLIED\n";

struct run_case {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;
  std::string command;  // a /bin/sh command run in the folder of the files
  std::string out;
  std::string err;
  int status;
};

std::string repeat_joined(std::size_t count, const std::string& field, const std::string& separator) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += (i == 0 ? "" : separator) + field;
  return text;
}

std::string stop_message(const std::string& position, const std::string& text) {
  return "dtdmerge: " + position + ": " + text + "\n";
}

const std::string too_long = "line too long: limit 19000";
const std::string too_many = "Too many fields (LIMIT: 4000)";

// Bytes that look random, the same in every run; values below least do not occur.
std::string random_bytes(std::size_t count, std::uint32_t seed, unsigned least) {
  std::string bytes;
  while (bytes.size() < count) {
    seed = seed * 1103515245u + 12345u;
    unsigned value = (seed >> 16) & 0xFF;
    if (value >= least) bytes += static_cast<char>(value);
  }
  return bytes;
}

// Random binary with a NUL byte before its first line break: the first line is binary.
std::string random_binary() {
  std::string bytes = random_bytes(64 * 1024, 1, 0);
  if (bytes.find('\0') > bytes.find('\n')) std::abort();  // the seed was chosen for this
  return bytes;
}

// A line of 1 MiB of random bytes, none of them a NUL or a line break.
std::string random_line_of_one_mib() {
  std::string bytes = random_bytes(1024 * 1024, 7, 1);
  for (char& c : bytes)
    if (c == '\n') c = 'n';
  return bytes + "\n";
}

std::vector<run_case> run_cases() {
  const std::string longest(18998, 'x');
  const std::string one_more(18999, 'x');
  std::string near_limit_lines;
  for (int i = 0; i < 40; ++i) near_limit_lines += std::string(18998 - i % 3, static_cast<char>('a' + i % 26)) + "\n";
  std::string paragraph_of_lines;
  while (paragraph_of_lines.size() < 18998 - 9) paragraph_of_lines += "lineabcd\n";  // one field a line
  paragraph_of_lines += std::string(18998 - paragraph_of_lines.size(), 'z');

  return {
      {"failed write of copied lines", {{"memo.dtd", "a\nb\nc\n"}}, "dtdmerge memo.dtd > /dev/full", "",
       stop_message("input lines read: 3, file \"memo.dtd\"", "error on print: No space left on device"), 1},
      {"failed write of a fixed row", {}, "echo id | dtdmerge > /dev/full", "",
       stop_message("input lines read: 1, standard input", "error on printf: No space left on device"), 1},
      {"standard output closed", {{"a.dtd", "a\n"}}, "dtdmerge a.dtd >&-", "",
       stop_message("input lines read: 1, file \"a.dtd\"", "error on print: Bad file descriptor"), 1},
      {"standard output closed, nothing written", {{"a.dtd", ""}}, "dtdmerge a.dtd >&-", "", "", 0},
      {"standard input is a directory", {}, "dtdmerge < .", "",
       stop_message("input lines read: 0, standard input", "error reading file: Is a directory"), 1},
      {"operand - is a directory", {{"a.dtd", "a\n"}}, "dtdmerge a.dtd - < .", "a\n",
       stop_message("input lines read: 1, standard input", "error reading file: Is a directory"), 1},
      {"read error in an input file", {{"a.dtd", "a\n"}}, "dtdmerge a.dtd /proc/self/mem", "a\n",
       stop_message("input lines read: 1, file \"/proc/self/mem\"", "error reading file: Input/output error"), 1},
      {"read error in entity.ent", {{"a.dtd", "a b doctype\nafter\n"}},
       "ln -s /proc/self/mem entity.ent && dtdmerge a.dtd", "a b doctype\n",
       stop_message("input lines read: 1, file \"entity.ent\"", "error reading file: Input/output error"), 1},
      {"name as invoked", {}, "ln -s \"$(command -v dtdmerge)\" ./mine && ./mine -q", "",
       "Unknown option \"-q\"\nUsage: ./mine\n", 2},
      {"name as invoked in messages", {}, "ln -s \"$(command -v dtdmerge)\" ./mine && ./mine none", "",
       "./mine: input file \"none\": No such file or directory\n", 1},

      {"longest line", {{"a.dtd", longest + "\n"}}, "dtdmerge a.dtd", longest + "\n", "", 0},
      {"longest last line without line break", {{"a.dtd", longest}}, "dtdmerge a.dtd", longest + "\n", "", 0},
      {"line one too long", {{"a.dtd", "a\n" + one_more + "\nb\n"}}, "dtdmerge a.dtd", "a\n",
       stop_message("input lines read: 1, file \"a.dtd\"", too_long), 1},
      {"last line one too long", {{"a.dtd", "a\n" + one_more}}, "dtdmerge a.dtd", "a\n",
       stop_message("input lines read: 1, file \"a.dtd\"", too_long), 1},
      {"much too long line", {{"a.dtd", std::string(500000, 'x') + "\n"}}, "dtdmerge a.dtd", "",
       stop_message("input lines read: 0, file \"a.dtd\"", too_long), 1},
      {"longest line in entity.ent", {{"entity.ent", longest + "\n"}, {"a.dtd", "a b doctype\nc\n"}},
       "dtdmerge a.dtd", "a b doctype\n" + longest + "\nc\n", "", 0},
      {"entity.ent line one too long", {{"entity.ent", "E\n" + one_more + "\n"}, {"a.dtd", "a b doctype\nc\n"}},
       "dtdmerge a.dtd", "a b doctype\nE\n", stop_message("input lines read: 1, file \"entity.ent\"", too_long), 1},
      {"lines near the limit through a pipe", {{"a.dtd", near_limit_lines}}, "cat a.dtd | dtdmerge",
       near_limit_lines, "", 0},
      {"longest paragraph", {{"a.dtd", "\n\n" + paragraph_of_lines + "\n\n\nb\n\n"}}, "dtdmerge RS= a.dtd",
       paragraph_of_lines + "\nb\n", "", 0},
      {"longest paragraph at the end", {{"a.dtd", paragraph_of_lines + "\n\n\n"}}, "dtdmerge RS= a.dtd",
       paragraph_of_lines + "\n", "", 0},
      {"paragraph one too long", {{"a.dtd", "a\n\n" + paragraph_of_lines + "z\n\nb\n"}}, "dtdmerge RS= a.dtd",
       "a\n", stop_message("input lines read: 1, file \"a.dtd\"", too_long), 1},
      {"last paragraph one too long", {{"a.dtd", paragraph_of_lines + "z\n"}}, "dtdmerge RS= a.dtd", "",
       stop_message("input lines read: 0, file \"a.dtd\"", too_long), 1},

      {"4000 fields", {{"a.dtd", repeat_joined(4000, "x", " ") + "\n"}}, "dtdmerge a.dtd",
       repeat_joined(4000, "x", " ") + "\n", "", 0},
      {"4001 fields", {{"a.dtd", "a\n" + repeat_joined(4001, "x", " ") + "\nb\n"}}, "dtdmerge a.dtd", "a\n",
       stop_message("input lines read: 2, file \"a.dtd\"", too_many), 1},
      {"4001 fields among many short lines",
       {{"a.dtd", repeat_joined(50, "a", "\n") + "\n" + repeat_joined(4001, "x", " ") + "\n" + repeat_joined(50, "b", "\n") + "\n"}},
       "dtdmerge a.dtd", repeat_joined(50, "a", "\n") + "\n",
       stop_message("input lines read: 51, file \"a.dtd\"", too_many), 1},
      {"4001 fields starting with id", {{"a.dtd", repeat_joined(4001, "id", "\t") + "\n"}}, "dtdmerge a.dtd", "",
       stop_message("input lines read: 1, file \"a.dtd\"", too_many), 1},
      {"4000 fields split at commas", {{"a.dtd", repeat_joined(4000, "", ",") + "\n"}}, "dtdmerge FS=, a.dtd",
       repeat_joined(4000, "", ",") + "\n", "", 0},
      {"4001 fields split at commas", {{"a.dtd", repeat_joined(4001, "", ",") + "\n"}}, "dtdmerge FS=, a.dtd", "",
       stop_message("input lines read: 1, file \"a.dtd\"", too_many), 1},
      {"4001 fields of one character", {{"a.dtd", std::string(4001, 'c') + "\n"}}, "dtdmerge FS= a.dtd", "",
       stop_message("input lines read: 1, file \"a.dtd\"", too_many), 1},
      {"entity.ent lines are not split", {{"entity.ent", repeat_joined(5000, "x", " ") + "\n"}, {"a.dtd", "a b doctype\n"}},
       "dtdmerge a.dtd", "a b doctype\n" + repeat_joined(5000, "x", " ") + "\n", "", 0},
      {"standard input only when no file operand", {}, "echo id | dtdmerge ORS=: \"\"", id_row, "", 0},

      {"random binary", {{"r.bin", random_binary()}}, "dtdmerge r.bin", "",
       stop_message("input lines read: 0, file \"r.bin\"", "file is binary"), 1},
      {"NUL byte with a doctype line after it",
       {{"a.dtd", repeat_joined(100, "a", "\n") + "\nb" + std::string(1, '\0') + "c\n" + repeat_joined(100, "a", "\n") +
                      "\nx y doctype\n"}},
       "dtdmerge a.dtd", repeat_joined(100, "a", "\n") + "\n",
       stop_message("input lines read: 100, file \"a.dtd\"", "file is binary"), 1},
      {"random binary on standard input", {{"r.bin", random_binary()}}, "dtdmerge < r.bin", "",
       stop_message("input lines read: 0, standard input", "file is binary"), 1},
      {"a line of 1 MiB of random bytes", {{"a.dtd", "a\n" + random_line_of_one_mib() + "b\n"}}, "dtdmerge a.dtd",
       "a\n", stop_message("input lines read: 1, file \"a.dtd\"", too_long), 1},
      {"a file name of 100 KiB", {{"a.dtd", "a\n"}}, "dtdmerge a.dtd " + std::string(100 * 1024, 'f'), "a\n",
       "dtdmerge: input file \"" + std::string(100 * 1024, 'f') + "\": File name too long\n", 1},
      {"an ORS of 100 KiB", {{"a.dtd", "a\nid\nb"}}, "dtdmerge ORS=" + std::string(100 * 1024, 'o') + " a.dtd",
       "a" + std::string(100 * 1024, 'o') + id_row + "b" + std::string(100 * 1024, 'o'), "", 0},
      {"an option of 100 KiB", {}, "dtdmerge -" + std::string(100 * 1024, 'q'), "",
       "Unknown option \"-" + std::string(100 * 1024, 'q') + "\"\nUsage: dtdmerge\n", 2},
      {"failed write of the usage", {}, "dtdmerge --help > /dev/full", "",
       stop_message("input lines read: 0", "error on print: No space left on device"), 1},
      {"usage names the program as invoked", {}, "ln -s \"$(command -v dtdmerge)\" ./mine && ./mine --help | head -n 1",
       "Usage: ./mine [--] [file | - | name=value]...\n", "", 0},
  };
}

TEST(dtdmerge_runs, table) {
  for (const run_case& c : run_cases()) {
    SCOPED_TRACE(c.name);
    scratch_folder folder;
    for (const auto& [name, text] : c.files) write_file(folder.work / name, text);
    command_result result = run_command(folder, c.command);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.out == c.out) << "standard output differs; size " << result.out.size() << ", expected "
                                     << c.out.size();
    EXPECT_EQ(result.err, c.err);
  }
}

// An input that is the standard output itself, opened by the shell with > or >>, is refused as
// the operand that cannot be opened is: its line, the other operands read, status 1 at the
// end. For entity.ent: nothing is inserted, and the line is given once. Devices are no files:
// /dev/null can be input and output at once.
TEST(dtdmerge_runs, input_that_is_the_output) {
  struct row {
    std::string name;
    std::string command;
    std::string err;
    int status;
    std::string file;      // the file that the output went to
    std::string contents;  // its contents after the run
  };
  const std::string f_refused = "dtdmerge: input file \"f.dtd\": input file is output file\n";
  const std::string stdin_refused = "dtdmerge: input file \"-\": input file is output file\n";
  const std::string entity_refused = "dtdmerge: input file \"entity.ent\": input file is output file\n";
  const std::string f = "a\nid\n";
  const std::string g = "x y doctype\nid\n";
  const std::string g_out = "x y doctype\n" + id_row;
  const row rows[] = {
      {"file operand, >>", "dtdmerge f.dtd >> f.dtd", f_refused, 1, "f.dtd", f},
      {"file operand, >", "dtdmerge f.dtd > f.dtd", f_refused, 1, "f.dtd", ""},
      {"standard input, >>", "dtdmerge < f.dtd >> f.dtd", stdin_refused, 1, "f.dtd", f},
      {"operand -, >>", "dtdmerge FS=, - < f.dtd >> f.dtd", stdin_refused, 1, "f.dtd", f},
      {"through a symbolic link", "ln -s f.dtd link && dtdmerge link >> f.dtd",
       "dtdmerge: input file \"link\": input file is output file\n", 1, "f.dtd", f},
      {"other operands still merged", "dtdmerge g.dtd f.dtd - < f.dtd >> f.dtd", f_refused + stdin_refused, 1,
       "f.dtd", f + "x y doctype\nE1\n" + id_row},
      {"entity.ent, >", "dtdmerge g.dtd > entity.ent", entity_refused, 1, "entity.ent", g_out},
      {"entity.ent, >>, two doctype lines", "dtdmerge g.dtd g.dtd >> entity.ent", entity_refused, 1, "entity.ent",
       "E1\n" + g_out + g_out},
      {"entity.ent unused", "dtdmerge f.dtd >> entity.ent", "", 0, "entity.ent", "E1\n" + std::string("a\n") + id_row},
      {"/dev/null both ways", "dtdmerge /dev/null - < /dev/null > /dev/null", "", 0, "f.dtd", f},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_folder folder;
    write_file(folder.work / "f.dtd", f);
    write_file(folder.work / "g.dtd", g);
    write_file(folder.work / "entity.ent", "E1\n");
    command_result result = run_command(folder, r.command);
    EXPECT_EQ(result.status, r.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, r.err);
    EXPECT_EQ(read_file(folder.work / r.file), r.contents);
  }
}

// Files without read permission: an input file is reported and skipped, an "entity.ent" is
// missing. Permissions do not apply to root, so as root the rows run as nobody (and are skipped
// only where there is no such user, or no place from which it can start dtdmerge).
TEST(dtdmerge_runs, files_without_read_permission) {
  std::optional<run_program_test::user_ids> user;
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "permissions do not apply to root, and there is no user nobody";
    user = run_program_test::user_ids{nobody->pw_uid, nobody->pw_gid};
    std::string why_not;
    if (run_program_test::program_for_user(DTDMERGE_PATH, *user, why_not).empty()) GTEST_SKIP() << why_not;
  }
  struct row {
    std::string name;
    std::string locked;  // the file made unreadable
    std::string command;
    std::string out;
    std::string err;
    int status;
  };
  const row rows[] = {
      {"input file", "a.dtd", "dtdmerge a.dtd b.dtd", "b x doctype\nE1\n",
       "dtdmerge: input file \"a.dtd\": Permission denied\n", 1},
      {"entity.ent", "entity.ent", "dtdmerge a.dtd b.dtd", "a\nb x doctype\n", "", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_folder folder;
    write_file(folder.work / "a.dtd", "a\n");
    write_file(folder.work / "b.dtd", "b x doctype\n");
    write_file(folder.work / "entity.ent", "E1\n");
    fs::permissions(folder.work / r.locked, fs::perms::none);
    command_result result = run_command(folder, r.command, user);
    EXPECT_EQ(result.status, r.status);
    EXPECT_EQ(result.out, r.out);
    EXPECT_EQ(result.err, r.err);
  }
}

// A write that fails at a flush in the middle of the run: the lines are all copied lines, so
// the text is "error on print" whichever flush fails.
TEST(dtdmerge_runs, failed_write_in_the_middle) {
  scratch_folder folder;
  std::string lines;
  while (lines.size() < 4 * 1024 * 1024) lines += "<!ELEMENT p              - - (#PCDATA)  >\n";
  write_file(folder.work / "big.dtd", lines);
  command_result result = run_command(folder, "dtdmerge big.dtd > /dev/full");
  EXPECT_EQ(result.status, 1);
  const std::string head = "dtdmerge: input lines read: ";
  const std::string tail = ", file \"big.dtd\": error on print: No space left on device\n";
  ASSERT_GT(result.err.size(), head.size() + tail.size());
  EXPECT_EQ(result.err.substr(0, head.size()), head);
  EXPECT_EQ(result.err.substr(result.err.size() - tail.size()), tail);
}

// The filter holds a block and a line, never the input: 200 MB through a pipe must not make it
// grow anywhere near that size.
TEST(dtdmerge_runs, memory_does_not_grow_with_the_input) {
  scratch_folder folder;
  command_result result = run_command(
      folder, "yes '                         id           CDATA          #REQUIRED' | head -n 3000000 | dtdmerge | wc -l");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.substr(result.out.find_first_not_of(' ')), "3000000\n");
  EXPECT_LT(result.max_rss_kib, 32 * 1024) << "largest resident size in KiB";
}

}  // namespace
