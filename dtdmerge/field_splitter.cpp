// The field splitter: cuts one record into fields by FS. Fields are views into the record.
#include "dtdmerge.h"

#include <cstring>

namespace {

// is_default_blank as a table, for the splitter's loops.
struct blank_table {
  bool is_blank[256] = {};
  constexpr blank_table() {
    for (unsigned c = 0; c < 256; ++c) is_blank[c] = is_default_blank(static_cast<unsigned char>(c));
  }
};

constexpr blank_table field_blanks;

bool is_field_blank(unsigned char c) {
  return field_blanks.is_blank[c];
}

// FS is the single blank: fields are the runs of other characters; leading and trailing white
// space separates nothing.
bool next_blank_field(field_cursor& cursor, std::string_view& field) {
  std::string_view record = cursor.record;
  std::size_t at = cursor.pos;
  while (at < record.size() && is_field_blank(static_cast<unsigned char>(record[at]))) ++at;
  if (at == record.size()) {
    cursor.pos = at;
    return false;
  }
  std::size_t start = at;
  while (at < record.size() && !is_field_blank(static_cast<unsigned char>(record[at]))) ++at;
  field = record.substr(start, at - start);
  cursor.pos = at;
  return true;
}

bool is_literal_separator(const field_cursor& cursor, char c) {
  return c == cursor.separator->literal || (cursor.paragraph && c == '\n');
}

// FS is one character: every occurrence ends a field, so separators side by side give empty
// fields and a separator at the end gives an empty last field.
bool next_literal_field(field_cursor& cursor, std::string_view& field) {
  if (cursor.done) return false;
  std::string_view record = cursor.record;
  std::size_t at = cursor.pos;
  while (at < record.size() && !is_literal_separator(cursor, record[at])) ++at;
  field = record.substr(cursor.pos, at - cursor.pos);
  if (at == record.size())
    cursor.done = true;
  else
    cursor.pos = at + 1;
  return true;
}

// FS is empty: each character is a field of its own (a paragraph's line breaks only separate).
bool next_char_field(field_cursor& cursor, std::string_view& field) {
  std::string_view record = cursor.record;
  while (cursor.paragraph && cursor.pos < record.size() && record[cursor.pos] == '\n') ++cursor.pos;
  if (cursor.pos == record.size()) return false;
  field = record.substr(cursor.pos, 1);
  ++cursor.pos;
  return true;
}

// The first match of FS of at least one character that starts at or after from and lies within
// the current line of the scratch copy. An empty match separates nothing.
bool find_separator_match(const field_cursor& cursor, std::size_t from, std::size_t& start, std::size_t& end) {
  const char* text = cursor.scratch.c_str();
  std::size_t line_end = from + std::strlen(text + from);
  for (std::size_t at = from; at <= line_end;) {
    regmatch_t match;
    if (regexec(cursor.separator->pattern.get(), text + at, 1, &match, at > 0 ? REG_NOTBOL : 0) != 0) return false;
    if (match.rm_eo > match.rm_so) {
      start = at + static_cast<std::size_t>(match.rm_so);
      end = at + static_cast<std::size_t>(match.rm_eo);
      return true;
    }
    at += static_cast<std::size_t>(match.rm_so) + 1;
  }
  return false;
}

// FS is a regular expression: every match ends a field, like a single separator character.
bool next_regex_field(field_cursor& cursor, std::string_view& field) {
  if (cursor.done) return false;
  std::size_t start = 0;
  std::size_t end = 0;
  if (find_separator_match(cursor, cursor.pos, start, end)) {
    field = cursor.record.substr(cursor.pos, start - cursor.pos);
    cursor.pos = end;
    return true;
  }
  std::size_t line_end = cursor.pos + std::strlen(cursor.scratch.c_str() + cursor.pos);
  field = cursor.record.substr(cursor.pos, line_end - cursor.pos);
  if (line_end == cursor.record.size())
    cursor.done = true;
  else
    cursor.pos = line_end + 1;
  return true;
}

// An upper bound on the fields still to come, from the characters left after the cursor.
std::size_t most_fields_left(const field_cursor& cursor) {
  std::size_t rest = cursor.record.size() - cursor.pos;
  switch (cursor.separator->mode) {
    case split_mode::blanks:
      return rest / 2;  // each needs a blank before it and a character of its own
    case split_mode::every_char:
      return rest;
    case split_mode::single_char:
    case split_mode::regex:
      return cursor.done ? 0 : rest + 1;
  }
  return rest + 1;
}

}  // namespace

