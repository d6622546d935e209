// The bad-input table of skelmar, for inputs too large to keep as golden cases (a 1 MiB line, 2000
// levels of nesting, 100000 repeated elements, a 64 KiB entity text, 100 KiB arguments, random
// bytes) and for set-ups that a case file cannot make (file modes, links, a device or a file that
// cannot be read). The rows are data: a table at the end of this file, each row with its
// arguments, the files and links made before the run, and the expected exit status, whole
// standard output, whole standard error and files, compared byte for byte. Expected texts are
// written out by hand from the documented format; where a generated input makes a long text, it
// is made by one small rule stated once beside the generator (repeats of one line, the
// declarations of a chain of elements, the listing of level-0 lines). GOLDEN_WRAPPER (for example
// "valgrind -q --error-exitcode=99") runs each program under a tool, as for the golden cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <pwd.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "compare_text.h"
#include "run_program.h"
#include "skelmar_texts.h"

namespace fs = std::filesystem;

namespace {

using run_program_test::read_file;
using run_program_test::run_result;
using run_program_test::same_text;
using run_program_test::scratch_folder;
using run_program_test::write_file;
using skelmar_texts::banner;
using skelmar_texts::dtd_end;
using skelmar_texts::dtd_start;
using skelmar_texts::end_of_run;

// ---- running the program ----------------------------------------------------------------------

// Runs skelmar with args in folder.work, standard input from /dev/null and LC_ALL=C.UTF-8. A run
// that has not ended after two minutes is killed and reported: only a hang gets near that.
// unprivileged: as nobody when the tests run as root, whom file modes do not stop; the folders of
// the run are opened to that user first, and the program is started from where that user can.
run_result run_skelmar(const scratch_folder& folder, const std::vector<std::string>& args,
                       bool unprivileged = false) {
  run_program_test::run_request request;
  request.program = SKELMAR_PATH;
  request.name = "skelmar";
  request.args = args;
  request.env = {"LC_ALL=C.UTF-8"};
  if (unprivileged && geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    request.user = run_program_test::user_ids{nobody->pw_uid, nobody->pw_gid};
    std::string why_not;
    request.program = run_program_test::program_for_user(SKELMAR_PATH, *request.user, why_not);
    request.wrapped = false;  // the tool of GOLDEN_WRAPPER may not be readable by that user
    for (const fs::path& path : {folder.root, folder.work, folder.scratch})
      if (chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) ADD_FAILURE() << "chown " << path;
  }
  return run_program_test::run_program(folder, request);
}

// ---- what a row is -----------------------------------------------------------------------------

// Something made in the work folder before the run.
struct fixture {
  enum kind_of { file, folder, symbolic_link, hard_link } kind;
  std::string name;
  std::string content;                    // a file's bytes, or the target of a link
  fs::perms mode = fs::perms::unknown;    // unknown: as made
};

fixture file(std::string name, std::string bytes, fs::perms mode = fs::perms::unknown) {
  return {fixture::file, std::move(name), std::move(bytes), mode};
}
fixture folder(std::string name, fs::perms mode) { return {fixture::folder, std::move(name), "", mode}; }
fixture symbolic_link(std::string name, std::string target) {
  return {fixture::symbolic_link, std::move(name), std::move(target)};
}
fixture hard_link(std::string name, std::string target) {
  return {fixture::hard_link, std::move(name), std::move(target)};
}

// Where a row can run at all.
// unprivileged: file modes must stop the run, so as root it runs as nobody.
enum class condition { anywhere, unprivileged, with_proc_self_mem };

struct expected_file {
  std::string name;
  std::string text;  // the whole content after the run
};

struct row {
  std::string name;
  std::vector<std::string> args;
  std::vector<fixture> fixtures;  // made in this order
  int status;
  std::string out;  // the whole standard output
  std::string err;  // the whole standard error
  std::vector<expected_file> files;
  std::vector<std::string> absent = {};  // names that must not exist after the run
  condition runs = condition::anywhere;
};

void PrintTo(const row& r, std::ostream* os) { *os << r.name; }

// ---- texts that many rows share, written out from the format rules (default tag width 8) -------

const std::string model_too_big = "create_content_model: Content Model too big!\nelement: %doctype;\n";

// The entity section alone (-X), for the document element doc.
std::string entities_start(const std::string& doc) {
  return "\n"
         "                <!-- ENTITIES    -->\n"
         "<!ENTITY % doctype \"" + doc + "\"\t-- Document type GI -->\n"
         "\n";
}

std::string repeat(const std::string& text, std::size_t times) {
  std::string result;
  result.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) result += text;
  return result;
}

