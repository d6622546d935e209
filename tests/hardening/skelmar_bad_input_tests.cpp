// The bad-input table of skelmar, for inputs too large to keep as golden cases (a 1 MiB line, 2000
// levels of nesting, 100000 repeated elements, a 64 KiB entity text, 100 KiB arguments, random
// bytes) and for set-ups that a case file cannot make (file modes, links, a device or a file that
// cannot be read). Each row runs the built program in a fresh folder and compares the exit status,
// the whole standard output, the whole standard error and every file the row names, byte for
// byte. The expected texts are built here from the rules of the description format and of the
// writers. GOLDEN_WRAPPER (for example "valgrind -q --error-exitcode=99") runs each program under a
// tool, as for the golden cases.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string repeat(const std::string& text, std::size_t times) {
  std::string result;
  result.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) result += text;
  return result;
}

// ---- running the program ----------------------------------------------------------------------

// A fresh folder under /tmp: work is the current directory of the run, scratch takes its output.
struct scratch_folder {
  fs::path root;
  fs::path work;
  fs::path scratch;
  scratch_folder() {
    char pattern[] = "/tmp/skelmar_bad_input.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    root = pattern;
    work = root / "work";
    scratch = root / "scratch";
    fs::create_directories(work);
    fs::create_directories(scratch);
  }
  ~scratch_folder() {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
  }
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;
};

struct run_result {
  int status = -1;
  bool timed_out = false;
  std::string out;
  std::string err;
};

