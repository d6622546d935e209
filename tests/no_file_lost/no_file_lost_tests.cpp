// skelmar never loses a file: a run that fails (a fatal condition, no memory, a read or write
// error, a refusal, a signal) leaves the output and entity.ent that were there byte for byte as
// they were, and no stray file in the folder; a run that succeeds replaces each file whole, keeps
// a symbolic link a link and a file's mode (and, as root, its owner), and writes devices directly.
// The rows start the built skelmar in a fresh folder; the expected texts are built here from the
// rules of the description format and of the DTD writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

using run_program_test::read_file;
using run_program_test::scratch_folder;
using run_program_test::write_file;

// ---- the expected texts (default tag width 8) -------------------------------------------------

const std::string banner = "\nSKELMAR V2.3\nMar 07 1995\n\n";
const std::string end_of_run = "End of run.\n";

std::string dtd_header(const std::string& doc) {
  return "<!DOCTYPE " + doc + "  [ \n<!-- \n     Skeleton DTD created by SKELMAR. \n\n" +
         "     CAUTION: This DTD probably needs editing before use!!!\n-->\n" +
         "\n                <!-- ENTITIES    -->\n<!ENTITY % doctype \"" + doc +
         "\"\t-- Document type GI -->\n\n" +
         "\n                <!-- ELEMENTS    -->\n<!--      ELEMENTS       MIN  CONTENT -->\n";
}

const std::string dtd_footer =
    "\n                <!-- ATTRIBUTES  -->\n"
    "<!--      ELEMENT        NAME         VALUE          DEFAULT -->\n]>\n";

std::string element_decl(const std::string& name, const std::string& model) {
  const std::size_t pad = name.size() < 14 ? 14 - name.size() : 0;
  return "<!ELEMENT " + name + std::string(pad, ' ') + " - - " + model + "  >\n";
}

std::string entity_line(const std::string& name, const std::string& model) {
  return "<!ENTITY % " + name + " \"" + model + "\" >\n";
}

// The description most rows start from: book holds the parameter entity part (of p) and title.
const std::string book_skm = "book\n  %part\n    p\n  title\n";
const std::string book_dtd = dtd_header("book") + element_decl("%doctype;", "(%part;,title)") +
                             element_decl("p", "(#PCDATA)") + element_decl("title", "(#PCDATA)") +
                             dtd_footer;
const std::string book_ent = entity_line("part", "(p)");

// What the folder held before the run: a DTD edited by hand and an entity file.
const std::string old_dtd = "<!-- book.dtd, edited by hand for days -->\n";
const std::string old_ent = "<!ENTITY % old \"(kept)\" >\n";

// ---- starting skelmar ---------------------------------------------------------------------------

std::string unprivileged_user() {
  if (geteuid() != 0) return "";  // already unprivileged: the runs keep this user
  if (getpwnam("nobody") == nullptr) return "-";
  for (const char* tool : {"/usr/bin/setpriv", "/bin/setpriv"})
    if (access(tool, X_OK) == 0) return tool;
  return "-";
}

bool can_run_unprivileged() { return unprivileged_user() != "-"; }

uid_t nobody_uid() { return geteuid() == 0 ? getpwnam("nobody")->pw_uid : geteuid(); }
gid_t nobody_gid() { return geteuid() == 0 ? getpwnam("nobody")->pw_gid : getegid(); }

// Gives the unprivileged user of the runs the folder (and what prepare put in it).
void hand_over(const fs::path& path) {
  if (chown(path.c_str(), nobody_uid(), nobody_gid()) != 0) ADD_FAILURE() << "chown " << path;
}

struct launch {
  std::vector<std::string> args;
  bool unprivileged = false;       // as nobody when the tests run as root
  long file_size_limit = 0;        // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored; 0: none
  bool close_standard_in = false;  // <&-
  bool close_standard_out = false; // >&-
  bool close_standard_error = false;  // 2>&-
  std::string standard_out;        // a file for standard output; empty: the scratch file
  bool standard_out_broken_pipe = false;  // a pipe whose reader is gone, SIGPIPE ignored
};

