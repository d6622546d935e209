// Building a declaration in one buffer: pieces, padded name columns and wrapped lines.
#include "dtd/line_writer.h"

#include "diagnostics.h"
#include "skelmar.h"

namespace {

constexpr std::size_t most_maps = 2;
source_map* kept_maps[most_maps] = {};

source_map* kept_map_of(std::FILE* stream) {
  for (source_map* map : kept_maps)
    if (map && map->stream == stream) return map;
  return nullptr;
}

// The offset in stream of the next character written to it.
std::size_t next_offset(std::FILE* stream) {
  const long at = std::ftell(stream);
  return at < 0 ? 0 : static_cast<std::size_t>(at);
}

// Appends a part of a line under the rule in force, ending the line after every break character
// that stands in the rule's break column or later.
void put_wrapped(line_writer& writer, std::string_view part) {
  const wrap_rule& rule = *writer.wrap;
  for (;;) {
    // No character before the break column can end the line.
    const std::size_t column = writer.text.size() - writer.line_start;
    std::size_t at = column < rule.break_from ? rule.break_from - column : 0;
    while (at < part.size() && !rule.breaks[static_cast<unsigned char>(part[at])]) ++at;
    if (at >= part.size()) {
      writer.text.append(part);
      return;
    }
    writer.text.append(part.substr(0, at + 1)).append(1, '\n');
    writer.line_start = writer.text.size();
    writer.text.append(rule.indent, ' ');
    part.remove_prefix(at + 1);
  }
}

}  // namespace

void start_declaration(line_writer& writer) {
  writer.text.clear();
  writer.line_start = 0;
  writer.written = 0;
  writer.wrap = nullptr;
  writer.marks.clear();
}

void put_piece(line_writer& writer, std::string_view piece) {
  if (!writer.wrap) {
    writer.text.append(piece);
    return;
  }
  for (std::size_t end = piece.find('\n'); end != std::string_view::npos; end = piece.find('\n')) {
    put_wrapped(writer, piece.substr(0, end));
    writer.text += '\n';
    writer.line_start = writer.text.size();
    piece.remove_prefix(end + 1);
  }
  put_wrapped(writer, piece);
}

void put_blanks(line_writer& writer, std::size_t count) {
  constexpr std::string_view blanks = "                                ";
  for (; count > blanks.size(); count -= blanks.size()) put_piece(writer, blanks);
  put_piece(writer, blanks.substr(0, count));
}

void pad_field(line_writer& writer, std::size_t used, long width, std::size_t least) {
  const long blanks = width - static_cast<long>(used);
  put_blanks(writer, blanks > static_cast<long>(least) ? static_cast<std::size_t>(blanks) : least);
}

void put_field(line_writer& writer, std::string_view field, long width, std::size_t least) {
  put_piece(writer, field);
  pad_field(writer, field.size(), width, least);
}

// Text put without a rule was not looked at, so the current line starts after its last line end.
void start_wrap(line_writer& writer, const wrap_rule& rule) {
  const std::size_t end = writer.text.rfind('\n');
  if (end != std::string::npos && end >= writer.line_start) writer.line_start = end + 1;
  writer.wrap = &rule;
}

void end_wrap(line_writer& writer) { writer.wrap = nullptr; }

void restart_columns(line_writer& writer) { writer.line_start = writer.text.size(); }

void mark_source(line_writer& writer, std::size_t source) {
  if (sources_wanted()) writer.marks.push_back(source_mark{writer.text.size(), source});
}

void keep_source_map(source_map* map) {
  for (source_map*& slot : kept_maps)
    if (!slot) {
      slot = map;
      return;
    }
}

void drop_source_maps() {
  for (source_map*& slot : kept_maps) slot = nullptr;
}

bool sources_wanted() { return kept_maps[0] != nullptr; }

void mark_stream(std::FILE* stream, std::size_t source) {
  if (source_map* map = kept_map_of(stream)) map->marks.push_back(source_mark{next_offset(stream), source});
}

void write_declaration(line_writer& writer, std::FILE* stream) {
  if (!writer.marks.empty()) {
    if (source_map* map = kept_map_of(stream)) {
      const std::size_t at = next_offset(stream);
      for (const source_mark& mark : writer.marks)
        if (mark.offset >= writer.written)
          map->marks.push_back(source_mark{at + (mark.offset - writer.written), mark.source});
    }
    std::size_t kept = 0;  // marks of the part not written yet stay for the next write
    for (const source_mark& mark : writer.marks)
      if (mark.offset >= writer.text.size()) writer.marks[kept++] = mark;
    writer.marks.resize(kept);
  }
  put_text(stream, std::string_view(writer.text).substr(writer.written));
  writer.written = writer.text.size();
}
