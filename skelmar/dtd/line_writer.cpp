// Building a declaration in one buffer: pieces, padded name columns and wrapped lines.
#include "dtd/line_writer.h"

#include "skelmar.h"

namespace {

// Appends a piece without a rule; the column follows the last line end in it.
void put_plain(line_writer& writer, std::string_view piece) {
  writer.text.append(piece);
  const std::size_t end = piece.rfind('\n');
  writer.column = end == std::string_view::npos ? writer.column + piece.size() : piece.size() - end - 1;
}

// Appends a part of a line under the rule in force, ending the line after every break character
// that stands in the rule's break column or later.
void put_wrapped(line_writer& writer, std::string_view part) {
  const wrap_rule& rule = *writer.wrap;
  while (!part.empty()) {
    // No character before the break column can end the line.
    const std::size_t unbroken = writer.column < rule.break_from ? rule.break_from - writer.column : 0;
    const std::size_t at = part.size() <= unbroken ? std::string_view::npos
                                                   : part.find_first_of(rule.breaks, unbroken);
    if (at == std::string_view::npos) {
      writer.text.append(part);
      writer.column += part.size();
      return;
    }
    writer.text.append(part.substr(0, at + 1)).append(1, '\n').append(rule.indent, ' ');
    writer.column = rule.indent;
    part.remove_prefix(at + 1);
  }
}

}  // namespace

void start_declaration(line_writer& writer) {
  writer.text.clear();
  writer.column = 0;
  writer.written = 0;
  writer.wrap = nullptr;
  if (writer.marks) writer.marks->clear();
}

void put_piece(line_writer& writer, std::string_view piece) {
  if (!writer.wrap) {
    put_plain(writer, piece);
    return;
  }
  for (std::size_t end = piece.find('\n'); end != std::string_view::npos; end = piece.find('\n')) {
    put_wrapped(writer, piece.substr(0, end));
    writer.text += '\n';
    writer.column = 0;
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

void start_wrap(line_writer& writer, const wrap_rule& rule) { writer.wrap = &rule; }

void end_wrap(line_writer& writer) { writer.wrap = nullptr; }

void restart_columns(line_writer& writer) { writer.column = 0; }

void mark_source(line_writer& writer, std::size_t source) {
  if (writer.marks) writer.marks->push_back(source_mark{writer.text.size(), source});
}

void write_declaration(line_writer& writer, std::FILE* stream) {
  put_text(stream, std::string_view(writer.text).substr(writer.written));
  writer.written = writer.text.size();
}
