// The line writer of the declaration writers: a declaration is built piece by piece in one
// buffer, with its name columns padded and, while a wrap rule is on, its lines ended at the rule's
// break characters, and written to its stream when the caller says so. A piece is never changed
// once it is in the buffer, so an offset into the text keeps naming the same character until the
// next declaration starts. While a source map of the stream is kept (only a check keeps one),
// every mark_source call is turned, when the declaration is written, into a mark of the map: the
// offset of the piece in everything written to the stream, and the description offset of the
// text that the piece came from. The map is built by the writer that writes the text, so that
// the two cannot drift apart.
#ifndef LINE_WRITER_H
#define LINE_WRITER_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Where lines of a wrapped text end. Columns count from 0 at the start of each line, or from
// where restart_columns was called.
struct wrap_rule {
  std::size_t break_from;  // a break character in this column or later ends the line
  std::size_t indent;      // blanks that start every further line
  bool breaks[256];        // the break characters; the line ends right after one

  constexpr wrap_rule(std::size_t from, std::size_t blanks, std::string_view characters)
      : break_from(from), indent(blanks), breaks() {
    for (char c : characters) breaks[static_cast<unsigned char>(c)] = true;
  }
};

struct source_mark {  // the piece of text from offset on came from source
  std::size_t offset;
  std::size_t source;  // description offset of the text the piece came from
};

struct source_map {  // where the text written to stream came from, in the order written
  std::FILE* stream = nullptr;
  std::vector<source_mark> marks;
};

struct line_writer {
  std::string text;               // the declaration so far, line ends included
  std::size_t line_start = 0;     // offset where the columns of the current line count from
  std::size_t written = 0;        // the text before this offset has been written
  const wrap_rule* wrap = nullptr;  // the rule in force, or null
  std::vector<source_mark> marks;  // made only while a source map is kept
};

void start_declaration(line_writer& writer);  // empties the text and the marks, no rule
void put_piece(line_writer& writer, std::string_view piece);  // as it is, wrapped under a rule
void put_blanks(line_writer& writer, std::size_t count);
// Blanks that fill a field of width columns after the used characters of it: never fewer than
// least, and least when the field is already full (a width may be negative).
void pad_field(line_writer& writer, std::size_t used, long width, std::size_t least);
void put_field(line_writer& writer, std::string_view field, long width, std::size_t least);
void start_wrap(line_writer& writer, const wrap_rule& rule);
void end_wrap(line_writer& writer);
void restart_columns(line_writer& writer);  // the next character stands in column 0
void mark_source(line_writer& writer, std::size_t source);  // what comes next came from source
// Keeps map of map->stream from now on, until drop_source_maps; at most two streams at a time.
void keep_source_map(source_map* map);
void drop_source_maps();
bool sources_wanted();  // a source map is kept: the writers' mark_source calls count
// Marks what is written next to stream, outside a declaration, as coming from source.
void mark_stream(std::FILE* stream, std::size_t source);
// Writes the text not written yet. Writing a first part early keeps it in the file when the run
// ends before the rest is built.
void write_declaration(line_writer& writer, std::FILE* stream);

#endif
