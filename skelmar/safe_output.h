// Output files that are replaced whole or not at all. A regular file (or a name that does not
// exist yet) is written to a temporary file in the folder of the final file and renamed over it
// only when everything was written; a run that fails, or a signal that ends it, removes the
// temporary and leaves the earlier file as it was. A regular file whose folder takes no temporary
// is held in memory and written over the file in place only at the end of a good run. A device,
// a FIFO, a socket or a name in /proc is opened and written as the run goes.
#pragma once

#include <cstdio>
#include <string>
#include <sys/stat.h>

// How an output file is written.
enum class output_way {
  replace,   // through a temporary file renamed over the final file at the end
  held,      // kept in memory, then written over the file itself at the end (no temporary possible)
  streamed,  // opened by its name and written as the run goes (devices, FIFOs, names in /proc)
};

struct output_file {
  std::string name;    // as the user gave it: opened by this name when streamed
  std::string target;  // the file that is replaced: name with its symbolic links followed
  output_way way = output_way::streamed;
  bool existed = false;  // target is an existing regular file: its owner and mode are kept, and
                         // the new content reaches the disk before it takes the old one's place
  struct stat old {};    // target's status, when it existed
  int slot = -1;         // the temporary's place in the list of temporaries, -1 for none
  int descriptor = -1;   // held: the file itself, open for writing and not yet changed
  bool grown = false;    // held: made_room_for_output may have grown the file
  std::string held_text;  // held: what the run wrote
};

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that no file opened
// later can take one of them.
void open_standard_descriptors();

// Looks at name without touching anything: false when it cannot be written (a missing or
// unwritable folder, a folder, an existing file without write permission, a symbolic link in a
// sticky folder open to all that belongs neither to this user nor to the folder's owner).
bool plan_output(const std::string& name, output_file& file);

// True when the two planned outputs would be one file.
bool same_output(const output_file& a, const output_file& b);

// Creates the temporary (or opens the file to be held or streamed); nullptr when that cannot be
// done. Nothing that was there is changed yet.
std::FILE* open_output(output_file& file);

// Flushes, syncs (a temporary that will replace a file) and closes stream; false when anything
// written failed to reach it.
bool finish_output(std::FILE*& stream, output_file& file);

// For a held file, grows the file to the size of its new content, so that a full disk shows here,
// with the old content still whole; true at once for the other ways.
bool make_room_for_output(output_file& file);

// Puts the new content in place: renames the temporary over the final file, or writes a held
// file; true at once for a streamed file.
bool install_output(output_file& file);

// Syncs the folder of a renamed file that replaced an earlier one, so that the rename lasts
// through a crash. A new name is not synced: there was nothing before it to keep.
void sync_output_folder(const output_file& file);

// Gives up file if it was not installed: its temporary goes, a held file gets its old size back
// and is closed. Safe to call more than once.
void abandon_output(output_file& file);

// Removes every temporary that is still there. Safe to call at any time, and more than once.
void discard_outputs();
