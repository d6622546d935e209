// The output files of a run: opening them, refusing the input file as one, and closing them with
// the check that everything written reached them. Every writer writes through fd_out and
// fd_entity; nothing else opens or closes them. A file is written as a temporary beside the final
// file (or, where its folder takes none, held in memory) and put in its place only at the end of
// a good run (safe_output.cpp): a run that fails leaves the files that were there, or none where
// there was none.
#include <cstdio>
#include <memory>
#include <stdio_ext.h>
#include <string>
#include <sys/stat.h>

#include "diagnostics.h"
#include "functions.h"
#include "safe_output.h"
#include "skelmar.h"

std::FILE* fd_out = nullptr;
std::FILE* fd_entity = nullptr;

namespace {

// The output file is written through a large buffer: a DTD of many megabytes then takes few
// writes. The buffer outlives every output stream of the run; it is left as the allocator gives
// it, so that a small output touches only the few pages it fills.
constexpr std::size_t output_buffer = 1 << 20;
std::unique_ptr<char[]> output_space;

output_file output_plan;  // how fd_out is written and where it goes
output_file entity_plan;  // the same for fd_entity

// The same-file test: true when path names the file that is already open as stream.
bool is_open_file(std::FILE* stream, const std::string& path) {
  struct stat open {};
  struct stat other {};
  if (fstat(fileno(stream), &open) != 0 || stat(path.c_str(), &other) != 0) return false;
  return open.st_dev == other.st_dev && open.st_ino == other.st_ino;
}

// Nothing is opened for writing while an output name still points at the description file.
void refuse_input_as_output() {
  if (is_open_file(fd_in, file_out))
    fatal(stderr, 1, "Output file is the input file.\n  " + file_out + "\n");
  if (entity_file && is_open_file(fd_in, file_entity))
    fatal(stderr, 1, "Output file is the input file.\n  " + file_entity + "\n");
}

void close_stream(std::FILE*& stream) {
  if (stream) std::fclose(stream);
  stream = nullptr;
}

}  // namespace

// Every refusal comes before anything is opened for writing, so that no file is touched by a run
// that cannot be made: the input as an output, an output that cannot be written, entity.ent as
// the output, an entity file that cannot be made.
void open_outputs() {
  refuse_input_as_output();
  if (!plan_output(file_out, output_plan))
    fatal(stderr, 1, "Cannot open output file.\n  " + file_out + "\n");
  if (entity_file) {
    const bool entity_writable = plan_output(file_entity, entity_plan);
    // Two streams on one file would garble both outputs.
    if (same_output(output_plan, entity_plan))
      fatal(stderr, 1, "Output file is the entity file.\n  " + file_out + "\n");
    if (!entity_writable) fatal(stderr, 1, "Cannot open entity file.\n");
  }
  fd_out = open_output(output_plan);
  if (!fd_out) fatal(stderr, 1, "Cannot open output file.\n  " + file_out + "\n");
  if (!output_space) output_space.reset(new char[output_buffer]);
  std::setvbuf(fd_out, output_space.get(), _IOFBF, output_buffer);
  __fsetlocking(fd_out, FSETLOCKING_BYCALLER);  // one thread writes it: no lock per call
  if (!entity_file) return;
  fd_entity = open_output(entity_plan);
  if (!fd_entity) fatal(stderr, 1, "Cannot open entity file.\n");
}

// Both files are checked whole, and the files written in place have room for their new content,
// before either takes its place; entity.ent is put in place first and the output last.
void close_outputs() {
  if (!finish_output(fd_out, output_plan))
    fatal(stderr, 1, "Cannot write output file.\n  " + file_out + "\n");
  if (fd_entity && !finish_output(fd_entity, entity_plan))
    fatal(stderr, 1, "Cannot write entity file.\n");
  if (entity_file && !make_room_for_output(entity_plan)) fatal(stderr, 1, "Cannot write entity file.\n");
  if (!make_room_for_output(output_plan)) fatal(stderr, 1, "Cannot write output file.\n  " + file_out + "\n");
  if (entity_file && !install_output(entity_plan)) fatal(stderr, 1, "Cannot write entity file.\n");
  if (!install_output(output_plan))
    fatal(stderr, 1, "Cannot write output file.\n  " + file_out + "\n");
  if (entity_file) sync_output_folder(entity_plan);
  sync_output_folder(output_plan);
}

// A run that ended early: its temporaries go, and the files that were there stay as they were.
void close_unfinished_outputs() {
  close_stream(fd_out);
  close_stream(fd_entity);
  abandon_output(output_plan);
  abandon_output(entity_plan);
  discard_outputs();
}

void reset_outputs() {
  close_unfinished_outputs();
  output_plan = output_file {};
  entity_plan = output_file {};
}
