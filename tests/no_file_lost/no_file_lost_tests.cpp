// skelmar never loses a file: a run that fails (a fatal condition, no memory, a read or write
// error, a refusal, a signal) leaves the output and entity.ent that were there byte for byte as
// they were, and no stray file in the folder, also where the folder takes no temporary and the
// files are written in place; a run that succeeds replaces each file whole, keeps a symbolic link
// a link and a file's mode (and, as root, its owner), and writes devices directly.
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
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "compare_text.h"
#include "run_program.h"
#include "skelmar_texts.h"

namespace fs = std::filesystem;

namespace {

using run_program_test::read_file;
using run_program_test::run_request;
using run_program_test::run_result;
using run_program_test::running_program;
using run_program_test::same_text;
using run_program_test::scratch_folder;
using run_program_test::start_program;
using run_program_test::write_file;
using skelmar_texts::banner;
using skelmar_texts::dtd_end;
using skelmar_texts::dtd_start;
using skelmar_texts::end_of_run;

// ---- the expected texts (default tag width 8) -------------------------------------------------

std::string element_decl(const std::string& name, const std::string& model) {
  const std::size_t pad = name.size() < 14 ? 14 - name.size() : 0;
  return "<!ELEMENT " + name + std::string(pad, ' ') + " - - " + model + "  >\n";
}

std::string entity_line(const std::string& name, const std::string& model) {
  return "<!ENTITY % " + name + " \"" + model + "\" >\n";
}

// The description most rows start from: book holds the parameter entity part (of p) and title.
const std::string book_skm = "book\n  %part\n    p\n  title\n";
const std::string book_dtd = dtd_start("book") + element_decl("%doctype;", "(%part;,title)") +
                             element_decl("p", "(#PCDATA)") + element_decl("title", "(#PCDATA)") +
                             dtd_end;
const std::string book_ent = entity_line("part", "(p)");

// What the folder held before the run: a DTD edited by hand and an entity file.
const std::string old_dtd = "<!-- book.dtd, edited by hand for days -->\n";
const std::string old_ent = "<!ENTITY % old \"(kept)\" >\n";

// ---- starting skelmar ---------------------------------------------------------------------------

// The runs that must not be root run as nobody when the tests run as root, and as the tests'
// own user otherwise.
uid_t nobody_uid() { return geteuid() == 0 ? getpwnam("nobody")->pw_uid : geteuid(); }
gid_t nobody_gid() { return geteuid() == 0 ? getpwnam("nobody")->pw_gid : getegid(); }

// Why the unprivileged runs cannot be made here, or nothing: as root they need the user nobody,
// and a place from which nobody can start skelmar.
std::string why_not_unprivileged() {
  if (geteuid() != 0) return "";
  if (getpwnam("nobody") == nullptr) return "no unprivileged user to run as";
  std::string why_not;
  run_program_test::program_for_user(SKELMAR_PATH, {nobody_uid(), nobody_gid()}, why_not);
  return why_not;
}

// Gives the unprivileged user of the runs the folder (and what prepare put in it).
void hand_over(const fs::path& path) {
  if (chown(path.c_str(), nobody_uid(), nobody_gid()) != 0) ADD_FAILURE() << "chown " << path;
}

// A run of the built skelmar with args, standard input from /dev/null, LC_ALL=C.UTF-8 and umask
// 022, never under GOLDEN_WRAPPER: the signals, limits and users of these runs are for skelmar
// itself. unprivileged: as nobody when the tests run as root.
run_request skelmar_request(std::vector<std::string> args, bool unprivileged = false) {
  run_request request;
  request.program = SKELMAR_PATH;
  request.name = "skelmar";
  request.args = std::move(args);
  request.env = {"LC_ALL=C.UTF-8"};
  request.wrapped = false;
  request.creation_mask = 022;
  if (unprivileged && geteuid() == 0) {
    request.user = run_program_test::user_ids{nobody_uid(), nobody_gid()};
    std::string why_not;
    request.program = run_program_test::program_for_user(SKELMAR_PATH, *request.user, why_not);
  }
  return request;
}

run_result finish_skelmar(const running_program& running) {
  const run_result result = run_program_test::finish_program(running);
  if (result.timed_out) ADD_FAILURE() << "the run did not end";
  return result;
}

run_result run_skelmar(const scratch_folder& folder, const run_request& request) {
  return finish_skelmar(start_program(folder, request));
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

mode_t mode_of(const fs::path& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

// A tmpfs mounted over folder with options (its size, its number of inodes), in a mount
// namespace of this test process's own; why_not says why none could be made.
struct small_file_system {
  fs::path folder;
  bool mounted = false;
  std::string why_not;
  small_file_system(const fs::path& where, const std::string& options) : folder(where) {
    if (geteuid() != 0) {
      why_not = "mounting a small file system needs root";
      return;
    }
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why_not = std::string("no mount namespace of this test's own: ") + std::strerror(errno);
      return;
    }
    if (mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_not = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted = true;
  }
  ~small_file_system() {
    if (mounted) umount2(folder.c_str(), MNT_DETACH);
  }
  small_file_system(const small_file_system&) = delete;
  small_file_system& operator=(const small_file_system&) = delete;
};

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
  bool closed_folder = false;  // the folder takes no temporary: the files are written in place
  bool as_root = false;        // prepare gives files to another user, which only root can do
  bool with_entity_file = false;  // set for the second run of a row
};

void PrintTo(const failure& f, std::ostream* os) { *os << f.name; }

// A name of 4031 characters: "(" + name + ")" is one more than the 4032 a content model may hold.
const std::string long_name = std::string(4031, 'n');

// 3000 more elements at level 0: a DTD of some 130 KB, more than the file size limit lets through;
// 100 parameter entities among them make entity.ent (with -G) some 2 KB, which it lets through.
std::string many_elements() {
  std::string text = book_skm;
  for (int i = 0; i < 3000; ++i) {
    if (i % 30 == 0) text += "%q" + std::to_string(i) + "\n  ";
    text += "e" + std::to_string(i) + "\n";
  }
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
  // The signals whose default action ends the run (SIGKILL aside): each removes the temporaries.
  const std::pair<int, const char*> signals[] = {
      {SIGINT, "SIGINT"},       {SIGTERM, "SIGTERM"},         {SIGHUP, "SIGHUP"},
      {SIGALRM, "SIGALRM"},     {SIGUSR1, "SIGUSR1"},         {SIGUSR2, "SIGUSR2"},
      {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"},         {SIGXCPU, "SIGXCPU"},
      {SIGPOLL, "SIGPOLL"},     {SIGPWR, "SIGPWR"},           {SIGSTKFLT, "SIGSTKFLT"},
      {SIGRTMIN, "SIGRTMIN"},   {SIGRTMIN + 5, "SIGRTMIN_5"}, {SIGRTMAX, "SIGRTMAX"}};
  for (const auto& [signal_number, signal_name] : signals) {
    failure f;
    f.name = std::string(signal_name) + "_during_a_large_run";
    f.args = {"book"};
    f.large_input = true;
    f.signal_number = signal_number;
    add(f);
  }
  // A symbolic link in a sticky folder that anyone may write, planted there by another user
  // (nobody) and run by root: refused wherever it stands in a chain of links (the others are
  // root's), and as a link to a folder on the way. The file it leads to is book.dtd.
  const auto plant = [](const fs::path& link, const std::string& target, bool planted) {
    fs::create_symlink(target, link);
    if (planted && lchown(link.c_str(), nobody_uid(), nobody_gid()) != 0) ADD_FAILURE() << "lchown " << link;
  };
  for (int planted_hop = 1; planted_hop <= 3; ++planted_hop) {
    failure f;
    f.name =
        "link_planted_by_another_user_at_hop_" + std::to_string(planted_hop) + "_of_3_in_a_sticky_folder";
    f.args = {"book", "shared/one"};
    f.prepare = [plant, planted_hop](const fs::path& work) {
      fs::create_directory(work / "shared");
      fs::permissions(work / "shared", fs::perms(01777));
      plant(work / "shared" / "one", "two", planted_hop == 1);
      plant(work / "shared" / "two", "three", planted_hop == 2);
      plant(work / "shared" / "three", "../book.dtd", planted_hop == 3);
    };
    f.err = "Cannot open output file.\n  shared/one\n";
    f.extra = {"shared", "shared/one", "shared/two", "shared/three"};
    f.as_root = true;
    add(f);
  }
  {
    failure f;
    f.name = "folder_link_planted_by_another_user_in_a_sticky_folder";
    f.args = {"book", "shared/up/book.dtd"};
    f.prepare = [plant](const fs::path& work) {
      fs::create_directory(work / "shared");
      fs::permissions(work / "shared", fs::perms(01777));
      plant(work / "shared" / "up", "..", true);
    };
    f.err = "Cannot open output file.\n  shared/up/book.dtd\n";
    f.extra = {"shared", "shared/up"};
    f.as_root = true;
    add(f);
  }
  {
    failure f;
    f.name = "entity_file_a_link_planted_by_another_user_in_a_sticky_folder";
    f.args = {"book", "new.dtd"};
    f.prepare = [plant](const fs::path& work) {
      fs::create_directory(work / "kept");
      fs::rename(work / "entity.ent", work / "kept" / "entity.ent");
      fs::permissions(work, fs::perms(01777));
      plant(work / "entity.ent", "kept/entity.ent", true);
    };
    f.err = "Cannot open entity file.\n";
    f.extra = {"kept", "kept/entity.ent"};
    f.as_root = true;
    f.entity_file_only = true;
    add(f);
  }
  // A writable book.dtd and entity.ent in a folder that takes no temporary, run by a user whom
  // the folder's mode stops: the run that fails never writes them.
  for (failure f : std::vector<failure>(rows)) {
    if (f.name != "tab_in_a_data_line" && f.name != "content_model_too_big" &&
        f.name != "file_size_limit_part_way" && f.name != "SIGTERM_during_a_large_run")
      continue;
    f.name += "_in_a_closed_folder";
    f.closed_folder = true;
    f.unprivileged = true;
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

// Waits until the run has opened the file at path (the run that writes it in place opens it at
// the start and writes it at the end).
bool wait_for_open_file(pid_t pid, const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(descriptors, error))
      if (fs::read_symlink(entry.path(), error) == path) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// Waits until the run has made its temporary in folder (or count of them).
bool wait_for_temporary(const fs::path& folder, int count = 1) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    int found = 0;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind(".skelmar-", 0) == 0) ++found;
    if (found >= count) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

class failed_run : public testing::TestWithParam<failure> {};

TEST_P(failed_run, leaves_the_old_files_and_no_stray_file) {
  const failure& f = GetParam();
  if (f.unprivileged && !why_not_unprivileged().empty()) GTEST_SKIP() << why_not_unprivileged();
  if (f.as_root && (geteuid() != 0 || getpwnam("nobody") == nullptr))
    GTEST_SKIP() << "giving a link to another user (nobody) needs root";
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
  if (f.closed_folder) fs::permissions(work, fs::perms(0555));

  run_request request = skelmar_request(f.args, f.unprivileged);
  if (f.file_size_limit > 0) {
    request.limits = {{RLIMIT_FSIZE, static_cast<rlim_t>(f.file_size_limit)}};
    request.ignored_signals = {SIGXFSZ};
  }
  run_result result;
  if (f.signal_number) {
    request.limits.push_back({RLIMIT_CORE, 0});  // the signals that dump core leave no core file
    const running_program child = start_program(folder, request);
    if (f.closed_folder) {
      ASSERT_TRUE(wait_for_open_file(child.pid, work / "book.dtd")) << "book.dtd was not opened";
    } else {
      ASSERT_TRUE(wait_for_temporary(work)) << "no temporary appeared";
    }
    kill(child.pid, f.signal_number);
    result = finish_skelmar(child);
    ASSERT_EQ(result.signal_number, f.signal_number)
        << "the run was not ended by the signal (exit status " << result.status << ")";
  } else {
    result = run_skelmar(folder, request);
    EXPECT_EQ(result.signal_number, 0);
    EXPECT_EQ(result.status, 1);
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
    run_request request;
    request.program = ALLOC_FAIL_SKELMAR;
    request.name = "skelmar";
    request.args = {"-G", "-V", "book"};
    request.env = {"SKELMAR_FAIL_AT=" + std::to_string(n)};
    const run_result result = run_program_test::run_program(folder, request);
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
    run_request request = skelmar_request({"-G", "book"});
    request.closed_descriptors = closed == 1 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2};
    const run_result result = run_skelmar(g.folder, request);
    EXPECT_EQ(result.status, 0) << (closed ? "<&- >&- 2>&-" : "<&- 2>&-");
    EXPECT_EQ(result.out, closed ? "" : banner + end_of_run);
    EXPECT_TRUE(same_text(read_file(g.work / "book.dtd"),
                          dtd_start("book") + element_decl("%doctype;", "(%part;,title,title)") +
                              element_decl("p", "(#PCDATA)") + element_decl("title", "(#PCDATA)") +
                              dtd_end));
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
    dtd[run] = dtd_start("book") + element_decl("%doctype;", "(#PCDATA)");
    for (int i = 0; i < lines; ++i) {
      const std::string child = letter + std::to_string(i);
      description[run] += "%" + letter + "p" + std::to_string(i) + "\n  " + child + "\n";
      dtd[run] += element_decl(child, "(#PCDATA)");
      entities[run] += entity_line(letter + "p" + std::to_string(i), "(" + child + ")");
    }
    dtd[run] += dtd_end;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    good_folder g;
    write_file(g.work / "a.skm", description[0]);
    write_file(g.work / "b.skm", description[1]);
    write_file(g.work / "out.dtd", old_dtd);
    write_file(g.work / "entity.ent", old_ent);
    fs::create_directory(g.folder.scratch / "b");
    const run_request first = skelmar_request({"-G", "a", "out.dtd"});
    run_request second = skelmar_request({"-G", "b", "out.dtd"});
    second.stdout_path = (g.folder.scratch / "b" / "stdout").string();
    second.stderr_path = (g.folder.scratch / "b" / "stderr").string();
    const running_program one = start_program(g.folder, first);
    const running_program two = start_program(g.folder, second);
    EXPECT_EQ(finish_skelmar(one).status, 0);
    EXPECT_EQ(finish_skelmar(two).status, 0);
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
    const run_result result = run_skelmar(g.folder, skelmar_request({"book", "second.link"}));
    EXPECT_EQ(result.status, fails ? 1 : 0);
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
  const run_result result = run_skelmar(g.folder, skelmar_request({"book"}));
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fs::is_symlink(g.work / "book.dtd"));
  EXPECT_EQ(read_file(g.work / "real" / "target.dtd"), book_dtd);
  EXPECT_EQ(show(list_folder(g.work)), " book.dtd book.skm real real/target.dtd");
}

// Links in a sticky folder that anyone may write are followed where the kernel's rule lets them
// be: a link of the user who runs skelmar (root), and a link of the folder's owner (nobody).
TEST(symbolic_link_output, in_a_sticky_folder_is_followed_when_its_owner_may_be_trusted) {
  if (geteuid() != 0 || getpwnam("nobody") == nullptr) GTEST_SKIP() << "giving a folder to nobody needs root";
  for (bool folder_of_nobody : {false, true}) {
    SCOPED_TRACE(folder_of_nobody ? "nobody's folder, nobody's link" : "root's link");
    good_folder g;
    write_file(g.work / "real" / "target.dtd", old_dtd);
    fs::create_directory(g.work / "shared");
    fs::permissions(g.work / "shared", fs::perms(01777));
    fs::create_symlink("../real/target.dtd", g.work / "shared" / "out.dtd");
    if (folder_of_nobody) {
      hand_over(g.work / "shared");
      if (lchown((g.work / "shared" / "out.dtd").c_str(), nobody_uid(), nobody_gid()) != 0)
        ADD_FAILURE() << "lchown";
    }
    const run_result result = run_skelmar(g.folder, skelmar_request({"book", "shared/out.dtd"}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_symlink(g.work / "shared" / "out.dtd"));
    EXPECT_TRUE(same_text(read_file(g.work / "real" / "target.dtd"), book_dtd));
    EXPECT_EQ(show(list_folder(g.work)), " book.skm real real/target.dtd shared shared/out.dtd");
  }
}

// The replaced files keep their modes, run by an unprivileged user; a new file gets the mode
// that the umask (022) leaves of 0666.
TEST(permissions, are_kept_by_the_replaced_files) {
  if (!why_not_unprivileged().empty()) GTEST_SKIP() << why_not_unprivileged();
  good_folder g;
  fs::permissions(g.folder.root, fs::perms(0755));
  write_file(g.work / "book.dtd", old_dtd);
  write_file(g.work / "entity.ent", old_ent);
  for (const char* name : {"", "book.skm", "book.dtd", "entity.ent"}) hand_over(g.work / name);
  fs::permissions(g.work / "book.dtd", fs::perms(0640));
  fs::permissions(g.work / "entity.ent", fs::perms(0604));
  run_request request = skelmar_request({"-G", "book"}, true);
  EXPECT_EQ(run_skelmar(g.folder, request).status, 0);
  EXPECT_EQ(mode_of(g.work / "book.dtd") & 07777, 0640u);
  EXPECT_EQ(mode_of(g.work / "entity.ent") & 07777, 0604u);
  EXPECT_EQ(read_file(g.work / "book.dtd"), book_dtd);
  EXPECT_EQ(read_file(g.work / "entity.ent"), book_ent);
  request.args = {"book", "new.dtd"};
  EXPECT_EQ(run_skelmar(g.folder, request).status, 0);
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
  EXPECT_EQ(run_skelmar(g.folder, skelmar_request({"book"})).status, 0);
  struct stat status {};
  ASSERT_EQ(stat((g.work / "book.dtd").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, nobody_uid());
  EXPECT_EQ(status.st_gid, nobody_gid());
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(g.work / "book.dtd"), book_dtd);
}

// Writable files in a folder where no temporary can be made are written in place: the same
// files take the new content, and the rest of a longer old content is cut off.
TEST(permissions, writable_files_in_a_closed_folder_are_written_in_place) {
  if (!why_not_unprivileged().empty()) GTEST_SKIP() << why_not_unprivileged();
  const std::string long_old = std::string(20000, 'x') + "\n";
  for (const std::string& old : {old_dtd, long_old}) {
    SCOPED_TRACE(old.size());
    good_folder g;
    fs::permissions(g.folder.root, fs::perms(0755));
    write_file(g.work / "book.dtd", old);
    write_file(g.work / "entity.ent", old);
    for (const char* name : {"", "book.skm", "book.dtd", "entity.ent"}) hand_over(g.work / name);
    fs::permissions(g.work, fs::perms(0555));
    struct stat before {};
    ASSERT_EQ(stat((g.work / "book.dtd").c_str(), &before), 0);
    EXPECT_EQ(run_skelmar(g.folder, skelmar_request({"-G", "book"}, true)).status, 0);
    EXPECT_TRUE(same_text(read_file(g.work / "book.dtd"), book_dtd));
    EXPECT_TRUE(same_text(read_file(g.work / "entity.ent"), book_ent));
    struct stat after {};
    ASSERT_EQ(stat((g.work / "book.dtd").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not written in place";
    EXPECT_EQ(show(list_folder(g.work)), " book.dtd book.skm entity.ent");
  }
}

// A full disk where the files are written in place: the run finds no room for the new DTD before
// it writes a byte, and the old files stay whole (entity.ent, which found room, gets its old
// length back).
TEST(failed_run, full_disk_in_a_closed_folder_leaves_the_old_files) {
  if (!why_not_unprivileged().empty()) GTEST_SKIP() << why_not_unprivileged();
  for (bool with_entity_file : {false, true}) {
    SCOPED_TRACE(with_entity_file ? "-G" : "no -G");
    scratch_folder folder;
    small_file_system disk(folder.work, "size=128k,mode=0755");
    if (!disk.mounted) GTEST_SKIP() << disk.why_not;
    fs::permissions(folder.root, fs::perms(0755));
    write_file(folder.work / "book.skm", many_elements());
    write_file(folder.work / "book.dtd", old_dtd);
    write_file(folder.work / "entity.ent", old_ent);
    for (const char* name : {"", "book.skm", "book.dtd", "entity.ent"}) hand_over(folder.work / name);
    fs::permissions(folder.work, fs::perms(0555));
    const std::vector<std::string> args =
        with_entity_file ? std::vector<std::string>{"-G", "book"} : std::vector<std::string>{"book"};
    const run_result result = run_skelmar(folder, skelmar_request(args, true));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Cannot write output file.\n  book.dtd\n");
    EXPECT_TRUE(same_text(read_file(folder.work / "book.dtd"), old_dtd)) << "book.dtd";
    EXPECT_TRUE(same_text(read_file(folder.work / "entity.ent"), old_ent)) << "entity.ent";
    EXPECT_EQ(show(list_folder(folder.work)), " book.dtd book.skm entity.ent");
  }
}

// No free inodes: the temporary cannot be made, and as the folder does not refuse new names the
// run ends before it touches the old files (written in place they would be cut off part way).
TEST(failed_run, no_free_inodes_leaves_the_old_files) {
  const std::string long_old = std::string(20000, 'x') + "\n";
  for (bool with_entity_file : {false, true}) {
    SCOPED_TRACE(with_entity_file ? "-G" : "no -G");
    scratch_folder folder;
    small_file_system disk(folder.work, "size=1m,nr_inodes=16,mode=0755");
    if (!disk.mounted) GTEST_SKIP() << disk.why_not;
    write_file(folder.work / "book.skm", book_skm);
    write_file(folder.work / "book.dtd", long_old);
    write_file(folder.work / "entity.ent", old_ent);
    std::set<std::string> names = {"book.dtd", "book.skm", "entity.ent"};
    for (int i = 0; i < 64; ++i) {  // the inodes left are used up
      const std::string name = "filler" + std::to_string(i);
      if (FILE* filler = std::fopen((folder.work / name).c_str(), "w")) {
        std::fclose(filler);
        names.insert(name);
      }
    }
    const std::vector<std::string> args =
        with_entity_file ? std::vector<std::string>{"-G", "book"} : std::vector<std::string>{"book"};
    const run_result result = run_skelmar(folder, skelmar_request(args));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Cannot open output file.\n  book.dtd\n");
    EXPECT_TRUE(same_text(read_file(folder.work / "book.dtd"), long_old)) << "book.dtd";
    EXPECT_TRUE(same_text(read_file(folder.work / "entity.ent"), old_ent)) << "entity.ent";
    EXPECT_EQ(show(list_folder(folder.work)), show(names));
  }
}

// SIGKILL cannot be caught: the run ends at once, the files that were there are whole (only the
// last rename would have replaced them), and its temporaries stay behind, one for each file.
TEST(failed_run, sigkill_leaves_the_old_files_and_its_temporaries) {
  for (bool with_entity_file : {false, true}) {
    SCOPED_TRACE(with_entity_file ? "-G" : "no -G");
    scratch_folder folder;
    write_file(folder.work / "book.skm", large_description());
    write_file(folder.work / "book.dtd", old_dtd);
    write_file(folder.work / "entity.ent", old_ent);
    const std::vector<std::string> args =
        with_entity_file ? std::vector<std::string>{"-G", "book"} : std::vector<std::string>{"book"};
    const running_program child = start_program(folder, skelmar_request(args));
    ASSERT_TRUE(wait_for_temporary(folder.work, with_entity_file ? 2 : 1))
        << "the temporaries did not appear";
    kill(child.pid, SIGKILL);
    EXPECT_EQ(finish_skelmar(child).signal_number, SIGKILL);
    EXPECT_TRUE(same_text(read_file(folder.work / "book.dtd"), old_dtd)) << "book.dtd";
    EXPECT_TRUE(same_text(read_file(folder.work / "entity.ent"), old_ent)) << "entity.ent";
    int temporaries = 0;
    for (const std::string& name : list_folder(folder.work))
      if (name.rfind(".skelmar-", 0) == 0) ++temporaries;
    EXPECT_EQ(temporaries, with_entity_file ? 2 : 1);
  }
}

// /dev/null as the output stays the device.
TEST(devices, dev_null_as_output_stays_a_device) {
  good_folder g;
  const run_result result = run_skelmar(g.folder, skelmar_request({"-G", "book", "/dev/null"}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, banner + end_of_run);
  EXPECT_TRUE(S_ISCHR(mode_of("/dev/null")));
  EXPECT_EQ(read_file(g.work / "entity.ent"), book_ent);
  EXPECT_EQ(show(list_folder(g.work)), " book.skm entity.ent");
}

// The console fails, the files do not: each is complete and stays; the status is 1.
TEST(console, a_write_error_on_standard_output_is_reported) {
  for (bool pipe : {false, true}) {
    good_folder g;
    run_request request = skelmar_request({"-G", "book"});
    if (pipe) {
      request.stdout_broken_pipe = true;
      request.ignored_signals = {SIGPIPE};
    } else {
      request.stdout_path = "/dev/full";
    }
    const run_result result = run_skelmar(g.folder, request);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("skelmar: write error on standard output: ") +
                              (pipe ? "Broken pipe" : "No space left on device") + "\n");
    EXPECT_EQ(read_file(g.work / "book.dtd"), book_dtd);
    EXPECT_EQ(read_file(g.work / "entity.ent"), book_ent);
    EXPECT_EQ(show(list_folder(g.work)), " book.dtd book.skm entity.ent");
  }
}

}  // namespace
