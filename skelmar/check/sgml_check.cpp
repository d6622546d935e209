// --check of the skeleton DTD: the DTD that the same options would write is built in memory
// (with -G merged with its entity file as dtdmerge merges it) and parsed by the SGML parser, and
// every parser message becomes a finding at the description line, and column, that it is about;
// a message that only follows from an earlier one is left out.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "check/check.h"
#include "check/entity_access.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "modular.h"
#include "places.h"
#include "sections.h"
#include "skelmar.h"

namespace {

// The text that the parser read and the way back from it to the description.
struct parsed_dtd {
  written_dtd written;
  merged_text merged;  // with -G, the text that the parser read
  const merged_text* merging = nullptr;  // &merged with -G, else null

  const std::string& text() const { return merging ? merged.text : written.dtd; }
};

bool is_field_blank(char c) { return c == ' ' || c == '\t'; }

// With -G, a continuation line of an entity declaration that dtdmerge takes for an attribute row
// and replaces.
void add_id_continuations(std::vector<finding>& findings, const written_dtd& written, std::size_t fallback) {
  const std::string& dtd = written.dtd;
  for (std::size_t at = 0; at < dtd.size();) {
    std::size_t end = dtd.find('\n', at);
    if (end == std::string::npos) end = dtd.size();
    const std::string_view line = std::string_view(dtd).substr(at, end - at);
    const std::string_view word = fixed_row_word(line);
    const std::size_t declaration = dtd.rfind("<!", at);
    if (!word.empty() && is_field_blank(line[0]) && declaration != std::string::npos &&
        dtd.compare(declaration, 8, "<!ENTITY") == 0) {
      const std::size_t word_at = at + static_cast<std::size_t>(word.data() - line.data());
      add_finding(findings, finding_warning, source_of(written.dtd_map, word_at, fallback),
                  "the entity text is wrapped so that a line of the DTD starts with '" + std::string(word) +
                      "': with -G, dtdmerge replaces that line by an attribute row");
    }
    at = end + 1;
  }
}

// The place in the parsed text of the first byte written for the description offset source:
// npos when none was.
std::size_t parsed_offset_of(const parsed_dtd& parsed, std::size_t source) {
  const source_map* maps[] = {&parsed.written.dtd_map, &parsed.written.entity_map};
  for (const source_map* map : maps)
    for (std::size_t i = 0; i < map->marks.size(); ++i) {
      const source_mark& mark = map->marks[i];
      const std::size_t end = i + 1 < map->marks.size() ? map->marks[i + 1].offset : std::string::npos;
      if (mark.source == no_source || source < mark.source || source - mark.source >= end - mark.offset) continue;
      const std::size_t offset = mark.offset + (source - mark.source);
      if (!parsed.merging) return offset;
      return merged_offset_of(parsed.merged, map == &parsed.written.dtd_map ? from_dtd : from_entity_file, offset);
    }
  return std::string::npos;
}

// The map and the offset in the written text of the byte at offset of the parsed text; null for
// a byte of dtdmerge's fixed rows.
const source_map* written_place(const parsed_dtd& parsed, std::size_t offset, std::size_t& from) {
  text_origin origin = from_dtd;
  from = offset;
  if (parsed.merging) origin_of(parsed.merged, offset, origin, from);
  if (origin == from_fixed_row) return nullptr;
  return origin == from_entity_file ? &parsed.written.entity_map : &parsed.written.dtd_map;
}

// The description offset of which the byte at offset of the parsed text is a copy; npos for text
// that the writers made themselves (or dtdmerge's fixed rows).
std::size_t copied_from(const parsed_dtd& parsed, std::size_t offset) {
  std::size_t from = 0;
  const source_map* map = written_place(parsed, offset, from);
  if (!map || offset >= parsed.text().size()) return std::string::npos;
  const source_mark* found = nullptr;
  for (const source_mark& mark : map->marks) {
    if (mark.offset > from) break;
    found = &mark;
  }
  if (!found || found->source == no_source) return std::string::npos;
  const std::size_t at = found->source + (from - found->offset);
  const std::size_t end = line_start_at(found->source) + description_line_at(found->source).size();
  if (at >= end || description_bytes()[at] != parsed.text()[offset]) return std::string::npos;
  return at;
}

// The description offset that wrote the byte at offset of the parsed text; fallback where none did.
std::size_t written_from(const parsed_dtd& parsed, std::size_t offset, std::size_t fallback) {
  std::size_t from = 0;
  const source_map* map = written_place(parsed, offset, from);
  // A fixed row's bytes count as written for the line it replaced, in the DTD.
  if (!map) map = &parsed.written.dtd_map;
  return source_of(*map, from, fallback);
}

bool is_verbatim(std::size_t source) {
  for (const declaration_line& line : read_declaration_lines())
    if (line_start_at(line.source) == line_start_at(source)) return true;
  return false;
}

void add_unique_finding(std::vector<finding>& findings, finding_level level, std::size_t source,
                        const std::string& text) {
  const text_position at = position_in_description(source);
  if (line_is_explained(at.line)) return;  // a finding about the description line tells it already
  for (const finding& each : findings)
    if (each.line == at.line && each.column == at.column && each.level == level && each.text == text) return;
  add_finding_at(findings, level, at.line, at.column, text);
}

// ---- messages that follow from earlier ones --------------------------------------------------------

struct what_was_told {
  bool other_error = false;  // a message of the whole parse rejects the DTD for a fault of its own
  bool rejected = false;     // a message before this one rejects the DTD
  std::vector<std::size_t> undefined_references;  // where the parser told each one
  std::vector<std::size_t> entity_groups;  // where an entity's text was told to leave a group open
  std::vector<std::size_t> quoted_texts;   // the opening quotes of quoted texts told as a whole
};

// Whether a message, whose fault stands at place of text, only says again what was told.
using follow_on_rule = bool (*)(const what_was_told& told, const parser_message& message, std::string_view text,
                                std::size_t place);

bool after_other_error(const what_was_told& told, const parser_message&, std::string_view, std::size_t) {
  return told.other_error;
}

bool after_rejection(const what_was_told& told, const parser_message&, std::string_view, std::size_t) {
  return told.rejected;
}

bool after_undefined_reference(const what_was_told& told, const parser_message& message, std::string_view text,
                               std::size_t place) {
  for (std::size_t reference : told.undefined_references)
    if (restates_undefined_reference(message, text, reference, place)) return true;
  return false;
}

bool inside_entity_group(const what_was_told& told, const parser_message& message, std::string_view text,
                         std::size_t place) {
  for (std::size_t told_at : told.entity_groups)
    if (restates_entity_group(message, text, told_at, place)) return true;
  return false;
}

// One finding for each quoted text told as a whole: the parser may tell it several times, once
// for each character of a text that runs on.
bool same_quoted_text(const what_was_told& told, const parser_message& message, std::string_view, std::size_t place) {
  return tells_quoted_text(message) &&
         std::find(told.quoted_texts.begin(), told.quoted_texts.end(), place) != told.quoted_texts.end();
}

struct follow_on {
  parser_kind kind;
  follow_on_rule says_again;
};

constexpr follow_on follow_ons[] = {
    {parser_doctype_undeclared, after_other_error},  // the document element without a good declaration
    {parser_cannot_continue, after_other_error},     // the parser giving up
    {parser_subset_closed, after_rejection},         // every declaration after a subset closed early
    {parser_syntax, after_undefined_reference},      // with the reference dropped, a ')' or a connector after nothing
    {parser_syntax, inside_entity_group},            // the '>' inside the group that an entity's text left open
    {parser_other, same_quoted_text},                // a public identifier that runs on, told again
    {parser_quantity, same_quoted_text},             // the same text, too long as well
};

bool is_follow_on(const what_was_told& told, const parser_message& message, std::string_view text,
                  std::size_t place) {
  for (const follow_on& rule : follow_ons)
    if (rule.kind == message.kind && rule.says_again(told, message, text, place)) return true;
  return false;
}

// Some message rejects the DTD for a fault of its own, not one that follows from others.
bool rejects_of_its_own(const std::vector<sgml_message>& messages) {
  for (const sgml_message& message : messages)
    if (rejects(message.severity) && message.kind != parser_doctype_undeclared &&
        message.kind != parser_cannot_continue)
      return true;
  return false;
}

// ---- the findings --------------------------------------------------------------------------------

// The offset in the parsed text of a message's place.
std::size_t offset_of(const parser_message& message, const std::vector<std::size_t>& starts, std::size_t size) {
  std::size_t offset = offset_in_lines(starts, message.line, message.column);
  if (offset == std::string::npos) offset = 0;
  return offset > size ? size : offset;
}

// A quote or comment that nothing closes: every message from where it opens on is about the text
// it swallowed, and one finding at its opening tells it all. The offset in the parsed text from
// which messages are left out; npos when there is no such text, or no rejection after it.
std::size_t add_open_text(std::vector<finding>& findings, const parsed_dtd& parsed,
                          const std::vector<sgml_message>& messages, const std::vector<std::size_t>& starts) {
  open_text open;
  if (!find_open_text(open)) return std::string::npos;
  const std::size_t open_from = parsed_offset_of(parsed, open.source);
  if (open_from == std::string::npos) return std::string::npos;
  for (const sgml_message& message : messages)
    if (rejects(message.severity) && offset_of(message, starts, parsed.text().size()) >= open_from) {
      add_finding(findings, finding_error, open.source, open.text);
      return open_from;
    }
  return std::string::npos;
}

// The parser's words without the line end they come with.
std::string one_line(std::string words) {
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) words.pop_back();
  return words;
}

