// Output files replaced whole or not at all: temporary files beside the final files, renamed over
// them at the end of a good run, removed after a failure or by the signals that end a run; files
// that must be written in place are held in memory until the run has succeeded.
#include "safe_output.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- the temporaries, kept where a signal handler may read them ------------------------------

// The output and entity.ent: at most two temporaries at a time. Their names live in fixed arrays
// so that the signal handler reads them without touching the heap.
constexpr int most_temporaries = 2;
constexpr std::size_t longest_temporary = PATH_MAX + 32;
char temporary_paths[most_temporaries][longest_temporary];
volatile std::sig_atomic_t temporary_live[most_temporaries];

// The signals whose default action ends the process, besides the real-time ones: each removes
// the temporaries first, then ends the run as it would have. SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTRAP and SIGSYS are left alone: they tell of a fault, and the sanitizers and
// debuggers that own them must see the process as it was. SIGKILL and SIGSTOP cannot be caught.
constexpr int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGPIPE, SIGTERM, SIGXFSZ, SIGALRM,
    SIGUSR1,   SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The signals taken over, each with the action it had; a signal that the caller ignores (nohup)
// or that the program's host handles itself (a test or fuzzing harness) is left as it is.
struct sigaction saved_actions[NSIG];
bool taken[NSIG];
bool catching = false;

template <typename visit>
void for_each_ending_signal(const visit& each) {
  for (int signal_number : ending_signals) each(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) each(signal_number);
}

extern "C" void remove_temporaries_and_die(int signal_number) {
  for (int i = 0; i < most_temporaries; ++i)
    if (temporary_live[i]) {
      unlink(temporary_paths[i]);
      temporary_live[i] = 0;
    }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t own {};
  sigemptyset(&own);
  sigaddset(&own, signal_number);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);
  raise(signal_number);
}

sigset_t caught_set() {
  sigset_t set {};
  sigemptyset(&set);
  for_each_ending_signal([&set](int signal_number) { sigaddset(&set, signal_number); });
  return set;
}

// Holds the caught signals back while a temporary comes or goes, so that the handler never sees
// a name half made or a file already renamed.
struct signals_held {
  sigset_t before {};
  signals_held() {
    sigset_t set = caught_set();
    sigprocmask(SIG_BLOCK, &set, &before);
  }
  ~signals_held() { sigprocmask(SIG_SETMASK, &before, nullptr); }
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;
};

void catch_signals() {
  if (catching) return;
  struct sigaction action {};
  action.sa_handler = remove_temporaries_and_die;
  action.sa_mask = caught_set();
  // One call sets the handler and returns the action it replaces, which is put back where it was
  // not the default: the run's signals are all held while this runs, so none can slip between.
  for_each_ending_signal([&action](int signal_number) {
    struct sigaction& saved = saved_actions[signal_number];
    taken[signal_number] = sigaction(signal_number, &action, &saved) == 0;
    if (!taken[signal_number] || ((saved.sa_flags & SA_SIGINFO) == 0 && saved.sa_handler == SIG_DFL)) return;
    sigaction(signal_number, &saved, nullptr);
    taken[signal_number] = false;
  });
  catching = true;
}

void release_signals() {
  if (!catching) return;
  for_each_ending_signal([](int signal_number) {
    if (taken[signal_number]) sigaction(signal_number, &saved_actions[signal_number], nullptr);
    taken[signal_number] = false;
  });
  catching = false;
}

bool any_temporary_live() {
  for (int i = 0; i < most_temporaries; ++i)
    if (temporary_live[i]) return true;
  return false;
}

int find_free_slot() {
  for (int i = 0; i < most_temporaries; ++i)
    if (!temporary_live[i]) return i;
  return -1;
}

