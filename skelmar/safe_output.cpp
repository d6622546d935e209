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

// The signals that end a run by default; each removes the temporaries first, then ends the run
// as it would have. A signal that the caller ignores (nohup) stays ignored.
constexpr int caught_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGXFSZ};
constexpr int caught_count = sizeof caught_signals / sizeof caught_signals[0];
struct sigaction saved_actions[caught_count];
bool catching = false;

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
  for (int signal_number : caught_signals) sigaddset(&set, signal_number);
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
  for (int i = 0; i < caught_count; ++i) {
    sigaction(caught_signals[i], nullptr, &saved_actions[i]);
    if (saved_actions[i].sa_handler != SIG_IGN) sigaction(caught_signals[i], &action, nullptr);
  }
  catching = true;
}

void release_signals() {
  if (!catching) return;
  for (int i = 0; i < caught_count; ++i) sigaction(caught_signals[i], &saved_actions[i], nullptr);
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

// Follows the symbolic links of path to the file they lead to (which need not exist); on_proc
// is set when the way passes through /proc.
std::string follow_links(const std::string& path, bool& on_proc) {
  constexpr int most_links = 40;
  std::string current = path;
  on_proc = false;
  for (int hop = 0; hop < most_links; ++hop) {
    if (is_in_proc(folder_of(current))) {
      on_proc = true;
      break;
    }
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    std::string link = read_link(current);
    if (link.empty()) break;
    current = link[0] == '/' ? link : folder_of(current) + "/" + link;
  }
  return current;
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

// Creates the temporary; nullptr with errno set when the folder takes none.
std::FILE* open_temporary(output_file& file) {
  const std::string pattern = folder_of(file.target) + "/.skelmar-XXXXXX";
  const int slot = find_free_slot();
  if (slot < 0 || pattern.size() >= longest_temporary) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  int descriptor = -1;
  {
    signals_held held;
    std::memcpy(temporary_paths[slot], pattern.c_str(), pattern.size() + 1);
    descriptor = mkostemp(temporary_paths[slot], O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    temporary_live[slot] = 1;
    catch_signals();
  }
  file.slot = slot;
  keep_owner_and_mode(descriptor, file);
  std::FILE* stream = fdopen(descriptor, "w");
  if (stream) return stream;
  close(descriptor);
  remove_temporary(slot);
  file.slot = -1;
  return nullptr;
}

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
  file.target = follow_links(name, on_proc);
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
  if (std::FILE* stream = open_temporary(file)) return stream;
  if (!file.existed) return nullptr;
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