// An entity file in the description's folder tree, named from that folder, as the description
// names it.
std::string shown_entity_file(const std::string& file) {
  const std::string folder = real_folder_of(file_in);
  if (folder.empty() || file.size() <= folder.size() + 1 || file.compare(0, folder.size(), folder) != 0 ||
      file[folder.size()] != '/')
    return file;
  return file.substr(folder.size() + 1);
}

// The findings of the parser's messages; document_name is the document element's name as the
// description gives it, document_source the place of its line.
void add_parser_findings(std::vector<finding>& findings, const parsed_dtd& parsed,
                         const std::vector<sgml_message>& messages, const std::string& document_name,
                         std::size_t document_source) {
  const std::string& text = parsed.text();
  const std::vector<std::size_t> starts = line_starts_of(text);
  const std::size_t open_from = add_open_text(findings, parsed, messages, starts);
  what_was_told told;
  told.other_error = rejects_of_its_own(messages);
  auto authored = [&](std::size_t at) { return copied_from(parsed, at) != std::string::npos; };
  for (const sgml_message& message : messages) {
    const std::size_t offset = offset_of(message, starts, text.size());
    const std::size_t place = place_of_fault(message, text, offset);
    const bool swallowed = open_from != std::string::npos && offset >= open_from;  // by the open text
    const bool left_out = message.severity == severity_info || swallowed || is_follow_on(told, message, text, place);
    told.rejected = told.rejected || rejects(message.severity);
    if (left_out) continue;
    if (message.number == parser_limit_number) {
      add_finding_at(findings, finding_error, 0, 0, "cannot check the whole DTD: " + one_line(message.words));
      continue;
    }
    // A fault inside an external entity stands in its file: told with the file's place, at the
    // description line whose reference opened the entity.
    if (!message.file.empty()) {
      add_unique_finding(findings, rejects(message.severity) ? finding_error : finding_warning,
                         written_from(parsed, offset, document_source),
                         "in " + shown_entity_file(message.file) + ", line " + std::to_string(message.entity_line) + ", column " +
                             std::to_string(message.entity_column) +
                             " (the external entity this line names): " + one_line(message.words));
      continue;
    }
    if (message.kind == parser_entity_undefined) told.undefined_references.push_back(offset);
    // What follows a reference that gave nothing is as after an undefined one.
    if (reference_gives_no_name(message)) told.undefined_references.push_back(place);
    if (message.kind == parser_entity_end_in_group) told.entity_groups.push_back(place);
    if (tells_quoted_text(message)) told.quoted_texts.push_back(place);
    // A group left open is told at the author's '(' that nothing closes, not at the model's end.
    if (message.kind == parser_syntax || message.kind == parser_group_open) {
      const std::size_t open_group = unclosed_group(text, place, authored);
      if (open_group != std::string::npos) {
        add_unique_finding(findings, finding_error, copied_from(parsed, open_group),
                           unclosed_group_text(text, place, document_name));
        continue;
      }
    }
    const std::size_t source = message.line == 0 ? document_source : written_from(parsed, place, document_source);
    add_unique_finding(findings, rejects(message.severity) ? finding_error : finding_warning, source,
                       parser_finding_text(message, text, place, document_name, is_verbatim(source)));
  }
}