// ---- names ------------------------------------------------------------------------------------

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string last_name_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string read_link(const std::string& path) {
  std::vector<char> text(PATH_MAX + 1);
  ssize_t length = readlink(path.c_str(), text.data(), text.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return "";
  return std::string(text.data(), static_cast<std::size_t>(length));
}

// The files of /proc (the links behind /dev/stdout and /dev/fd/N among them) stand for open
// descriptors, not for names in a folder: they are written directly.
bool is_in_proc(const std::string& folder) {
  struct statfs system {};
  return statfs(folder.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// Appends a name to a path that has no symbolic links left in it.
std::string join(const std::string& path, const std::string& name) {
  if (path == ".") return name;
  return path.back() == '/' ? path + name : path + "/" + name;
}

// Takes the first name off rest (the text before its first '/'), and the slashes after it.
std::string take_first_name(std::string& rest) {
  const std::size_t slash = rest.find('/');
  std::string name = rest.substr(0, slash);
  const std::size_t next =
      slash == std::string::npos ? std::string::npos : rest.find_first_not_of('/', slash);
  rest = next == std::string::npos ? std::string() : rest.substr(next);
  return name;
}

// The kernel's rule for a symbolic link in a sticky folder that anyone may write (such as /tmp):
// the link is followed only when it belongs to the user who follows it or to the folder's owner,
// so that a link another user planted cannot send the output to a file of its choosing. The
// kernel never sees the links of an output that is renamed into place (they are read here), and
// its own check may be switched off, so the rule is kept here for every link on the way.
bool may_follow(const std::string& folder, const struct stat& link) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) return false;
  constexpr mode_t shared = S_ISVTX | S_IWOTH;
  if ((status.st_mode & shared) != shared) return true;
  return link.st_uid == geteuid() || link.st_uid == status.st_uid;
}

// Follows the symbolic links of path, those of its folders as well as the last one, to the file
// they lead to (which need not exist), so that target holds no link; on_proc is set when the way
// reaches /proc, whose links are left to the kernel. False when a link may not be followed, the
// links go round, or path ends in '/' (it names no file).
bool follow_links(const std::string& path, std::string& target, bool& on_proc) {
  constexpr int most_links = 40;  // as the kernel: a longer chain is taken for a loop
  on_proc = false;
  if (path.empty() || path.back() == '/') return false;
  std::string reached = path[0] == '/' ? "/" : ".";
  std::string rest = path;
  int links = 0;
  while (!rest.empty()) {
    const std::string name = take_first_name(rest);
    if (name.empty() || name == ".") continue;
    const std::string next = join(reached, name);
    struct stat status {};
    if (lstat(next.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      reached = next;
      continue;
    }
    if (is_in_proc(reached)) {
      on_proc = true;
      target = rest.empty() ? next : next + "/" + rest;
      return true;
    }
    if (++links > most_links || !may_follow(reached, status)) return false;
    const std::string link = read_link(next);
    if (link.empty()) return false;
    rest = rest.empty() ? link : link + "/" + rest;
    if (link[0] == '/') reached = "/";
  }
  target = reached;
  on_proc = is_in_proc(folder_of(target));
  return true;
}

// ---- temporaries ------------------------------------------------------------------------------

// The temporary gets the replaced file's mode (and its owner and group, as far as this user may
// give them); a new file gets the mode that creating it would have given.
void keep_owner_and_mode(int descriptor, const output_file& file) {
  if (!file.existed) {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    return;
  }
  if (file.old.st_uid != geteuid() || file.old.st_gid != getegid())
    if (fchown(descriptor, file.old.st_uid, file.old.st_gid) != 0)
      if (fchown(descriptor, static_cast<uid_t>(-1), file.old.st_gid) != 0) {
        // the group stays this user's: a mode is still worth keeping
      }
  fchmod(descriptor, file.old.st_mode & 07777);
}

void remove_temporary(int slot) {
  signals_held held;
  if (temporary_live[slot]) unlink(temporary_paths[slot]);
  temporary_live[slot] = 0;
}

// Creates the temporary; nullptr when it cannot be made, with the reason in error.
std::FILE* open_temporary(output_file& file, int& error) {
  const std::string pattern = folder_of(file.target) + "/.skelmar-XXXXXX";
  const int slot = find_free_slot();
  if (slot < 0 || pattern.size() >= longest_temporary) {
    error = ENAMETOOLONG;
    return nullptr;
  }
  int descriptor = -1;
  {
    signals_held held;
    std::memcpy(temporary_paths[slot], pattern.c_str(), pattern.size() + 1);
    descriptor = mkostemp(temporary_paths[slot], O_CLOEXEC);
    if (descriptor < 0) {
      error = errno;
      return nullptr;
    }
    temporary_live[slot] = 1;
    catch_signals();
  }
  file.slot = slot;
  keep_owner_and_mode(descriptor, file);
  std::FILE* stream = fdopen(descriptor, "w");
  if (stream) return stream;
  error = errno;
  close(descriptor);
  remove_temporary(slot);
  file.slot = -1;
  return nullptr;
}

// Only a folder that refuses a new name sends the output to the file itself. Any other failure
// to make the temporary (no free inodes, no descriptors, no memory) ends the run before the old
// file is touched: writing it in place then would be no safer than the run that failed.
bool folder_refuses_names(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// ---- held files -------------------------------------------------------------------------------

// The stream of a held file appends what is written to the file's held_text.
ssize_t hold_text(void* cookie, const char* data, std::size_t size) {
  try {
    static_cast<std::string*>(cookie)->append(data, size);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return -1;  // the stream's error flag: the run ends with "Cannot write"
  }
  return static_cast<ssize_t>(size);
}

// Opens the file that was planned, and only that one, for writing without changing it.
std::FILE* open_held(output_file& file) {
  const int descriptor = open(file.target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || status.st_dev != file.old.st_dev ||
      status.st_ino != file.old.st_ino) {
    close(descriptor);
    return nullptr;
  }
  file.way = output_way::held;
  file.descriptor = descriptor;
  file.held_text.clear();
  std::FILE* stream = fopencookie(&file.held_text, "w", {nullptr, hold_text, nullptr, nullptr});
  if (stream) return stream;
  close(descriptor);
  file.descriptor = -1;
  return nullptr;
}

bool write_all(int descriptor, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written =
        pwrite(descriptor, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// The held text over the file, the rest of a longer old file cut off, and all of it on the disk.
bool write_held(output_file& file) {
  signals_held held;  // an interrupt waits until the file is whole
  bool good = write_all(file.descriptor, file.held_text);
  good = good && ftruncate(file.descriptor, static_cast<off_t>(file.held_text.size())) == 0;
  good = good && fsync(file.descriptor) == 0;
  good = close(file.descriptor) == 0 && good;
  file.descriptor = -1;
  file.grown = false;
  return good;
}

}  // namespace

void open_standard_descriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, as the lower ones are open.
    int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) opened = open("/", O_RDONLY | O_DIRECTORY);
    if (opened >= 0 && opened != descriptor) close(opened);
  }
}

bool plan_output(const std::string& name, output_file& file) {
  file = output_file {};
  file.name = name;
  bool on_proc = false;
  if (!follow_links(name, file.target, on_proc)) return false;
  if (on_proc) return true;  // written directly
  struct stat status {};
  if (lstat(file.target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode) || S_ISLNK(status.st_mode)) return false;
    if (!S_ISREG(status.st_mode)) return true;  // a device, a FIFO or a socket: written directly
    if (access(file.target.c_str(), W_OK) != 0) return false;
    file.existed = true;
    file.old = status;
    file.way = output_way::replace;
    return true;
  }
  if (errno != ENOENT || last_name_of(file.target).empty()) return false;
  if (access(folder_of(file.target).c_str(), W_OK | X_OK) != 0) return false;
  file.way = output_way::replace;
  return true;
}