field_cursor start_fields(std::string_view record, const field_separator& separator, bool paragraph) {
  field_cursor cursor;
  cursor.record = record;
  cursor.separator = &separator;
  cursor.paragraph = paragraph;
  cursor.done = record.empty();
  if (separator.mode == split_mode::regex) {
    // The record holds no NUL (a NUL stops the run), so NUL can end each line of a paragraph.
    cursor.scratch.assign(record);
    if (paragraph)
      for (char& c : cursor.scratch)
        if (c == '\n') c = '\0';
  }
  return cursor;
}

// Hands out the next field of the record; false when there is none left.
bool next_field(field_cursor& cursor, std::string_view& field) {
  switch (cursor.separator->mode) {
    case split_mode::blanks:
      return next_blank_field(cursor, field);
    case split_mode::single_char:
      return next_literal_field(cursor, field);
    case split_mode::every_char:
      return next_char_field(cursor, field);
    case split_mode::regex:
      return next_regex_field(cursor, field);
  }
  return false;
}

namespace {

// Runs of blanks in generated DTDs are long (attribute rows start with 25), so they are skipped
// eight at a time where possible.
const char* skip_blanks(const char* at, const char* end) {
  while (end - at >= 8 && std::memcmp(at, "        ", 8) == 0) at += 8;
  while (at < end && is_field_blank(static_cast<unsigned char>(*at))) ++at;
  return at;
}

const char* skip_non_blanks(const char* at, const char* end) {
  while (at < end && !is_field_blank(static_cast<unsigned char>(*at))) ++at;
  return at;
}

// The common case, FS the single blank and a line too short for more than max_fields fields,
// without the cursor.
record_fields split_short_blank_record(std::string_view record, std::size_t last_needed) {
  record_fields result;
  const char* at = record.data();
  const char* end = at + record.size();
  const char* start = skip_blanks(at, end);
  at = skip_non_blanks(start, end);
  result.field1 = std::string_view(start, static_cast<std::size_t>(at - start));
  if (last_needed < 3) return result;
  at = skip_non_blanks(skip_blanks(at, end), end);
  start = skip_blanks(at, end);
  at = skip_non_blanks(start, end);
  result.field3 = std::string_view(start, static_cast<std::size_t>(at - start));
  return result;
}

}  // namespace

// Field 1, field 3 when last_needed is 3 (empty when missing or not needed), and whether the
// record has too many fields. Splitting stops as soon as the fields needed are found and the
// characters left cannot hold enough fields to pass the limit.
record_fields split_record(std::string_view record, const field_separator& separator, bool paragraph,
                           std::size_t last_needed) {
  if (separator.mode == split_mode::blanks && record.size() <= longest_record_within_field_limit)
    return split_short_blank_record(record, last_needed);
  field_cursor cursor = start_fields(record, separator, paragraph);
  record_fields result;
  std::string_view field;
  for (std::size_t count = 1; next_field(cursor, field); ++count) {
    if (count == 1) result.field1 = field;
    if (count == 3 && last_needed >= 3) result.field3 = field;
    if (count > max_fields) {
      result.too_many = true;
      break;
    }
    if (count >= last_needed && count + most_fields_left(cursor) <= max_fields) break;
  }
  return result;
}