// The places of the rejecting messages, at their faults.
std::vector<std::size_t> fault_places(const std::vector<sgml_message>& messages, std::string_view text) {
  const std::vector<std::size_t> starts = line_starts_of(text);
  std::vector<std::size_t> places;
  for (const sgml_message& message : messages)
    if (rejects(message.severity) && message.line != 0)
      places.push_back(place_of_fault(message, text, offset_of(message, starts, text.size())));
  return places;
}

// Judges the parts of each rejected element and attribute-list declaration apart, in rounds, each
// a parse of the DTD reduced to the parts not judged yet, until no new mistake is found: the
// mistakes of one declaration are all told in one check. A DTD that the parser accepts is not
// parsed again.
void add_judged_apart_findings(std::vector<finding>& findings, const parsed_dtd& parsed,
                               const std::vector<sgml_message>& messages, const std::string& document_name,
                               std::size_t document_source) {
  constexpr int most_rounds = 8;
  std::vector<std::size_t> faults = fault_places(messages, parsed.text());
  if (faults.empty()) return;
  open_text open;
  if (find_open_text(open)) return;  // whatever follows it is its text: told once
  for (int round = 0; round < most_rounds && !faults.empty(); ++round) {
    judged_text judged;
    if (!judge_apart(parsed.text(), faults, judged)) return;
    std::vector<sgml_message> again;
    std::string problem;
    std::vector<unsigned long> kept_lines;
    if (!parse_dtd_text(compact_text(judged, kept_lines), again, problem)) return;
    for (sgml_message& message : again)  // a line of the compact text is a line of the reduced one
      if (message.line != 0) message.line = message.line <= kept_lines.size() ? kept_lines[message.line - 1] : 0;
    const std::vector<std::size_t> starts = line_starts_of(judged.text);
    std::vector<sgml_message> found;
    for (const sgml_message& message : again) {
      if (!rejects(message.severity) || message.line == 0) continue;
      const std::size_t place = place_of_fault(message, judged.text, offset_of(message, starts, judged.text.size()));
      if (!in_judged_part(judged, place)) continue;
      found.push_back(message);
      faults.push_back(place);
    }
    if (found.empty()) return;
    parsed_dtd reduced = parsed;
    (reduced.merging ? reduced.merged.text : reduced.written.dtd) = judged.text;
    add_parser_findings(findings, reduced, found, document_name, document_source);
  }
}

