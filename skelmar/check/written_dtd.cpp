// The DTD that a run would write, built in memory by the writer itself with the source maps that
// it keeps beside the text, and the way back from a byte of that text to the description.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "check/check.h"
#include "diagnostics.h"
#include "dtd/line_writer.h"
#include "skelmar.h"

namespace {

struct memory_stream {  // a stream whose text is kept in memory
  char* buffer = nullptr;
  std::size_t size = 0;
};

// Closes stream and gives its text.
std::string take_text(std::FILE*& stream, memory_stream& memory) {
  if (stream) std::fclose(stream);
  stream = nullptr;
  std::string text;
  if (memory.buffer) text.assign(memory.buffer, memory.size);
  std::free(memory.buffer);
  memory.buffer = nullptr;
  return text;
}

}  // namespace

bool write_in_memory(void (*writer)(), written_dtd& out) {
  memory_stream dtd;
  memory_stream entities;
  fd_out = open_memstream(&dtd.buffer, &dtd.size);
  if (entity_file) fd_entity = open_memstream(&entities.buffer, &entities.size);
  if (!fd_out || (entity_file && !fd_entity)) throw std::bad_alloc();
  out.dtd_map.stream = fd_out;
  out.entity_map.stream = fd_entity;
  keep_source_map(&out.dtd_map);
  if (fd_entity) keep_source_map(&out.entity_map);
  bool written = true;
  try {
    writer();
  } catch (const run_end&) {  // its diagnostic has reached the check's catcher
    written = false;
  }
  drop_source_maps();
  out.dtd = take_text(fd_out, dtd);
  out.entities = take_text(fd_entity, entities);
  return written;
}

std::size_t source_of(const source_map& map, std::size_t offset, std::size_t fallback) {
  const source_mark* found = nullptr;
  for (const source_mark& mark : map.marks) {  // marks stand in the order written
    if (mark.offset > offset) break;
    found = &mark;
  }
  if (!found || found->source == no_source) return fallback;
  const std::size_t start = line_start_at(found->source);
  const std::size_t end = start + description_line_at(found->source).size();
  const std::size_t at = found->source + (offset - found->offset);
  return at < end ? at : (end > found->source ? end - 1 : found->source);
}