bool same_output(const output_file& a, const output_file& b) {
  struct stat first {};
  struct stat second {};
  const bool first_exists = stat(a.name.c_str(), &first) == 0;
  const bool second_exists = stat(b.name.c_str(), &second) == 0;
  if (first_exists != second_exists) return false;
  if (first_exists) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  // Two names of files still to be made: one file when they name one entry of one folder.
  if (last_name_of(a.target) != last_name_of(b.target)) return false;
  if (stat(folder_of(a.target).c_str(), &first) != 0) return false;
  if (stat(folder_of(b.target).c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::FILE* open_output(output_file& file) {
  if (file.way != output_way::replace) return std::fopen(file.name.c_str(), "w");
  int error = 0;
  if (std::FILE* stream = open_temporary(file, error)) return stream;
  if (!file.existed || !folder_refuses_names(error)) return nullptr;
  return open_held(file);  // no temporary beside it: the file itself takes the new content
}

bool finish_output(std::FILE*& stream, output_file& file) {
  bool good = std::ferror(stream) == 0;
  good = std::fflush(stream) == 0 && good;
  if (file.way == output_way::replace && file.existed) good = fsync(fileno(stream)) == 0 && good;
  good = std::fclose(stream) == 0 && good;
  stream = nullptr;
  return good;
}

bool make_room_for_output(output_file& file) {
  if (file.way != output_way::held || file.held_text.empty()) return true;
  file.grown = true;
  const int error = posix_fallocate(file.descriptor, 0, static_cast<off_t>(file.held_text.size()));
  if (error == 0) return true;
  abandon_output(file);
  return false;
}

bool install_output(output_file& file) {
  if (file.way == output_way::held) return write_held(file);
  if (file.way != output_way::replace || file.slot < 0) return true;
  {
    signals_held held;
    if (std::rename(temporary_paths[file.slot], file.target.c_str()) != 0) return false;
    temporary_live[file.slot] = 0;
  }
  file.slot = -1;
  if (!any_temporary_live()) release_signals();
  return true;
}

void sync_output_folder(const output_file& file) {
  if (file.way != output_way::replace || !file.existed) return;
  int descriptor = open(folder_of(file.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);  // the file is whole under its name; only its lasting through a crash is unsure
  close(descriptor);
}

void abandon_output(output_file& file) {
  if (file.slot >= 0) remove_temporary(file.slot);
  file.slot = -1;
  if (file.descriptor < 0) return;
  // A growth that failed part way may have lengthened the file: its old length comes back.
  if (file.grown && ftruncate(file.descriptor, file.old.st_size) != 0) {
    // nothing more can be done: the old bytes themselves were never written over
  }
  close(file.descriptor);
  file.descriptor = -1;
  file.grown = false;
}

void discard_outputs() {
  for (int i = 0; i < most_temporaries; ++i) remove_temporary(i);
  release_signals();
}