// A description without an element line has no outline: the DTD then has no document type
// declaration, and the parser, which reads its declarations only inside one, tells nothing but
// that the text is no prolog. One finding says so, at the first line that is not a comment, where
// the outline should have begun.
void add_missing_outline(std::vector<finding>& findings) {
  const std::string_view bytes = description_bytes();
  const std::vector<std::size_t>& starts = description_line_starts();
  for (std::size_t line = 0; line < starts.size(); ++line) {
    const std::size_t at = starts[line];
    if (at >= bytes.size() || bytes[at] == '\n' || bytes[at] == '\r' || bytes[at] == ';') continue;
    add_finding(findings, finding_error, at,
                "no element line comes before this line: the description has no outline, so the DTD has no "
                "document type declaration (the outline's first line names the document element) and an SGML "
                "parser reads none of its declarations; begin the description with its outline");
    return;
  }
  add_finding_at(findings, finding_error, 0, 0,
                 "the description has no element lines: with no outline the DTD has no document type declaration "
                 "(the outline's first line names the document element), and an SGML parser reads none of it");
}

// The same finding made twice, in two rounds or by two rules: the first stays.
void drop_repeated_findings(std::vector<finding>& findings) {
  std::set<std::tuple<unsigned long, unsigned long, int, std::string>> seen;
  std::vector<finding> kept;
  for (finding& each : findings)
    if (seen.emplace(each.line, each.column, static_cast<int>(each.level), each.text).second)
      kept.push_back(std::move(each));
  findings.swap(kept);
}

}  // namespace

void add_sgml_dtd_findings(std::vector<finding>& findings) {
  // Taken before the writer gives the document element its name in the DTD, "%doctype;".
  const std::string document_name = element0 ? element0->name : "";
  const std::size_t document_source = element0 ? element0->source : 0;
  parsed_dtd parsed;
  const bool written = write_in_memory(
      [] {
        write_skeleton_dtd();
        exit_skelmar();
      },
      parsed.written);
  if (!written) return;
  if (entity_file) {
    add_id_continuations(findings, parsed.written, document_source);
    add_rewritten_row_findings(findings);
    merge_entity_file(parsed.written.dtd, parsed.written.entities, parsed.merged);
    parsed.merging = &parsed.merged;
  }
  if (!element0) {  // the parser would only say that the text is no prolog
    add_missing_outline(findings);
    add_unaccounted_words(findings, parsed.written);
    drop_repeated_findings(findings);
    return;
  }
  std::vector<sgml_message> messages;
  std::string problem;
  if (!parse_dtd_text(parsed.text(), messages, problem)) {
    add_finding_at(findings, finding_error, 0, 0, "cannot check the DTD: " + problem);
    return;
  }
  add_parser_findings(findings, parsed, messages, document_name, document_source);
  add_judged_apart_findings(findings, parsed, messages, document_name, document_source);
  add_unaccounted_words(findings, parsed.written);
  if (has_groups() || has_attribute_sets()) retell_shared_texts(findings, parsed.text());
  drop_repeated_findings(findings);
}

void add_probe_findings(std::vector<finding>& findings, const std::string& text, const source_map& map,
                        const std::string& subject, std::size_t fallback) {
  parsed_dtd parsed;
  parsed.written.dtd = text;
  parsed.written.dtd_map = map;
  std::vector<sgml_message> messages;
  std::string problem;
  if (!parse_dtd_text(text, messages, problem)) return;
  add_parser_findings(findings, parsed, messages, subject, fallback);
}
