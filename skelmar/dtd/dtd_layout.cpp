// The layout of the DTD writers: columns, banners and the declarations they share.
#include "dtd/dtd_layout.h"
#include "declaration_line_comments.h"
#include "modular.h"

#include "diagnostics.h"
#include "skelmar.h"

// Both terms are widened to long before the sum, so a 16-bit tag_width adds without wrapping. It
// can be negative: -T'65535' is stored as -1, which makes the column one narrower than
// declared_name_room.
long declared_name_width() { return static_cast<long>(tag_width) + static_cast<long>(declared_name_room); }

long attribute_name_width() { return static_cast<long>(tag_width) + static_cast<long>(attribute_name_room); }

void start_content_model(line_writer& writer, const wrap_rule& rule) {
  start_wrap(writer, rule);
  restart_columns(writer);
}

// note goes out as it stands between the caution line and the closing "-->", so it must bring its
// own line end and must not contain "--", which would end the comment early.
void write_caution_comment(std::FILE* stream, std::string_view dtd, std::string_view note) {
  put_text(stream, "<!-- \n");
  put_text(stream, "     Skeleton ");
  put_text(stream, dtd);
  put_text(stream, " created by SKELMAR. \n\n");
  put_text(stream, "     CAUTION: This DTD probably needs editing before use!!!\n");
  put_text(stream, note);
  put_text(stream, "-->\n");
}

void write_entities_banner(std::FILE* stream) { put_text(stream, "\n                <!-- ENTITIES    -->\n"); }

void write_elements_banner(std::FILE* stream, bool minimization_column) {
  put_text(stream, "\n                <!-- ELEMENTS    -->\n");
  put_text(stream, minimization_column ? "<!--      ELEMENTS       MIN  CONTENT -->\n"
                                       : "<!--      ELEMENTS       CONTENT -->\n");
}

void write_attributes_banner(std::FILE* stream) {
  put_text(stream, "\n");
  put_text(stream, "                <!-- ATTRIBUTES  -->\n");
  put_text(stream, "<!--      ELEMENT        NAME         VALUE          DEFAULT -->\n");
}

// Collects the whole declaration in writer, with source marks set just before the text they belong
// to, and hands it to stream in one write at the end.
void write_entity_declaration(line_writer& writer, const entity_declaration& entity, std::FILE* stream) {
  start_declaration(writer);
  start_wrap(writer, entity_rule);
  if (entity.mark == mark_place::keyword) mark_source(writer, entity.source);
  put_piece(writer, "<!ENTITY ");
  if (entity.parameter) put_piece(writer, "% ");
  if (entity.mark == mark_place::name) mark_source(writer, entity.source);
  put_piece(writer, entity.name);
  // The "% " of a parameter entity counts towards the width already used, so a five-letter name
  // counts as 7 and its text starts in the same column as that of a general entity.
  pad_field(writer, entity.name.size() + (entity.parameter ? 2 : 0), declared_name_width(), least_gap);
  mark_source(writer, entity.text_source);
  if (!entity.text_marks) {
    put_piece(writer, entity.text);
  } else {
    // Offsets must ascend and stay within the text: a smaller one would make the unsigned length
    // wrap, and one past the end would make a later substr throw. Marks at 0 and 4 in a 10-byte
    // text give an empty piece, bytes 0 to 3, then the last 6.
    std::size_t at = 0;
    for (const source_mark& mark : *entity.text_marks) {
      put_piece(writer, entity.text.substr(at, mark.offset - at));
      mark_source(writer, mark.source);
      at = mark.offset;
    }
    put_piece(writer, entity.text.substr(at));
  }
  std::size_t comment_source = 0;
  if (const std::string* comment = entity_line_comment(entity.source, comment_source)) {
    // After the declaration, on its last line: the comment's blanks break no line.
    put_piece(writer, " >");
    end_wrap(writer);
    put_piece(writer, " ");
    mark_source(writer, comment_source);
    put_piece(writer, *comment);
    put_piece(writer, "\n");
  } else {
    put_piece(writer, " >\n");
    end_wrap(writer);
  }
  write_declaration(writer, stream);
}

// Leaves the declaration open in writer; the caller adds the content and the closing ">" and
// writes it out.
void start_element_declaration(line_writer& writer, std::string_view name, std::size_t source, mark_place mark) {
  start_declaration(writer);
  if (mark == mark_place::keyword) mark_source(writer, source);
  put_piece(writer, "<!ELEMENT ");
  if (mark == mark_place::name) mark_source(writer, source);
  put_field(writer, name, declared_name_width(), 0);
}

// Rows of one element must come one after another, since only a change of name starts a new list.
// Rows for a, a, b give one list of two rows and one of a single row; a later return to a would
// open a second list for it.
void write_attribute_row(attribute_lists& lists, line_writer& writer, const attribute_row& row, std::FILE* stream) {
  if (row.element != lists.element) {
    lists.element = row.element;
    if (lists.open) put_text(stream, ">" + take_xml_row_comments(lists.element) + "\n");
    lists.open = true;
    mark_stream(stream, row.list_source);
    put_text(stream, "<!ATTLIST ");
    put_text(stream, row.element);
    put_text(stream, "\n");
  }
  lists.rows = true;
  // The list head went straight to stream, so each row is written out at once to keep its place
  // behind it.
  start_declaration(writer);
  put_attribute_row(writer, row);
  write_declaration(writer, stream);
}

void put_attribute_row(line_writer& writer, const attribute_row& row) {
  mark_source(writer, row.row_source);
  put_blanks(writer, attribute_indent);
  if (row.name_source) mark_source(writer, *row.name_source);
  // A comment at the end of the row's line: in an SGML row after it, in XML after the list.
  std::string comment;
  if (has_declaration_line_comments()) {
    if (xml_output) keep_xml_row_comment(row);
    else comment = row_comment_field(row);
  }
  // A row without a value is only its name, unpadded, and its default_value is not written.
  if (row.value.empty()) {
    put_piece(writer, row.name);
    put_piece(writer, comment.empty() ? "\n" : comment + "\n");
    return;
  }
  put_field(writer, row.name, attribute_name_width(), least_gap);
  if (row.value_source) mark_source(writer, *row.value_source);
  put_field(writer, row.value, value_width, least_gap);
  if (row.default_source) mark_source(writer, *row.default_source);
  put_piece(writer, row.default_value);
  put_piece(writer, comment + "\n");
}

// Closes the last list, which no following row can close; with no rows written it prints nothing.
// The state is left unchanged, so a second call would print a second ">".
void end_attribute_lists(const attribute_lists& lists, std::FILE* stream) {
  if (lists.rows) put_text(stream, ">" + take_xml_row_comments(lists.element) + "\n");
}