// ---- generated inputs ----------------------------------------------------------------------------

constexpr std::size_t longest_line = 4095;  // a longer physical line is read as several lines
constexpr std::size_t mebibyte = 1u << 20;
static_assert(mebibyte == 256 * longest_line + 256, "a 1 MiB line is 256 whole pieces and a rest of 256");
const std::string piece(longest_line, 'x');

// e0 to e1999, each indented two blanks more than the one before: the deepest line has 3998
// blanks and "e1999", 4003 characters, so no line is cut.
constexpr int levels = 2000;
static_assert(2 * (levels - 1) + 5 <= longest_line, "the deepest line stays whole");

std::string nested_elements() {
  std::string text;
  for (int level = 0; level < levels; ++level)
    text += std::string(2 * level, ' ') + "e" + std::to_string(level) + "\n";
  return text;
}

// The declarations of e2 to e1998 all follow one rule: "<!ELEMENT ", the name in a column of 14
// characters (the name, then blanks), " - - ", the next element in parentheses, "  >".
std::string chain_declarations(int first, int last) {
  std::string text;
  for (int level = first; level <= last; ++level) {
    const std::string name = "e" + std::to_string(level);
    const std::string child = "e" + std::to_string(level + 1);
    text += "<!ELEMENT " + name + std::string(14 - name.size(), ' ') + " - - (" + child + ")  >\n";
  }
  return text;
}

constexpr std::size_t duplicates = 100000;
const std::string doc_with_repeated_items = "doc\n" + repeat("  item\n", duplicates);
const std::string repeat_warnings =
    repeat("Duplicate element detected! Using first definition of item\n", duplicates - 1);

// An entity text of 1024 lines of 64 characters (no blank, comma, bar or quote in them), opened on
// the declaration line and closed at the end of the last one: the text is the 65536 characters
// joined between its quotes, and the entity after it is read as usual.
struct long_entity {
  std::string description;
  std::string text;  // with its quotes
};

long_entity entity_of_64_kibibytes() {
  long_entity entity;
  std::string joined;
  std::string lines;
  for (int k = 0; k < 1024; ++k) {
    std::string number = std::to_string(k);
    std::string line = "l" + std::string(4 - number.size(), '0') + number +
                       std::string(59, static_cast<char>('a' + k % 26));
    joined += line;
    lines += line + (k == 1023 ? "\"\n" : "\n");
  }
  entity.description = "doc\n<ENTITIES>\nbig \"" + lines + "after \"y\"\n";
  entity.text = "\"" + joined + "\"";
  return entity;
}

const long_entity big_entity = entity_of_64_kibibytes();

const std::string long_argument(100 * 1024, 'a');

// 64 KiB of random bytes (a fixed seed), with a TAB placed in the first line of 200 bytes.
std::string random_bytes_with_a_tab() {
  std::mt19937 random(6);
  std::string bytes(64 * 1024, ' ');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  bytes[0] = 'x';  // a data line: not empty, not a comment
  for (std::size_t i = 0; i < 200; ++i)
    if (bytes[i] == '\n') bytes[i] = 'n';
  bytes[100] = '\t';
  bytes[199] = 'y';  // no CR before the line end
  bytes[200] = '\n';
  return bytes;
}