launch plain(std::vector<std::string> args) {
  launch how;
  how.args = std::move(args);
  return how;
}

struct outcome {
  int exit_code = -1;    // the status of a run that ended by itself
  int signal_number = 0; // the signal that ended it, or 0
  std::string out;
  std::string err;
};

pid_t start_skelmar(const scratch_folder& folder, const launch& how) {
  const std::string out_path = (folder.scratch / "stdout").string();
  const std::string err_path = (folder.scratch / "stderr").string();
  int pipe_ends[2] = {-1, -1};
  if (how.standard_out_broken_pipe && pipe(pipe_ends) != 0) return -1;
  std::vector<std::string> argv_text;
  const std::string user = how.unprivileged ? unprivileged_user() : "";
  if (!user.empty()) {
    argv_text = {user, "--reuid=" + std::to_string(nobody_uid()),
                 "--regid=" + std::to_string(nobody_gid()), "--clear-groups", "--"};
  }
  argv_text.push_back(SKELMAR_PATH);
  argv_text.insert(argv_text.end(), how.args.begin(), how.args.end());
  pid_t child = fork();
  if (child != 0) {
    if (pipe_ends[0] >= 0) {
      close(pipe_ends[0]);
      close(pipe_ends[1]);
    }
    return child;
  }
  if (chdir(folder.work.c_str()) != 0) _exit(127);
  int in = open("/dev/null", O_RDONLY);
  const std::string out_name = how.standard_out.empty() ? out_path : how.standard_out;
  int out = how.standard_out_broken_pipe ? pipe_ends[1] : open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0) _exit(127);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (how.standard_out_broken_pipe) {
    close(pipe_ends[0]);  // no reader left
    signal(SIGPIPE, SIG_IGN);
  }
  if (how.close_standard_in) close(0);
  if (how.close_standard_out) close(1);
  if (how.close_standard_error) close(2);
  if (how.file_size_limit > 0) {
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(how.file_size_limit);
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
  }
  umask(022);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

outcome wait_for_skelmar(const scratch_folder& folder, pid_t child) {
  outcome result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the run did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal_number = WTERMSIG(status);
  result.out = read_file(folder.scratch / "stdout");
  result.err = read_file(folder.scratch / "stderr");
  return result;
}

outcome run_skelmar(const scratch_folder& folder, const launch& how) {
  return wait_for_skelmar(folder, start_skelmar(folder, how));
}

// Every name under the folder, sub-folders included, relative to it.
std::set<std::string> list_folder(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(entry.path().lexically_relative(folder).string());
  return names;
}

std::string show(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += " " + name;
  return text;
}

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

