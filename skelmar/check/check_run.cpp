// --check: the description is read as a run reads it, the DTD that the same options would write
// is built in memory (with -G merged with its entity file as dtdmerge merges it) and parsed by
// the SGML parser, and every diagnostic of the run and every parser message becomes a finding at
// the description line, and column, that it is about. Nothing is written but the findings.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "diagnostics.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "sections.h"
#include "skelmar.h"

namespace {

std::vector<finding> findings;

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

void add_finding(finding_level level, std::size_t source, const std::string& text) {
  add_finding(findings, level, source, text);
}

// The place of subject in the line at source, or the line's first character after its blanks.
std::size_t place_of(std::string_view subject, std::size_t source) {
  const std::size_t start = line_start_at(source);
  const std::string_view line = description_line_at(source);
  if (source > start && source < start + line.size()) return source;
  const std::size_t at = subject.empty() ? std::string_view::npos : line.find(subject);
  if (at != std::string_view::npos) return start + at;
  const std::size_t text = line.find_first_not_of(' ');
  return start + (text == std::string_view::npos ? 0 : text);
}

std::string first_line_of(std::string_view message) {
  std::string line(message.substr(0, message.find('\n')));
  if (!line.empty() && line.back() == '.') line.pop_back();
  return line;
}

std::string tag_width_text() { return std::to_string(tag_width); }

// The words of each diagnostic of the run; an empty text is no finding.
std::string diagnostic_text(diagnostic_kind kind, std::string_view subject) {
  switch (kind) {
    case console_text:
    case continuation_text:
      return "";
    case run_stopped:
      return "the run stops: " + first_line_of(subject);
    case tab_in_line:
      return "a TAB character: description lines take blanks only, and the run stops at this line";
    case marks_too_long:
      return "the marks " + quoted(subject) + " are longer than 15 characters; the run stops at this line";
    case model_too_big:
      return "the content model of " + quoted(subject) + " is longer than 4032 characters; the run stops here";
    case element_name_long:
      return "element name " + quoted(subject) + " is longer than the tag width (" + tag_width_text() + ")";
    case duplicate_element: {
      const element_node* first = lookup_element(subject);
      const std::string at = first ? " (first at line " + std::to_string(position_in_description(first->source).line) + ")" : "";
      return "element " + quoted(subject) + " is given again" + at +
             ": this line is a child in its parent's model but declares nothing";
    }
    case occurs_after_connector:
      return "an occurrence indicator right after a connector in the marks " + quoted(subject);
    case attribute_element_unknown:
      return "attributes of " + quoted(subject) + ", which is not an element of the outline";
    case attribute_name_missing:
      return "a line of blanks in an attribute block gives no attribute";
    case declared_value_unknown:
      return "the declared value " + quoted(subject) + " is not one of the keywords (CDATA, ID, NAME, ...)";
    case default_unknown:
      return "the default " + quoted(subject) + " is neither a keyword (#IMPLIED, #REQUIRED, ...) nor a quoted value";
    case duplicate_entity:
      return "entity " + quoted(subject) + " is declared again; the first declaration stays and this one is dropped";
    case entity_name_long:
      return "entity name " + quoted(subject) + " is longer than the tag width (" + tag_width_text() + ")";
    case entity_text_missing:
      return "entity " + quoted(subject) + " has no quoted text and is dropped";
    case located_warning:
      return std::string(subject);
  }
  return "";
}

bool stops_run(diagnostic_kind kind) {
  return kind == run_stopped || kind == tab_in_line || kind == marks_too_long || kind == model_too_big;
}

void catch_run_diagnostic(diagnostic_kind kind, std::string_view subject, std::size_t source) {
  if (kind == located_warning) {  // its text and its place are given
    if (source == no_source)
      add_finding_at(findings, finding_warning, 0, 0, std::string(subject));
    else
      add_finding(findings, finding_warning, source, std::string(subject));
    return;
  }
  const std::string text = diagnostic_text(kind, subject);
  if (text.empty()) return;
  const finding_level level = stops_run(kind) ? finding_error : finding_warning;
  if (kind == run_stopped && !description_stored()) {  // the description file itself could not be had
    findings.push_back(finding{0, 0, level, text});
    return;
  }
  if (source == no_source) source = line_source;
  add_finding(level, place_of(kind == run_stopped ? std::string_view() : subject, source), text);
}

// Runs one step of the run; false when a fatal condition ended it (its finding is made).
template <typename step_type>
bool run_step(const step_type& step) {
  try {
    step();
    return true;
  } catch (const run_end&) {
    return false;
  }
}

std::string take_stream(std::FILE*& stream, char*& buffer, std::size_t& size) {
  std::string text;
  if (stream) std::fclose(stream);
  stream = nullptr;
  if (buffer) text.assign(buffer, size);
  std::free(buffer);
  buffer = nullptr;
  return text;
}

struct written_dtd {
  std::string dtd;
  std::string entities;
  source_map dtd_map;
  source_map entity_map;
};

// The DTD and entity file that the run would write, built in memory with their source maps;
// false when the run would stop on the way.
bool write_dtd_in_memory(written_dtd& out) {
  char* dtd_buffer = nullptr;
  std::size_t dtd_size = 0;
  char* entity_buffer = nullptr;
  std::size_t entity_size = 0;
  fd_out = open_memstream(&dtd_buffer, &dtd_size);
  if (entity_file) fd_entity = open_memstream(&entity_buffer, &entity_size);
  if (!fd_out || (entity_file && !fd_entity)) throw std::bad_alloc();
  out.dtd_map.stream = fd_out;
  out.entity_map.stream = fd_entity;
  keep_source_map(&out.dtd_map);
  if (fd_entity) keep_source_map(&out.entity_map);
  const bool written = run_step([] {
    write_skeleton_dtd();
    exit_skelmar();
  });
  drop_source_maps();
  out.dtd = take_stream(fd_out, dtd_buffer, dtd_size);
  out.entities = take_stream(fd_entity, entity_buffer, entity_size);
  return written;
}

bool is_field_blank(char c) { return c == ' ' || c == '\t'; }

// With -G, a continuation line of an entity declaration whose first word is "id" or "idref":
// dtdmerge takes it for an attribute row and replaces it.
void add_id_continuations(const written_dtd& written, std::size_t fallback) {
  const std::string& dtd = written.dtd;
  for (std::size_t at = 0; at < dtd.size();) {
    std::size_t end = dtd.find('\n', at);
    if (end == std::string::npos) end = dtd.size();
    std::size_t word = at;
    while (word < end && is_field_blank(dtd[word])) ++word;
    std::size_t word_end = word;
    while (word_end < end && !is_field_blank(dtd[word_end])) ++word_end;
    const std::string first = dtd.substr(word, word_end - word);
    const std::size_t declaration = dtd.rfind("<!", at);
    if ((first == "id" || first == "idref") && declaration != std::string::npos &&
        dtd.compare(declaration, 8, "<!ENTITY") == 0 && word > at)
      add_finding(finding_warning, source_of(written.dtd_map, word, fallback),
                  "the entity text is wrapped so that a line of the DTD starts with '" + first +
                      "': with -G, dtdmerge replaces that line by an attribute row");
    at = end + 1;
  }
}

// The place in the parsed text of the first byte written for the description offset source:
// npos when none was.
std::size_t parsed_offset_of(const written_dtd& written, const merged_text* merged, std::size_t source) {
  const source_map* maps[] = {&written.dtd_map, &written.entity_map};
  for (const source_map* map : maps)
    for (std::size_t i = 0; i < map->marks.size(); ++i) {
      const source_mark& mark = map->marks[i];
      const std::size_t end = i + 1 < map->marks.size() ? map->marks[i + 1].offset : std::string::npos;
      if (mark.source == no_source || source < mark.source || source - mark.source >= end - mark.offset) continue;
      const std::size_t offset = mark.offset + (source - mark.source);
      if (!merged) return offset;
      return merged_offset_of(*merged, map == &written.dtd_map ? from_dtd : from_entity_file, offset);
    }
  return std::string::npos;
}

// The description offset of which the byte at offset of the parsed text is a copy; npos for text
// that the writers made themselves (or dtdmerge's fixed rows).
std::size_t copied_from(const written_dtd& written, const merged_text* merged, const std::string& parsed,
                        std::size_t offset) {
  text_origin origin = from_dtd;
  std::size_t from = offset;
  if (merged) origin_of(*merged, offset, origin, from);
  if (origin == from_fixed_row || offset >= parsed.size()) return std::string::npos;
  const source_map& map = origin == from_entity_file ? written.entity_map : written.dtd_map;
  const source_mark* found = nullptr;
  for (const source_mark& mark : map.marks) {
    if (mark.offset > from) break;
    found = &mark;
  }
  if (!found || found->source == no_source) return std::string::npos;
  const std::size_t at = found->source + (from - found->offset);
  const std::size_t end = line_start_at(found->source) + description_line_at(found->source).size();
  if (at >= end || description_bytes()[at] != parsed[offset]) return std::string::npos;
  return at;
}

bool is_verbatim(std::size_t source) {
  for (const declaration_line& line : read_declaration_lines())
    if (line_start_at(line.source) == line_start_at(source)) return true;
  return false;
}

void add_unique_finding(finding_level level, std::size_t source, const std::string& text) {
  const text_position at = position_in_description(source);
  for (const finding& each : findings)
    if (each.line == at.line && each.column == at.column && each.level == level && each.text == text) return;
  findings.push_back(finding{at.line, at.column, level, text});
}

void add_parser_findings(const written_dtd& written, const std::string& document, std::size_t document_source) {
  merged_text merged;
  if (entity_file) add_id_continuations(written, document_source);
  if (entity_file) merge_entity_file(written.dtd, written.entities, merged);
  const std::string& parsed = entity_file ? merged.text : written.dtd;
  std::vector<parser_message> messages;
  std::string problem;
  if (!parse_dtd_text(parsed, messages, problem)) {
    findings.push_back(finding{0, 0, finding_error, "cannot check the DTD: " + problem});
    return;
  }
  const std::vector<std::size_t> starts = line_starts_of(parsed);
  auto offset_of = [&](const parser_message& message) {
    std::size_t offset = offset_in_lines(starts, message.line, message.column);
    if (offset == std::string::npos) offset = 0;
    return offset > parsed.size() ? parsed.size() : offset;
  };
  // A quote or comment that nothing closes: every message from where it opens on is about the
  // text it swallowed, and one finding at its opening tells it all.
  open_text open;
  std::size_t open_from = std::string::npos;
  if (find_open_text(open)) {
    open_from = parsed_offset_of(written, entity_file ? &merged : nullptr, open.source);
    bool rejected = false;
    for (const parser_message& message : messages)
      rejected = rejected || (rejects(message.severity) && open_from != std::string::npos &&
                              offset_of(message) >= open_from);
    if (rejected)
      add_finding(finding_error, open.source, open.text);
    else
      open_from = std::string::npos;
  }
  bool other_error = false;
  for (const parser_message& message : messages)
    if (rejects(message.severity) && message.kind != parser_doctype_undeclared &&
        message.kind != parser_cannot_continue)
      other_error = true;
  bool rejected_before = false;  // a message before this one rejects the DTD
  std::vector<std::size_t> undefined_references;  // where the parser told each one
  std::vector<std::size_t> entity_groups;  // where an entity's text was told to leave a group open
  const merged_text* merging = entity_file ? &merged : nullptr;
  auto authored = [&](std::size_t at) { return copied_from(written, merging, parsed, at) != std::string::npos; };
  for (const parser_message& message : messages) {
    const bool earlier = rejected_before;
    rejected_before = rejected_before || rejects(message.severity);
    if (message.severity == severity_info) continue;
    // What follows from an earlier error: the document element without a good declaration, the
    // parser giving up, every declaration after a subset closed early.
    if ((message.kind == parser_doctype_undeclared || message.kind == parser_cannot_continue) && other_error)
      continue;
    if (message.kind == parser_subset_closed && earlier) continue;
    const std::size_t offset = offset_of(message);
    if (open_from != std::string::npos && offset >= open_from) continue;
    const std::size_t place = place_of_fault(message, parsed, offset);
    // Follow-ons that say an earlier message again: with an undefined reference dropped, a ')' or
    // a connector after nothing; after an entity's text left a group open, the '>' inside it.
    bool restated = false;
    for (std::size_t reference : undefined_references)
      restated = restated || restates_undefined_reference(message, parsed, reference, place);
    for (std::size_t told_at : entity_groups) restated = restated || restates_entity_group(message, parsed, told_at, place);
    if (restated) continue;
    if (message.kind == parser_entity_undefined) undefined_references.push_back(offset);
    if (message.kind == parser_entity_end_in_group) entity_groups.push_back(place);
    // A group left open is told at the author's '(' that nothing closes, not at the model's end.
    if (message.kind == parser_syntax || message.kind == parser_group_open) {
      const std::size_t open_group = unclosed_group(parsed, place, authored);
      if (open_group != std::string::npos) {
        add_unique_finding(finding_error, copied_from(written, merging, parsed, open_group),
                           unclosed_group_text(parsed, place, document));
        continue;
      }
    }
    text_origin origin = from_dtd;
    std::size_t from = place;
    if (entity_file) origin_of(merged, place, origin, from);
    const source_map& map = origin == from_entity_file ? written.entity_map : written.dtd_map;
    const std::size_t source = message.line == 0 ? document_source : source_of(map, from, document_source);
    add_unique_finding(rejects(message.severity) ? finding_error : finding_warning, source,
                       parser_finding_text(message, parsed, place, document, is_verbatim(source)));
  }
}

void reset_check() { findings.clear(); }

}  // namespace

int run_check() {
  reset_check();
  catch_diagnostic = catch_run_diagnostic;
  bool whole = run_step([] {
    open_input();
    load_whole_description();
  });
  if (whole) add_description_warnings(findings);
  if (whole && type_output == type_dtd && xml_output) add_xml_dtd_findings(findings);
  if (whole && type_output == type_dtd && !xml_output) {
    const std::string document = element0 ? element0->name : "";
    const std::size_t document_source = element0 ? element0->source : 0;
    written_dtd written;
    if (write_dtd_in_memory(written)) add_parser_findings(written, document, document_source);
  }
  if (whole && (type_output == type_awk_refs || type_output == type_awk_names)) add_awk_findings(findings);
  catch_diagnostic = nullptr;
  print_findings(stderr, file_in, findings);
  const int status = has_error(findings) ? 1 : 0;
  reset_check();
  return status;
}