const std::string noise_with_a_tab = random_bytes_with_a_tab();

// 64 KiB of random bytes (a fixed seed) in which TAB, "<", the blank and the mark characters are
// replaced by x, with a line end every 2048 bytes (so every line stays whole), the last byte
// included.
std::string random_bytes_without_tabs_or_marks() {
  std::mt19937 random(7);
  std::string bytes(64 * 1024, ' ');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = static_cast<char>(random() & 0xFF);
    if (std::string("\t< &()*+,?|").find(c) != std::string::npos) c = 'x';
    bytes[i] = i % 2048 == 2047 ? '\n' : c;
  }
  return bytes;
}

const std::string noise_without_marks = random_bytes_without_tabs_or_marks();

// The -V listing of such lines: every data line (not empty, not beginning with ";"), without the
// CR before its line end, is an element at level 0 named by the whole line.
std::string level_0_listing(const std::string& description) {
  std::string listing = "\nELEMENTS:\nLevel\tName\n";
  std::size_t start = 0;
  for (std::size_t end; (end = description.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = description.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    listing += "0\t" + line + " \n";
  }
  return listing;
}

// ---- the table -----------------------------------------------------------------------------------
//
// Each row: name, arguments, fixtures, then the expected status, standard output, standard error,
// files, absent names and where it runs.

const fs::perms no_permission = fs::perms::none;
const fs::perms read_only_folder = fs::perms::owner_read | fs::perms::owner_exec;

const std::vector<row> rows = {
    // 1 MiB of x on one line between an element and an entity section is read as 256 lines of
    // 4095 x (one new element, then 255 repeats) and one of 256 x; the marker after it is still
    // a marker.
    {"line_of_1_MiB_is_read_in_pieces",
     {"-E", "-X", "doc"},
     {file("doc.skm", "doc\n" + std::string(mebibyte, 'x') + "\n<ENTITIES>\ne \"t\"\n")},
     0,
     banner + "doc\n" + repeat(piece + "\n", 256) + std::string(256, 'x') + "\n" + end_of_run,
     repeat("Duplicate element detected! Using first definition of " + piece + "\n", 255),
     {{"doc.dtd", entities_start("doc") + "<!ENTITY e             \"t\" >\n"}}},

    // Every element has the next one as its only child, and the last one is a leaf.
    {"nesting_2000_levels",
     {"deep"},
     {file("deep.skm", nested_elements())},
     0,
     banner + end_of_run,
     "",
     {{"deep.dtd", dtd_start("e0") +
                       "<!ELEMENT %doctype;      - - (e1)  >\n"
                       "<!ELEMENT e1             - - (e2)  >\n" +
                       chain_declarations(2, 1998) +
                       "<!ELEMENT e1999          - - (#PCDATA)  >\n" +
                       dtd_end}}},

    // doc with 100000 children named item: the loader keeps every line (99999 of them reported
    // as repeats) and the model of doc, "(" and 100000 times "item,", is far beyond 4032
    // characters, so the run ends with status 1 and leaves no DTD.
    {"duplicates_100000_model_too_big",
     {"doc"},
     {file("doc.skm", doc_with_repeated_items)},
     1,
     banner + model_too_big,
     repeat_warnings,
     {},
     {"doc.dtd"}},

    // The OmniMark program builds no model: one rule for doc and one for item, the repeats
    // getting none.
    {"duplicates_100000_omnimark_program",
     {"-K", "doc"},
     {file("doc.skm", doc_with_repeated_items)},
     0,
     banner + end_of_run,
     repeat_warnings,
     {{"doc.xom",
       "; \n"
       "; This OmniMark program generated by Skelmar.\n"
       "; It may need modification before being run!\n"
       ";\tPROCESS ELEMENT doc\n"
       "; \n"
       "ELEMENT doc\n"
       "\tOUTPUT \"<%q>%sc</%q>%n\"\n"
       "; \n"
       ";\tPROCESS ELEMENT item\n"
       "; \n"
       "ELEMENT item\n"
       "\tOUTPUT \"<%q>%sc</%q>%n\"\n"
       "; \n"
       "; \n"}}},

    // The declaration of big is longer than 70 characters; its only break is at the blank
    // before ">", so it is written as one long line and a line of 24 blanks and ">".
    {"entity_text_of_64_KiB_over_many_lines",
     {"-V", "-X", "doc"},
     {file("doc.skm", big_entity.description)},
     0,
     banner + "\nELEMENTS:\nLevel\tName\n0\tdoc \n" + "\nENTITIES:\nbig " + big_entity.text +
         "\nafter \"y\"\n" + end_of_run,
     "",
     {{"doc.dtd", entities_start("doc") + "<!ENTITY big           " + big_entity.text + " \n" +
                      "                        >\n"
                      "<!ENTITY after         \"y\" >\n"}}},

    // The same output (more than a stream buffer) on /dev/full: writes fail during the run, and
    // the failure is reported when the output is closed, without "End of run.".
    {"entity_text_of_64_KiB_on_dev_full",
     {"-X", "doc", "/dev/full"},
     {file("doc.skm", big_entity.description)},
     1,
     banner,
     "Cannot write output file.\n  /dev/full\n",
     {}},

    {"argument_of_100_KiB_as_input_name",
     {long_argument},
     {},
     1,
     banner,
     "Cannot open input file.\n  " + long_argument + ".skm\n",
     {}},

    {"argument_of_100_KiB_as_output_name",
     {"doc", long_argument},
     {file("doc.skm", "doc\n")},
     1,
     banner,
     "Cannot open output file.\n  " + long_argument + "\n",
     {}},

    // A separator of 100 KiB: the model of doc takes it after its child a, far beyond 4032
    // characters: no DTD is left.
    {"argument_of_100_KiB_as_separator",
     {"-S'" + long_argument + "'", "doc"},
     {file("doc.skm", "doc\n  a\n")},
     1,
     banner + model_too_big,
     "",
     {},
     {"doc.dtd"}},

    // The run ends at the TAB while the file is read, and leaves no output file.
    {"random_bytes_with_a_tab",
     {"noise"},
     {file("noise.skm", noise_with_a_tab)},
     1,
     banner + "Tab character detected in line: \n" + noise_with_a_tab.substr(0, 200) + "\n",
     "",
     {},
     {"noise.dtd"}},

    // Every data line, NUL and bytes above 127 included, is an element. -W finds no entity and
    // writes nothing; it also silences the warnings about repeated names.
    {"random_bytes_without_tabs_or_marks",
     {"-V", "-W", "noise"},
     {file("noise.skm", noise_without_marks)},
     0,
     banner + level_0_listing(noise_without_marks) + end_of_run,
     "",
     {{"noise.awk", ""}}},

    {"input_without_read_permission",
     {"book"},
     {file("book.skm", "book\n", no_permission)},
     1,
     banner,
     "Cannot open input file.\n  book.skm\n",
     {},
     {"book.dtd"},
     condition::unprivileged},

    {"output_folder_without_write_permission",
     {"book", "ro/book.dtd"},
     {file("book.skm", "book\n"), folder("ro", read_only_folder)},
     1,
     banner,
     "Cannot open output file.\n  ro/book.dtd\n",
     {},
     {"ro/book.dtd"},
     condition::unprivileged},

    // entity.ent is a link to /dev/full: the output is complete and closes well, the entity file,
    // which receives the model of %part, fails at its close. The run failed: the complete DTD is
    // not put in place, and the link stays.
    {"entity_file_on_dev_full",
     {"-G", "book"},
     {file("book.skm", "book\n  %part\n    p\n"), symbolic_link("entity.ent", "/dev/full")},
     1,
     banner,
     "Cannot write entity file.\n",
     {},
     {"book.dtd"}},

    // The output reached through a link is still the input: nothing is opened for writing.
    {"output_is_a_hard_link_to_the_input",
     {"book", "out.dtd"},
     {file("book.skm", "book\n  title\n"), hard_link("out.dtd", "book.skm")},
     1,
     banner,
     "Output file is the input file.\n  out.dtd\n",
     {{"book.skm", "book\n  title\n"}}},

    {"output_is_a_symbolic_link_to_the_input",
     {"book", "out.dtd"},
     {file("book.skm", "book\n  title\n"), symbolic_link("out.dtd", "book.skm")},
     1,
     banner,
     "Output file is the input file.\n  out.dtd\n",
     {{"book.skm", "book\n  title\n"}}},

    // With -G the entity file is tested after the output, and before either is opened: the
    // output is not created.
    {"entity_file_is_a_link_to_the_input",
     {"-G", "book"},
     {file("book.skm", "book\n"), symbolic_link("entity.ent", "book.skm")},
     1,
     banner,
     "Output file is the input file.\n  entity.ent\n",
     {{"book.skm", "book\n"}},
     {"book.dtd"}},

    // A description that opens but cannot be read: /proc/self/mem of the reading process fails
    // with an input/output error at offset 0. No output file is left.
    {"input_read_error",
     {"mem"},
     {symbolic_link("mem.skm", "/proc/self/mem")},
     1,
     banner,
     "Cannot read input file.\n  mem.skm\n",
     {},
     {"mem.dtd"},
     condition::with_proc_self_mem},
};

// Why a row cannot run here, or nothing.
std::string reason_to_skip(condition runs) {
  if (runs == condition::unprivileged && geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr)
      return "running as root, whom file modes do not stop, and no user nobody to run as";
    std::string why_not;
    run_program_test::program_for_user(SKELMAR_PATH, {nobody->pw_uid, nobody->pw_gid}, why_not);
    if (!why_not.empty()) return why_not;
  }
  if (runs == condition::with_proc_self_mem && !fs::exists("/proc/self/mem")) return "no /proc here";
  return "";
}

