// The output files of a run: opening them, refusing the input file as one, and closing them with
// the check that everything written reached them. Every writer writes through fd_out and
// fd_entity; nothing else opens or closes them.
#include <cstdio>
#include <stdio_ext.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "skelmar.h"

std::FILE* fd_out = nullptr;
std::FILE* fd_entity = nullptr;

namespace {

// The output file is written through a large buffer: a DTD of many megabytes then takes few
// writes. The buffer outlives every output stream of the run.
constexpr std::size_t output_buffer = 1 << 20;
std::vector<char> output_space;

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

// Closes a written file and tells whether everything written reached it.
bool close_written(std::FILE*& stream) {
  bool good = std::ferror(stream) == 0;
  good = std::fflush(stream) == 0 && good;
  good = std::fclose(stream) == 0 && good;
  stream = nullptr;
  return good;
}

void close_stream(std::FILE*& stream) {
  if (stream) std::fclose(stream);
  stream = nullptr;
}

}  // namespace

void open_outputs() {
  refuse_input_as_output();
  fd_out = std::fopen(file_out.c_str(), "w");
  if (!fd_out) fatal(stderr, 1, "Cannot open output file.\n  " + file_out + "\n");
  output_space.resize(output_buffer);
  std::setvbuf(fd_out, output_space.data(), _IOFBF, output_space.size());
  __fsetlocking(fd_out, FSETLOCKING_BYCALLER);  // one thread writes it: no lock per call
  if (!entity_file) return;
  // Two streams on one file would garble both outputs.
  if (is_open_file(fd_out, file_entity))
    fatal(stderr, 1, "Output file is the entity file.\n  " + file_out + "\n");
  fd_entity = std::fopen(file_entity.c_str(), "w");
  if (!fd_entity) fatal(stderr, 1, "Cannot open entity file.\n");
}

void close_outputs() {
  if (!close_written(fd_out)) fatal(stderr, 1, "Cannot write output file.\n  " + file_out + "\n");
  if (fd_entity && !close_written(fd_entity)) fatal(stderr, 1, "Cannot write entity file.\n");
}

// What a run that ended early had written stays as far as it got.
void close_unfinished_outputs() {
  close_stream(fd_out);
  close_stream(fd_entity);
}

void reset_outputs() { close_unfinished_outputs(); }
