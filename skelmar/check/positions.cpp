// From a text that a writer made back to the description: the source map that the writer kept
// beside it names, for every piece, the description offset it came from.
#include <string>

#include "check/check.h"
#include "dtd/line_writer.h"
#include "skelmar.h"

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