void make_fixture(const fs::path& work, const fixture& f) {
  switch (f.kind) {
    case fixture::file:
      write_file(work / f.name, f.content);
      break;
    case fixture::folder:
      fs::create_directory(work / f.name);
      break;
    case fixture::symbolic_link:
      fs::create_symlink(f.content, work / f.name);
      break;
    case fixture::hard_link:
      fs::create_hard_link(work / f.content, work / f.name);
      break;
  }
  if (f.mode != fs::perms::unknown) fs::permissions(work / f.name, f.mode);
}

class bad_input : public testing::TestWithParam<row> {};

TEST_P(bad_input, gives_the_exact_status_messages_and_files) {
  const row& r = GetParam();
  const std::string reason = reason_to_skip(r.runs);
  if (!reason.empty()) GTEST_SKIP() << reason;
  scratch_folder folder;
  for (const fixture& f : r.fixtures) make_fixture(folder.work, f);
  const run_result result = run_skelmar(folder, r.args, r.runs == condition::unprivileged);
  ASSERT_FALSE(result.timed_out) << "the run did not end";
  EXPECT_EQ(result.status, r.status) << "exit status";
  EXPECT_TRUE(same_text(result.out, r.out)) << "standard output";
  EXPECT_TRUE(same_text(result.err, r.err)) << "standard error";
  for (const auto& [name, text] : r.files) {
    EXPECT_TRUE(fs::exists(folder.work / name)) << name << " is missing";
    EXPECT_TRUE(same_text(read_file(folder.work / name), text)) << "file " << name;
  }
  for (const std::string& name : r.absent)
    EXPECT_FALSE(fs::exists(folder.work / name)) << name << " exists";
}

INSTANTIATE_TEST_SUITE_P(rows, bad_input, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<row>& info) { return info.param.name; });

}  // namespace
