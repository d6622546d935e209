// Output files that are replaced whole or not at all. A regular file (or a name that does not
// exist yet) is written to a temporary file in the folder of the final file and renamed over it
// only when everything was written and synced; a run that fails, or a signal that ends it, removes
// the temporary and leaves the earlier file as it was. A device, a FIFO or a socket is opened and
// written directly.
#pragma once

#include <cstdio>
#include <string>
#include <sys/stat.h>

// How an output file is written.
enum class output_way {
  replace,  // through a temporary file renamed over the final file at the end
  direct,   // opened by its name and written in place (devices, FIFOs, no temporary possible)
};

struct output_file {
  std::string name;    // as the user gave it: opened by this name when written directly
  std::string target;  // the file that is replaced: name with its symbolic links followed
  output_way way = output_way::direct;
  bool existed = false;  // target is an existing regular file, whose owner and mode are kept
  struct stat old {};    // target's status, when it existed
  int slot = -1;         // the temporary's place in the list of temporaries, -1 for none
};

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that no file opened
// later can take one of them.
void open_standard_descriptors();

// Looks at name without touching anything: false when it cannot be written (a missing or
// unwritable folder, a folder, an existing file without write permission).
bool plan_output(const std::string& name, output_file& file);

// True when the two planned outputs would be one file.
bool same_output(const output_file& a, const output_file& b);

// Creates the temporary (or opens the file directly); nullptr when neither can be done.
std::FILE* open_output(output_file& file);

// Flushes, syncs (a temporary) and closes stream; false when anything written failed to reach it.
bool finish_output(std::FILE*& stream, output_file& file);

// Renames the temporary over the final file; true at once for a file written directly.
bool install_output(output_file& file);

// Syncs the folder of a renamed file, so that the rename lasts through a crash.
void sync_output_folder(const output_file& file);

// Removes every temporary that is still there. Safe to call at any time, and more than once.
void discard_outputs();