mode_t mode_of(const fs::path& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

// ---- the table of failed runs -------------------------------------------------------------------

// One way a run fails. Each row runs twice: once without -G (the old output must survive) and
// once with -G (the old output and the old entity.ent must survive); rows that are about -G
// itself run with it only.
struct failure {
  std::string name;
  std::vector<std::string> args;  // -G is put in front for the entity.ent run
  std::string description = book_skm;
  std::function<void(const fs::path& work)> prepare;  // more files, links, modes
  std::string out = banner;  // the whole standard output
  std::string err;           // the whole standard error
  std::set<std::string> extra;  // names in the folder besides book.skm, book.dtd and entity.ent
  long file_size_limit = 0;
  bool unprivileged = false;
  bool entity_file_only = false;
  int signal_number = 0;  // sent once the temporary is there; the run must end by it
  bool large_input = false;  // the description is large_description()
  bool entity_file_is_a_folder = false;  // prepare put a folder in its place
  bool with_entity_file = false;  // set for the second run of a row
};

void PrintTo(const failure& f, std::ostream* os) { *os << f.name; }

// A name of 4031 characters: "(" + name + ")" is one more than the 4032 a content model may hold.
const std::string long_name = std::string(4031, 'n');

// 3000 more elements at level 0: a DTD of some 130 KB, more than the file size limit lets through.
std::string many_elements() {
  std::string text = book_skm;
  for (int i = 0; i < 3000; ++i) text += "e" + std::to_string(i) + "\n";
  return text;
}

// A description large enough that a run lasts well beyond the moment its temporary appears.
const std::string& large_description() {
  static const std::string text = [] {
    std::string result = "book\n";
    for (int i = 0; i < 600000; ++i) result += "%p" + std::to_string(i) + "\n  a" + std::to_string(i) + "\n";
    return result;
  }();
  return text;
}

std::vector<failure> failures() {
  std::vector<failure> rows;
  auto add = [&rows](failure f) { rows.push_back(std::move(f)); };
  {
    failure f;
    f.name = "tab_in_a_data_line";
    f.args = {"book"};
    f.description = book_skm + "  ti\tle\n";
    f.out = banner + "Tab character detected in line: \n  ti\tle\n";
    add(f);
  }
  {
    failure f;
    f.name = "marks_longer_than_15";
    f.args = {"book"};
    f.description = book_skm + "  z,,,,,,,,,,,,,,,,\n";
    f.out = banner + "create_element: cm_string length > 15\n";
    add(f);
  }
  {
    failure f;
    f.name = "content_model_too_big";
    f.args = {"book"};
    f.description = book_skm + "  big\n    " + long_name + "\n";
    f.out = banner + "create_content_model: Content Model too big!\nelement: big\n";
    add(f);
  }
  {
    failure f;
    f.name = "read_error";
    f.args = {"mem", "book.dtd"};
    f.prepare = [](const fs::path& work) { fs::create_symlink("/proc/self/mem", work / "mem.skm"); };
    f.err = "Cannot read input file.\n  mem.skm\n";
    f.extra = {"mem.skm"};
    add(f);
  }
  {
    failure f;
    f.name = "file_size_limit_part_way";
    f.args = {"book"};
    f.description = many_elements();
    f.file_size_limit = 64 * 1024;
    f.err = "Cannot write output file.\n  book.dtd\n";
    add(f);
  }
  const std::pair<int, const char*> signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  for (const auto& [signal_number, signal_name] : signals) {
    failure f;
    f.name = std::string(signal_name) + "_during_a_large_run";
    f.args = {"book"};
    f.large_input = true;
    f.signal_number = signal_number;
    add(f);
  }
  {
    failure f;
    f.name = "input_as_output";
    f.args = {"book", "book.skm"};
    f.err = "Output file is the input file.\n  book.skm\n";
    add(f);
  }
  {
    failure f;
    f.name = "entity_file_as_output";
    f.args = {"book", "entity.ent"};
    f.err = "Output file is the entity file.\n  entity.ent\n";
    f.entity_file_only = true;
    add(f);
  }
  {
    failure f;
    f.name = "entity_file_as_output_through_a_link";
    f.args = {"book", "ent.link"};
    f.prepare = [](const fs::path& work) { fs::create_symlink("entity.ent", work / "ent.link"); };
    f.err = "Output file is the entity file.\n  ent.link\n";
    f.extra = {"ent.link"};
    f.entity_file_only = true;
    add(f);
  }
  {
    failure f;
    f.name = "output_on_dev_full";
    f.args = {"book", "/dev/full"};
    f.err = "Cannot write output file.\n  /dev/full\n";
    add(f);
  }
  {
    failure f;
    f.name = "output_without_write_permission";
    f.args = {"book"};
    f.prepare = [](const fs::path& work) { fs::permissions(work / "book.dtd", fs::perms(0444)); };
    f.err = "Cannot open output file.\n  book.dtd\n";
    f.unprivileged = true;
    add(f);
  }
  {
    failure f;
    f.name = "output_folder_without_write_permission";
    f.args = {"book", "ro/new.dtd"};
    f.prepare = [](const fs::path& work) {
      fs::create_directory(work / "ro");
      hand_over(work / "ro");
      fs::permissions(work / "ro", fs::perms(0555));
    };
    f.err = "Cannot open output file.\n  ro/new.dtd\n";
    f.extra = {"ro"};
    f.unprivileged = true;
    add(f);
  }
  {
    failure f;
    f.name = "entity_file_is_a_folder";
    f.args = {"book"};
    f.prepare = [](const fs::path& work) {
      fs::remove(work / "entity.ent");
      fs::create_directory(work / "entity.ent");
    };
    f.err = "Cannot open entity file.\n";
    f.entity_file_is_a_folder = true;
    f.entity_file_only = true;
    add(f);
  }
  {
    failure f;
    f.name = "entity_file_without_write_permission";
    f.args = {"book"};
    f.prepare = [](const fs::path& work) { fs::permissions(work / "entity.ent", fs::perms(0444)); };
    f.err = "Cannot open entity file.\n";
    f.unprivileged = true;
    f.entity_file_only = true;
    add(f);
  }
  return rows;
}

// The rows with the runs they make: every row alone, then again with -G where that applies.
std::vector<failure> failure_runs() {
  std::vector<failure> runs;
  for (failure f : failures()) {
    if (!f.entity_file_only) runs.push_back(f);
    f.with_entity_file = true;
    f.name += "_with_entity_file";
    f.args.insert(f.args.begin(), "-G");
    runs.push_back(f);
  }
  return runs;
}

// Waits until the run has made its temporary in folder.
bool wait_for_temporary(const fs::path& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind(".skelmar-", 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

class failed_run : public testing::TestWithParam<failure> {};

TEST_P(failed_run, leaves_the_old_files_and_no_stray_file) {
  const failure& f = GetParam();
  if (f.unprivileged && !can_run_unprivileged()) GTEST_SKIP() << "no unprivileged user to run as";
  scratch_folder folder;
  const fs::path& work = folder.work;
  write_file(work / "book.skm", f.large_input ? large_description() : f.description);
  write_file(work / "book.dtd", old_dtd);
  write_file(work / "entity.ent", old_ent);
  if (f.unprivileged) {
    fs::permissions(folder.root, fs::perms(0755));
    for (const char* name : {"", "book.skm", "book.dtd", "entity.ent"}) hand_over(work / name);
  }
  if (f.prepare) f.prepare(work);

  launch how;
  how.args = f.args;
  how.unprivileged = f.unprivileged;
  how.file_size_limit = f.file_size_limit;
  outcome result;
  if (f.signal_number) {
    pid_t child = start_skelmar(folder, how);
    ASSERT_TRUE(wait_for_temporary(work)) << "no temporary appeared";
    kill(child, f.signal_number);
    result = wait_for_skelmar(folder, child);
    ASSERT_EQ(result.signal_number, f.signal_number)
        << "the run was not ended by the signal (exit status " << result.exit_code << ")";
  } else {
    result = run_skelmar(folder, how);
    EXPECT_EQ(result.signal_number, 0);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(same_text(result.out, f.out)) << "standard output";
    EXPECT_TRUE(same_text(result.err, f.err)) << "standard error";
  }
  EXPECT_TRUE(same_text(read_file(work / "book.dtd"), old_dtd)) << "book.dtd";
  if (!f.entity_file_is_a_folder) {
    EXPECT_TRUE(same_text(read_file(work / "entity.ent"), old_ent)) << "entity.ent";
  }
  std::set<std::string> expected = {"book.skm", "book.dtd", "entity.ent"};
  expected.insert(f.extra.begin(), f.extra.end());
  EXPECT_EQ(show(list_folder(work)), show(expected)) << "the folder afterwards";
}

INSTANTIATE_TEST_SUITE_P(rows, failed_run, testing::ValuesIn(failure_runs()),
                         [](const testing::TestParamInfo<failure>& info) { return info.param.name; });

// No memory at any allocation of a run with -G: whatever allocation fails, the old files stay.
TEST(failed_run, no_memory_at_any_allocation_leaves_the_old_files) {
  scratch_folder folder;
  const fs::path& work = folder.work;
  write_file(work / "book.skm", book_skm);
  constexpr long most_allocations = 5000;
  long n = 1;
  for (; n < most_allocations; ++n) {
    write_file(work / "book.dtd", old_dtd);
    write_file(work / "entity.ent", old_ent);
    run_program_test::run_request request;
    request.program = ALLOC_FAIL_SKELMAR;
    request.name = "skelmar";
    request.args = {"-G", "-V", "book"};
    request.env = {"SKELMAR_FAIL_AT=" + std::to_string(n)};
    const run_program_test::run_result result = run_program_test::run_program(folder, request);
    if (result.status == 0) break;  // n is past the last allocation
    ASSERT_EQ(result.status, 1) << "allocation " << n;
    ASSERT_EQ(read_file(work / "book.dtd"), old_dtd) << "allocation " << n;
    ASSERT_EQ(read_file(work / "entity.ent"), old_ent) << "allocation " << n;
    ASSERT_EQ(show(list_folder(work)), " book.dtd book.skm entity.ent") << "allocation " << n;
  }
  EXPECT_GT(n, 10) << "the run made hardly any allocation";
  EXPECT_LT(n, most_allocations) << "the run never completed";
  EXPECT_EQ(read_file(work / "book.dtd"), book_dtd);
  EXPECT_EQ(read_file(work / "entity.ent"), book_ent);
}

// ---- runs that succeed ----------------------------------------------------------------------------

struct good_folder {
  scratch_folder folder;
  const fs::path& work = folder.work;
  good_folder() {
    write_file(work / "book.skm", book_skm);
  }
};

// The standard descriptors closed: no file takes descriptor 0, 1 or 2, so neither the banner nor
// the warning about the repeated title gets into the DTD; the run itself is complete.
TEST(closed_descriptors, keep_the_banner_and_the_warnings_out_of_the_files) {
  for (int closed = 0; closed < 2; ++closed) {
    good_folder g;
    write_file(g.work / "book.skm", book_skm + "  title\n");
    launch how;
    how.args = {"-G", "book"};
    how.close_standard_in = true;
    how.close_standard_error = true;
    how.close_standard_out = closed == 1;
    const outcome result = run_skelmar(g.folder, how);
    EXPECT_EQ(result.exit_code, 0) << (closed ? "<&- >&- 2>&-" : "<&- 2>&-");
    EXPECT_EQ(result.out, closed ? "" : banner + end_of_run);
    EXPECT_TRUE(same_text(read_file(g.work / "book.dtd"),
                          dtd_header("book") + element_decl("%doctype;", "(%part;,title,title)") +
                              element_decl("p", "(#PCDATA)") + element_decl("title", "(#PCDATA)") +
                              dtd_footer));
    EXPECT_EQ(read_file(g.work / "entity.ent"), book_ent);
    EXPECT_EQ(show(list_folder(g.work)), " book.dtd book.skm entity.ent");
  }
}

// Two -G runs at once into one output and one entity.ent: each file ends whole, from one run.
TEST(concurrent_runs, leave_each_file_whole_from_one_of_them) {
  constexpr int lines = 40000;
  std::string description[2];
  std::string dtd[2];
  std::string entities[2];
  for (int run = 0; run < 2; ++run) {
    const std::string letter = run == 0 ? "a" : "b";
    description[run] = "book\n";
    dtd[run] = dtd_header("book") + element_decl("%doctype;", "(#PCDATA)");
    for (int i = 0; i < lines; ++i) {
      const std::string child = letter + std::to_string(i);
      description[run] += "%" + letter + "p" + std::to_string(i) + "\n  " + child + "\n";
      dtd[run] += element_decl(child, "(#PCDATA)");
      entities[run] += entity_line(letter + "p" + std::to_string(i), "(" + child + ")");
    }
    dtd[run] += dtd_footer;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    good_folder g;
    write_file(g.work / "a.skm", description[0]);
    write_file(g.work / "b.skm", description[1]);
    write_file(g.work / "out.dtd", old_dtd);
    write_file(g.work / "entity.ent", old_ent);
    fs::create_directory(g.folder.scratch / "b");
    launch first;
    first.args = {"-G", "a", "out.dtd"};
    launch second;
    second.args = {"-G", "b", "out.dtd"};
    second.standard_out = (g.folder.scratch / "b" / "stdout").string();
    pid_t one = start_skelmar(g.folder, first);
    pid_t two = start_skelmar(g.folder, second);
    EXPECT_EQ(wait_for_skelmar(g.folder, one).exit_code, 0);
    EXPECT_EQ(wait_for_skelmar(g.folder, two).exit_code, 0);
    const std::string out = read_file(g.work / "out.dtd");
    const std::string ent = read_file(g.work / "entity.ent");
    EXPECT_TRUE(out == dtd[0] || out == dtd[1]) << "out.dtd is from neither run, " << out.size() << " bytes";
    EXPECT_TRUE(ent == entities[0] || ent == entities[1]) << "entity.ent is from neither run";
    EXPECT_EQ(show(list_folder(g.work)), " a.skm b.skm book.skm entity.ent out.dtd");
  }
}

// A symbolic link as the output stays a link, with the same text; the file it leads to is
// replaced, and the folder of that file gets no stray file either. A failed run leaves the file.
TEST(symbolic_link_output, stays_a_link_and_its_target_is_replaced) {
  for (bool fails : {false, true}) {
    good_folder g;
    if (fails) write_file(g.work / "book.skm", book_skm + "  ti\tle\n");
    write_file(g.work / "real" / "target.dtd", old_dtd);
    fs::create_symlink("real/target.dtd", g.work / "book.dtd");
    fs::create_symlink("book.dtd", g.work / "second.link");
    launch how;
    how.args = {"book", "second.link"};
    const outcome result = run_skelmar(g.folder, how);
    EXPECT_EQ(result.exit_code, fails ? 1 : 0);
    EXPECT_TRUE(fs::is_symlink(g.work / "book.dtd"));
    EXPECT_TRUE(fs::is_symlink(g.work / "second.link"));
    EXPECT_EQ(fs::read_symlink(g.work / "book.dtd"), "real/target.dtd");
    EXPECT_EQ(fs::read_symlink(g.work / "second.link"), "book.dtd");
    EXPECT_TRUE(same_text(read_file(g.work / "real" / "target.dtd"), fails ? old_dtd : book_dtd));
    EXPECT_EQ(show(list_folder(g.work)), " book.dtd book.skm real real/target.dtd second.link");
  }
}

// A link to a file that does not exist yet: the file is made where the link leads.
TEST(symbolic_link_output, to_a_missing_file_makes_the_file) {
  good_folder g;
  fs::create_directory(g.work / "real");
  fs::create_symlink("real/target.dtd", g.work / "book.dtd");
  const outcome result = run_skelmar(g.folder, plain({"book"}));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(g.work / "book.dtd"));
  EXPECT_EQ(read_file(g.work / "real" / "target.dtd"), book_dtd);
  EXPECT_EQ(show(list_folder(g.work)), " book.dtd book.skm real real/target.dtd");
}

// The replaced files keep their modes, run by an unprivileged user; a new file gets the mode
// that the umask (022) leaves of 0666.
TEST(permissions, are_kept_by_the_replaced_files) {
  if (!can_run_unprivileged()) GTEST_SKIP() << "no unprivileged user to run as";
  good_folder g;
  fs::permissions(g.folder.root, fs::perms(0755));
  write_file(g.work / "book.dtd", old_dtd);
  write_file(g.work / "entity.ent", old_ent);
  for (const char* name : {"", "book.skm", "book.dtd", "entity.ent"}) hand_over(g.work / name);
  fs::permissions(g.work / "book.dtd", fs::perms(0640));
  fs::permissions(g.work / "entity.ent", fs::perms(0604));
  launch how;
  how.args = {"-G", "book"};
  how.unprivileged = true;
  EXPECT_EQ(run_skelmar(g.folder, how).exit_code, 0);
  EXPECT_EQ(mode_of(g.work / "book.dtd") & 07777, 0640u);
  EXPECT_EQ(mode_of(g.work / "entity.ent") & 07777, 0604u);
  EXPECT_EQ(read_file(g.work / "book.dtd"), book_dtd);
  EXPECT_EQ(read_file(g.work / "entity.ent"), book_ent);
  how.args = {"book", "new.dtd"};
  EXPECT_EQ(run_skelmar(g.folder, how).exit_code, 0);
  EXPECT_EQ(mode_of(g.work / "new.dtd") & 07777, 0644u);
  EXPECT_EQ(show(list_folder(g.work)), " book.dtd book.skm entity.ent new.dtd");
}

// Run as root, a replaced file keeps its owner and group too.
TEST(permissions, keep_owner_and_group_when_run_as_root) {
  if (geteuid() != 0 || getpwnam("nobody") == nullptr) GTEST_SKIP() << "not root, or no nobody";
  good_folder g;
  write_file(g.work / "book.dtd", old_dtd);
  hand_over(g.work / "book.dtd");
  fs::permissions(g.work / "book.dtd", fs::perms(0640));
  EXPECT_EQ(run_skelmar(g.folder, plain({"book"})).exit_code, 0);
  struct stat status {};
  ASSERT_EQ(stat((g.work / "book.dtd").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, nobody_uid());
  EXPECT_EQ(status.st_gid, nobody_gid());
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(g.work / "book.dtd"), book_dtd);
}

// A writable file in a folder where no temporary can be made is written in place, as before.
TEST(permissions, writable_file_in_a_closed_folder_is_written_in_place) {
  if (!can_run_unprivileged()) GTEST_SKIP() << "no unprivileged user to run as";
  good_folder g;
  fs::permissions(g.folder.root, fs::perms(0755));
  write_file(g.work / "ro" / "book.dtd", old_dtd);
  hand_over(g.work / "ro" / "book.dtd");
  hand_over(g.work / "ro");
  fs::permissions(g.work / "ro", fs::perms(0555));
  struct stat before {};
  ASSERT_EQ(stat((g.work / "ro" / "book.dtd").c_str(), &before), 0);
  launch how;
  how.args = {"book", "ro/book.dtd"};
  how.unprivileged = true;
  EXPECT_EQ(run_skelmar(g.folder, how).exit_code, 0);
  EXPECT_EQ(read_file(g.work / "ro" / "book.dtd"), book_dtd);
  struct stat after {};
  ASSERT_EQ(stat((g.work / "ro" / "book.dtd").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not written in place";
  EXPECT_EQ(show(list_folder(g.work)), " book.skm ro ro/book.dtd");
}

// /dev/null as the output stays the device.
TEST(devices, dev_null_as_output_stays_a_device) {
  good_folder g;
  const outcome result = run_skelmar(g.folder, plain({"-G", "book", "/dev/null"}));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, banner + end_of_run);
  EXPECT_TRUE(S_ISCHR(mode_of("/dev/null")));
  EXPECT_EQ(read_file(g.work / "entity.ent"), book_ent);
  EXPECT_EQ(show(list_folder(g.work)), " book.skm entity.ent");
}

// The console fails, the files do not: each is complete and stays; the status is 1.
TEST(console, a_write_error_on_standard_output_is_reported) {
  for (bool pipe : {false, true}) {
    good_folder g;
    launch how;
    how.args = {"-G", "book"};
    if (pipe)
      how.standard_out_broken_pipe = true;
    else
      how.standard_out = "/dev/full";
    const outcome result = run_skelmar(g.folder, how);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, std::string("skelmar: write error on standard output: ") +
                              (pipe ? "Broken pipe" : "No space left on device") + "\n");
    EXPECT_EQ(read_file(g.work / "book.dtd"), book_dtd);
    EXPECT_EQ(read_file(g.work / "entity.ent"), book_ent);
    EXPECT_EQ(show(list_folder(g.work)), " book.dtd book.skm entity.ent");
  }
}

}  // namespace