std::vector<std::string> split_blanks(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Runs skelmar with args in folder.work, standard input from /dev/null and LC_ALL=C.UTF-8. A run
// that has not ended after two minutes is killed and reported: only a hang gets near that.
run_result run_skelmar(const scratch_folder& folder, const std::vector<std::string>& args) {
  const fs::path out_path = folder.scratch / "stdout";
  const fs::path err_path = folder.scratch / "stderr";
  std::vector<std::string> argv_text;
  if (const char* wrapper = std::getenv("GOLDEN_WRAPPER")) argv_text = split_blanks(wrapper);
  const bool wrapped = !argv_text.empty();
  std::string program = wrapped ? argv_text.front() : SKELMAR_PATH;
  argv_text.push_back("skelmar");
  argv_text.insert(argv_text.end(), args.begin(), args.end());

  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.work.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("LC_ALL", "C.UTF-8", 1);
    if (wrapped) {
      std::string path = fs::path(SKELMAR_PATH).parent_path().string();
      if (const char* old_path = std::getenv("PATH")) path += std::string(":") + old_path;
      setenv("PATH", path.c_str(), 1);
    }
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (wrapped)
      execvp(program.c_str(), argv.data());
    else
      execv(program.c_str(), argv.data());
    _exit(127);
  }
  run_result result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int wait_status = 0;
  while (waitpid(child, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &wait_status, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

// Compares two texts that may be megabytes long: a difference is shown by its offset and the
// bytes around it, not by printing both texts whole.
testing::AssertionResult same_text(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const std::size_t from = at > 40 ? at - 40 : 0;
  return testing::AssertionFailure()
         << "lengths " << actual.size() << " (actual) and " << expected.size()
         << " (expected), first difference at byte " << at << "\n  actual:   \""
         << actual.substr(from, 120) << "\"\n  expected: \"" << expected.substr(from, 120) << "\"";
}

// ---- the expected texts, from the rules of the writers (default width 8) ----------------------

const std::string banner = "\nSKELMAR V2.3\nMar 07 1995\n\n";
const std::string end_of_run = "End of run.\n";
const std::string model_too_big = "create_content_model: Content Model too big!\nelement: %doctype;\n";

std::string dtd_header(const std::string& doc) {
  return "<!DOCTYPE " + doc + "  [ \n" + "<!-- \n" + "     Skeleton DTD created by SKELMAR. \n\n" +
         "     CAUTION: This DTD probably needs editing before use!!!\n" + "-->\n";
}

std::string entity_banner(const std::string& doc) {
  return "\n                <!-- ENTITIES    -->\n<!ENTITY % doctype \"" + doc +
         "\"\t-- Document type GI -->\n\n";
}

const std::string element_banner =
    "\n                <!-- ELEMENTS    -->\n<!--      ELEMENTS       MIN  CONTENT -->\n";
const std::string attribute_banner =
    "\n                <!-- ATTRIBUTES  -->\n"
    "<!--      ELEMENT        NAME         VALUE          DEFAULT -->\n";
const std::string dtd_end = "]>\n";

// The head of an element declaration: the name padded to 8 + 6 columns, then the minimization.
std::string element_head(const std::string& name) {
  const std::size_t pad = name.size() < 14 ? 14 - name.size() : 0;
  return "<!ELEMENT " + name + std::string(pad, ' ') + " - - ";
}

std::string element_decl(const std::string& name, const std::string& model) {
  return element_head(name) + model + "  >\n";
}

// A general entity declaration short enough to stay on one line.
std::string entity_decl(const std::string& name, const std::string& text) {
  const std::size_t pad = name.size() < 14 ? 14 - name.size() : 1;
  return "<!ENTITY " + name + std::string(pad, ' ') + text + " >\n";
}

std::string duplicate_warning(const std::string& name) {
  return "Duplicate element detected! Using first definition of " + name + "\n";
}

std::string omni_rule(const std::string& name) {
  return ";\tPROCESS ELEMENT " + name + "\n; \nELEMENT " + name + "\n\tOUTPUT \"<%q>%sc</%q>%n\"\n; \n";
}

const std::string omni_header =
    "; \n; This OmniMark program generated by Skelmar.\n; It may need modification before being run!\n";

// ---- the table ----------------------------------------------------------------------------------

struct row {
  std::string name;
  std::vector<std::string> args;
  std::function<void(const fs::path& work)> prepare;  // files, folders, links and modes
  int status = 0;
  std::string out;  // the whole standard output
  std::string err;  // the whole standard error
  std::vector<std::pair<std::string, std::string>> files;  // name, whole content after the run
  std::vector<std::string> absent;  // names that must not exist after the run
  std::function<std::string()> unavailable;  // why the row cannot run here, or empty
};

void PrintTo(const row& r, std::ostream* os) { *os << r.name; }

std::function<void(const fs::path&)> description(const std::string& name, std::string text) {
  return [name, text = std::move(text)](const fs::path& work) { write_file(work / name, text); };
}

std::string when_root() {
  return geteuid() == 0 ? "running as root, whom file modes do not stop" : "";
}

constexpr std::size_t longest_line = 4095;  // a longer physical line is read as several lines

// 1 MiB of x on one line between an element and an entity section: 1048576 = 256 * 4095 + 256, so
// the line is read as 256 lines of 4095 x (one new element, then 255 repeats) and one of 256 x;
// the marker after it is still a marker.
row line_of_one_mebibyte() {
  constexpr std::size_t mebibyte = 1u << 20;
  static_assert(mebibyte == 256 * longest_line + 256, "256 whole pieces and a rest of 256");
  const std::string piece(longest_line, 'x');
  row r;
  r.name = "line_of_1_MiB_is_read_in_pieces";
  r.args = {"-E", "-X", "doc"};
  r.prepare = description("doc.skm", "doc\n" + std::string(mebibyte, 'x') + "\n<ENTITIES>\ne \"t\"\n");
  r.out = banner + "doc\n" + repeat(piece + "\n", 256) + std::string(256, 'x') + "\n" + end_of_run;
  r.err = repeat(duplicate_warning(piece), 255);
  r.files = {{"doc.dtd", entity_banner("doc") + entity_decl("e", "\"t\"")}};
  return r;
}

// e0 to e1999, each indented two blanks more than the one before (the deepest line has 3998 blanks
// and "e1999", 4003 characters, so no line is cut): every element has the next one as its only
// child, and the last one is a leaf.
row nesting_2000_levels() {
  constexpr int levels = 2000;
  static_assert(2 * (levels - 1) + 5 <= longest_line, "the deepest line stays whole");
  std::string text;
  std::string dtd = dtd_header("e0") + entity_banner("e0") + element_banner;
  for (int level = 0; level < levels; ++level) {
    const std::string name = "e" + std::to_string(level);
    text += std::string(2 * level, ' ') + name + "\n";
    const std::string declared = level == 0 ? "%doctype;" : name;
    const std::string model = level + 1 < levels ? "(e" + std::to_string(level + 1) + ")" : "(#PCDATA)";
    dtd += element_decl(declared, model);
  }
  row r;
  r.name = "nesting_2000_levels";
  r.args = {"deep"};
  r.prepare = description("deep.skm", text);
  r.out = banner + end_of_run;
  r.files = {{"deep.dtd", dtd + attribute_banner + dtd_end}};
  return r;
}

constexpr std::size_t duplicates = 100000;

// doc with 100000 children named item: the loader keeps every line (99999 of them reported as
// repeats) and the model of doc, "(" and 100000 times "item,", is far beyond 4032 characters, so
// the DTD ends at the head of the first declaration, with status 1.
row duplicates_in_the_dtd() {
  row r;
  r.name = "duplicates_100000_model_too_big";
  r.args = {"doc"};
  r.prepare = description("doc.skm", "doc\n" + repeat("  item\n", duplicates));
  r.status = 1;
  r.out = banner + model_too_big;
  r.err = repeat(duplicate_warning("item"), duplicates - 1);
  r.files = {{"doc.dtd", dtd_header("doc") + entity_banner("doc") + element_banner +
                             element_head("%doctype;")}};
  return r;
}

// The same description for the OmniMark program builds no model: one rule for doc and one for item,
// the repeats getting none.
row duplicates_in_the_omnimark_program() {
  row r;
  r.name = "duplicates_100000_omnimark_program";
  r.args = {"-K", "doc"};
  r.prepare = description("doc.skm", "doc\n" + repeat("  item\n", duplicates));
  r.out = banner + end_of_run;
  r.err = repeat(duplicate_warning("item"), duplicates - 1);
  r.files = {{"doc.xom", omni_header + omni_rule("doc") + omni_rule("item") + "; \n"}};
  return r;
}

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

// The declaration of big is longer than 70 characters; its only break is at the blank before
// ">", so it is written as one long line and a line of 24 blanks and ">".
row entity_text_of_64_kibibytes() {
  const long_entity entity = entity_of_64_kibibytes();
  row r;
  r.name = "entity_text_of_64_KiB_over_many_lines";
  r.args = {"-V", "-X", "doc"};
  r.prepare = description("doc.skm", entity.description);
  r.out = banner + "\nELEMENTS:\nLevel\tName\n0\tdoc \n" + "\nENTITIES:\nbig " + entity.text +
          "\nafter \"y\"\n" + end_of_run;
  r.files = {{"doc.dtd", entity_banner("doc") + "<!ENTITY big" + std::string(11, ' ') + entity.text +
                             " \n" + std::string(24, ' ') + ">\n" + entity_decl("after", "\"y\"")}};
  return r;
}

// The same output (more than a stream buffer) on /dev/full: writes fail during the run, and the
// failure is reported when the output is closed, without "End of run.".
row entity_text_on_a_full_disk() {
  row r;
  r.name = "entity_text_of_64_KiB_on_dev_full";
  r.args = {"-X", "doc", "/dev/full"};
  r.prepare = description("doc.skm", entity_of_64_kibibytes().description);
  r.status = 1;
  r.out = banner;
  r.err = "Cannot write output file.\n  /dev/full\n";
  return r;
}

const std::string long_argument(100 * 1024, 'a');

row input_name_of_100_kibibytes() {
  row r;
  r.name = "argument_of_100_KiB_as_input_name";
  r.args = {long_argument};
  r.status = 1;
  r.out = banner;
  r.err = "Cannot open input file.\n  " + long_argument + ".skm\n";
  return r;
}

row output_name_of_100_kibibytes() {
  row r;
  r.name = "argument_of_100_KiB_as_output_name";
  r.args = {"doc", long_argument};
  r.prepare = description("doc.skm", "doc\n");
  r.status = 1;
  r.out = banner;
  r.err = "Cannot open output file.\n  " + long_argument + "\n";
  return r;
}

// A separator of 100 KiB: the model of doc takes it after its child a, far beyond 4032 characters.
row separator_of_100_kibibytes() {
  row r;
  r.name = "argument_of_100_KiB_as_separator";
  r.args = {"-S'" + long_argument + "'", "doc"};
  r.prepare = description("doc.skm", "doc\n  a\n");
  r.status = 1;
  r.out = banner + model_too_big;
  r.files = {{"doc.dtd", dtd_header("doc") + entity_banner("doc") + element_banner +
                             element_head("%doctype;")}};
  return r;
}

// 64 KiB of random bytes (a fixed seed), with a TAB placed in the first line: the run ends while
// the file is read, and the output, already created, stays empty.
row random_bytes_with_a_tab() {
  std::mt19937 random(6);
  std::string bytes(64 * 1024, ' ');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  bytes[0] = 'x';  // a data line: not empty, not a comment
  for (std::size_t i = 0; i < 200; ++i)
    if (bytes[i] == '\n') bytes[i] = 'n';
  bytes[100] = '\t';
  bytes[199] = 'y';  // no CR before the line end
  bytes[200] = '\n';
  row r;
  r.name = "random_bytes_with_a_tab";
  r.args = {"noise"};
  r.prepare = description("noise.skm", bytes);
  r.status = 1;
  r.out = banner + "Tab character detected in line: \n" + bytes.substr(0, 200) + "\n";
  r.files = {{"noise.dtd", ""}};
  return r;
}

// 64 KiB of random bytes (a fixed seed) in which TAB, "<", the blank and the mark characters are
// replaced by x, ending with a line end: every data line (one that is not empty and does not begin
// with ";", without the CR before its line end) is an element at level 0 named by the whole line,
// NUL and bytes above 127 included; a line end every 2048 bytes keeps every line whole. -W finds no
// entity and writes nothing; it also silences the warnings about repeated names.
row random_bytes_without_tabs_or_marks() {
  std::mt19937 random(7);
  std::string bytes(64 * 1024, ' ');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = static_cast<char>(random() & 0xFF);
    if (std::string("\t< &()*+,?|").find(c) != std::string::npos) c = 'x';
    bytes[i] = i % 2048 == 2047 ? '\n' : c;
  }
  std::string listing = "\nELEMENTS:\nLevel\tName\n";
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    listing += "0\t" + line + " \n";
  }
  row r;
  r.name = "random_bytes_without_tabs_or_marks";
  r.args = {"-V", "-W", "noise"};
  r.prepare = description("noise.skm", bytes);
  r.out = banner + listing + end_of_run;
  r.files = {{"noise.awk", ""}};
  return r;
}

row unreadable_input() {
  row r;
  r.name = "input_without_read_permission";
  r.args = {"book"};
  r.prepare = [](const fs::path& work) {
    write_file(work / "book.skm", "book\n");
    fs::permissions(work / "book.skm", fs::perms::none);
  };
  r.status = 1;
  r.out = banner;
  r.err = "Cannot open input file.\n  book.skm\n";
  r.absent = {"book.dtd"};
  r.unavailable = when_root;
  return r;
}

row unwritable_output_folder() {
  row r;
  r.name = "output_folder_without_write_permission";
  r.args = {"book", "ro/book.dtd"};
  r.prepare = [](const fs::path& work) {
    write_file(work / "book.skm", "book\n");
    fs::create_directory(work / "ro");
    fs::permissions(work / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  };
  r.status = 1;
  r.out = banner;
  r.err = "Cannot open output file.\n  ro/book.dtd\n";
  r.absent = {"ro/book.dtd"};
  r.unavailable = when_root;
  return r;
}

// entity.ent is a link to /dev/full: the output is complete and closes well, the entity file,
// which receives the model of %part, fails at its close.
row entity_file_on_a_full_disk() {
  row r;
  r.name = "entity_file_on_dev_full";
  r.args = {"-G", "book"};
  r.prepare = [](const fs::path& work) {
    write_file(work / "book.skm", "book\n  %part\n    p\n");
    fs::create_symlink("/dev/full", work / "entity.ent");
  };
  r.status = 1;
  r.out = banner;
  r.err = "Cannot write entity file.\n";
  r.files = {{"book.dtd", dtd_header("book") + entity_banner("book") + element_banner +
                              element_decl("%doctype;", "(%part;)") + element_decl("p", "(#PCDATA)") +
                              attribute_banner + dtd_end}};
  return r;
}

// The output reached through a link is still the input: nothing is opened for writing.
row output_linked_to_the_input(bool symbolic) {
  row r;
  r.name = symbolic ? "output_is_a_symbolic_link_to_the_input" : "output_is_a_hard_link_to_the_input";
  r.args = {"book", "out.dtd"};
  r.prepare = [symbolic](const fs::path& work) {
    write_file(work / "book.skm", "book\n  title\n");
    if (symbolic)
      fs::create_symlink("book.skm", work / "out.dtd");
    else
      fs::create_hard_link(work / "book.skm", work / "out.dtd");
  };
  r.status = 1;
  r.out = banner;
  r.err = "Output file is the input file.\n  out.dtd\n";
  r.files = {{"book.skm", "book\n  title\n"}};
  return r;
}

// With -G the entity file is tested after the output, and before either is opened: the output is
// not created.
row entity_file_linked_to_the_input() {
  row r;
  r.name = "entity_file_is_a_link_to_the_input";
  r.args = {"-G", "book"};
  r.prepare = [](const fs::path& work) {
    write_file(work / "book.skm", "book\n");
    fs::create_symlink("book.skm", work / "entity.ent");
  };
  r.status = 1;
  r.out = banner;
  r.err = "Output file is the input file.\n  entity.ent\n";
  r.files = {{"book.skm", "book\n"}};
  r.absent = {"book.dtd"};
  return r;
}

// A description that opens but cannot be read: /proc/self/mem of the reading process fails with
// an input/output error at offset 0. The output was created before the reading and stays empty.
row input_that_cannot_be_read() {
  row r;
  r.name = "input_read_error";
  r.args = {"mem"};
  r.prepare = [](const fs::path& work) { fs::create_symlink("/proc/self/mem", work / "mem.skm"); };
  r.status = 1;
  r.out = banner;
  r.err = "Cannot read input file.\n  mem.skm\n";
  r.files = {{"mem.dtd", ""}};
  r.unavailable = []() -> std::string { return fs::exists("/proc/self/mem") ? "" : "no /proc here"; };
  return r;
}

std::vector<row> all_rows() {
  return {
      line_of_one_mebibyte(),
      nesting_2000_levels(),
      duplicates_in_the_dtd(),
      duplicates_in_the_omnimark_program(),
      entity_text_of_64_kibibytes(),
      entity_text_on_a_full_disk(),
      input_name_of_100_kibibytes(),
      output_name_of_100_kibibytes(),
      separator_of_100_kibibytes(),
      random_bytes_with_a_tab(),
      random_bytes_without_tabs_or_marks(),
      unreadable_input(),
      unwritable_output_folder(),
      entity_file_on_a_full_disk(),
      output_linked_to_the_input(false),
      output_linked_to_the_input(true),
      entity_file_linked_to_the_input(),
      input_that_cannot_be_read(),
  };
}

class bad_input : public testing::TestWithParam<row> {};

TEST_P(bad_input, gives_the_exact_status_messages_and_files) {
  const row& r = GetParam();
  if (r.unavailable) {
    const std::string reason = r.unavailable();
    if (!reason.empty()) GTEST_SKIP() << reason;
  }
  scratch_folder folder;
  if (r.prepare) r.prepare(folder.work);
  const run_result result = run_skelmar(folder, r.args);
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

INSTANTIATE_TEST_SUITE_P(rows, bad_input, testing::ValuesIn(all_rows()),
                         [](const testing::TestParamInfo<row>& info) { return info.param.name; });

}  // namespace
