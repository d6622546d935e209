// The run's diagnostics as located findings, for the runs that print them at their lines in
// place of the run's own messages (--check, --tree): each diagnostic in words, at the description
// line, and column, that it is about.
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "functions.h"
#include "places.h"
#include "skelmar.h"

namespace {


std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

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

// The run's notes about declared values and defaults that its keyword tables lack: where a parser
// reads the DTD, it judges them and says what it rejects at its place.
bool parser_judges_attributes() { return check_description && type_output == type_dtd; }

bool is_sgml_declared_value(std::string_view word) {
  const char* const values[] = {"CDATA",  "ENTITY",  "ENTITIES", "ID",       "IDREF",   "IDREFS",   "NAME",
                                "NAMES",  "NMTOKEN", "NMTOKENS", "NUMBER",   "NUMBERS", "NUTOKEN",  "NUTOKENS",
                                "NOTATION"};
  std::string upper(word);
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  for (const char* value : values)
    if (upper == value) return true;
  return false;
}

// A default that SGML takes unquoted: a name token, such as a value of the attribute's group.
bool is_name_token(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
      return false;
  return true;
}

// A default "#FIXED" and its value, quoted or a name token: #FIXED "-//W3C//DTD HTML 4.01//EN".
bool is_fixed_default(std::string_view text) {
  constexpr std::string_view keyword = "#FIXED ";
  if (text.size() <= keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); i++)
    if ((text[i] >= 'a' && text[i] <= 'z' ? text[i] - 'a' + 'A' : text[i]) != keyword[i]) return false;
  const std::size_t start = text.find_first_not_of(' ', keyword.size());
  if (start == std::string_view::npos) return false;
  const std::string_view value = text.substr(start);
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) return true;
  return is_name_token(value);
}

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
    case duplicate_element:  // how the notation shares an element; given again with children is a lost line
      return "";
    case occurs_after_connector:
      return "an occurrence indicator right after a connector in the marks " + quoted(subject);
    case attribute_element_unknown:
      return "attributes of " + quoted(subject) + ", which is not an element of the outline";
    case attribute_name_missing:
      return "a line of blanks in an attribute block gives no attribute";
    case declared_value_unknown:
      if (parser_judges_attributes() || is_sgml_declared_value(subject)) return "";
      return "the declared value " + quoted(subject) + " is not one of the keywords (CDATA, ID, NAME, ...)";
    case default_unknown:
      if (parser_judges_attributes() || is_name_token(subject) || is_fixed_default(subject)) return "";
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

std::vector<finding>* taken = nullptr;  // where the diagnostics go

// Attributes of a name that no line has declared yet: a finding only when no line further down
// declares it either, as the outline may define an element below its attribute list.
struct pending_finding {
  std::string element;
  std::size_t place;
  std::string text;
};
std::vector<pending_finding> pending;

void catch_run_diagnostic(diagnostic_kind kind, std::string_view subject, std::size_t source) {
  std::vector<finding>& findings = *taken;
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
    add_finding_at(findings, level, 0, 0, text);
    return;
  }
  if (source == no_source) source = line_source;
  if (kind == attribute_element_unknown) {
    pending.push_back(pending_finding{std::string(subject), place_of(subject, source), text});
    return;
  }
  add_finding(findings, level, place_of(kind == run_stopped ? std::string_view() : subject, source), text);
}

}  // namespace

void add_pending_findings() {
  if (taken)
    for (const pending_finding& each : pending)
      if (!lookup_element(each.element)) add_finding(*taken, finding_warning, each.place, each.text);
  pending.clear();
}

void take_diagnostics_as_findings(std::vector<finding>* findings) {
  add_pending_findings();  // the run's diagnostics are all in
  taken = findings;
  catch_diagnostic = findings ? catch_run_diagnostic : nullptr;
}
