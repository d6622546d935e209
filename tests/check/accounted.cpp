// Every line accounted for, as a property: random descriptions (the soundness test's), with lines
// mutated as authors mistype them (a quote dropped, a marker misspelled, indentation shifted, a
// keyword's case changed, a declaration pasted into another section, children given to a name
// used again), go through skelmar --check; the same description is loaded here and its DTD
// written to memory with the writers' source maps. No word of a description line (split at
// blanks) may be missing from the maps at its own offset unless --check tells a finding at its
// line, at its section's marker, or at the entity whose quoted text runs over it. Lines of
// <MINIMIZATION> become a field of a declaration, which the maps do not name: they are left to
// that section's own warnings.
//
// usage: accounted SKELMAR COUNT [FIRST_SEED [words]]
// With "words" it also prints each finding that falls back to the parser's own words, so that the
// checker can be taught to say it in its own.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../run_program.h"
#include "check/check.h"
#include "diagnostics.h"
#include "functions.h"
#include "places.h"
#include "random_description.h"
#include "skelmar.h"

namespace {

using namespace run_program_test;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// ---- the mutations -----------------------------------------------------------------------------

bool is_marker(const std::string& line) { return !line.empty() && line[0] == '<' && line.back() == '>'; }

void drop_a_quote(std::vector<std::string>& lines, dice& d) {
  std::vector<std::size_t> with;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find('"') != std::string::npos && lines[i].rfind("<!", 0) != 0) with.push_back(i);
  if (with.empty()) return;
  std::string& line = lines[with[d.below(with.size())]];
  line.erase(d.below(2) ? line.rfind('"') : line.find('"'), 1);
}

void misspell_a_marker(std::vector<std::string>& lines, dice& d) {
  std::vector<std::size_t> markers;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (is_marker(lines[i]) && lines[i].rfind("<!", 0) != 0) markers.push_back(i);
  if (markers.empty()) return;
  std::string& line = lines[markers[d.below(markers.size())]];
  switch (d.below(3)) {
    case 0: line.erase(line.size() - 2, 1); break;  // <ATTRIBUTE>
    case 1: for (char& c : line) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); break;
    default: line = " " + line; break;
  }
}

void shift_indentation(std::vector<std::string>& lines, dice& d) {
  std::vector<std::size_t> indented;
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (!lines[i].empty() && lines[i][0] == ' ') indented.push_back(i);
  if (indented.empty()) return;
  std::string& line = lines[indented[d.below(indented.size())]];
  if (d.below(2))
    line.insert(0, d.below(2) ? " " : "    ");
  else
    line.erase(0, d.below(2) ? 1 : 2);
}

void change_a_keyword_case(std::vector<std::string>& lines, dice& d) {
  const char* const keywords[] = {"EMPTY", "CDATA", "RCDATA", "ANY", "#PCDATA", "#IMPLIED", "#REQUIRED", "ID",
                                  "NUMBER", "NMTOKEN"};
  std::vector<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const char* keyword : keywords)
      for (std::size_t at = lines[i].find(keyword); at != std::string::npos; at = lines[i].find(keyword, at + 1))
        found.emplace_back(i, at);
  if (found.empty()) {
    // A content keyword of our own, in the wrong case, under the last element line.
    for (std::size_t i = lines.size(); i-- > 0;)
      if (!lines[i].empty() && !is_marker(lines[i]) && lines[i][0] != ';') {
        lines.insert(lines.begin() + static_cast<long>(i) + 1, "  empty");
        return;
      }
    return;
  }
  const auto [line, at] = found[d.below(found.size())];
  for (std::size_t i = at; i < lines[line].size() && lines[line][i] != ' '; ++i)
    if (lines[line][i] >= 'A' && lines[line][i] <= 'Z') lines[line][i] = static_cast<char>(lines[line][i] - 'A' + 'a');
}

void paste_a_declaration(std::vector<std::string>& lines, dice& d) {
  const char* const declarations[] = {"<!NOTATION png SYSTEM \"png\">", "<!ENTITY logo SYSTEM \"logo.png\" NDATA png>",
                                      "logo SYSTEM \"logo.gif\" NDATA gif", "mdash SDATA \"[mdash ]\""};
  lines.insert(lines.begin() + static_cast<long>(1 + d.below(lines.size())), d.pick(declarations));
}

std::string element_name(const std::string& line) {
  std::size_t at = line.find_first_not_of(" (");
  if (at == std::string::npos) return "";
  std::size_t end = line.find_first_of(" &)*,+?|", at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

void give_children_to_a_repeat(std::vector<std::string>& lines, dice& d) {
  std::set<std::string> seen;
  std::vector<std::size_t> repeats;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (is_marker(lines[i])) break;  // the outline ends
    if (lines[i].empty() || lines[i][0] == ';') continue;
    const std::string name = element_name(lines[i]);
    if (!name.empty() && !seen.insert(name).second) repeats.push_back(i);
  }
  if (repeats.empty()) {
    // Make a repeat: the second line again, under the last outline line of level 1.
    if (lines.size() < 2 || is_marker(lines[1])) return;
    std::size_t end = 1;
    while (end < lines.size() && !is_marker(lines[end])) ++end;
    lines.insert(lines.begin() + static_cast<long>(end), {"  " + element_name(lines[1]), "    extra+"});
    return;
  }
  const std::size_t at = repeats[d.below(repeats.size())];
  const std::size_t blanks = lines[at].find_first_not_of(' ');
  lines.insert(lines.begin() + static_cast<long>(at) + 1, std::string(blanks + 2, ' ') + "added");
}

std::string mutated(const std::string& description, dice& d) {
  std::vector<std::string> lines = lines_of(description);
  using mutation = void (*)(std::vector<std::string>&, dice&);
  const mutation mutations[] = {drop_a_quote,         misspell_a_marker,   shift_indentation,
                                change_a_keyword_case, paste_a_declaration, give_children_to_a_repeat};
  for (std::size_t n = 1 + d.below(3); n > 0; --n) d.pick(mutations)(lines, d);
  return joined(lines);
}

// ---- the DTD and its maps, written here --------------------------------------------------------

void ignore_diagnostic(diagnostic_kind, std::string_view, std::size_t) {}

// Sets what the case's options set: the generator draws from a small pool of letters.
void apply_options(const std::vector<std::string>& options) {
  for (const std::string& option : options) {
    const char letter = option.size() > 1 ? option[1] : 0;
    const std::string value = option.size() > 3 ? option.substr(3, option.size() - 4) : "";
    switch (letter) {
      case 'N': entity_elements = 1; break;
      case 'M': minimize = 1; minimization = " - o "; break;
      case 'P': short_ref = 1; break;
      case 'C': SGML_declaration = 1; break;
      case 'Q': quiet = 1; break;
      case 'L': long_names = 1; break;
      case 'G': entity_file = 1; break;
      case 'S': default_separator = value; break;
      case 'O': default_occurrance = value; break;
      case 'T': tag_width = read_tag_width(value); break;
      default: break;
    }
  }
}

bool write_mapped(const std::string& path, const std::vector<std::string>& options, written_dtd& written) {
  reset_skelmar();
  apply_options(options);
  file_in = path;
  catch_diagnostic = ignore_diagnostic;
  bool whole = true;
  try {
    open_input();
    load_whole_description();
  } catch (const run_end&) {
    whole = false;
  }
  whole = whole && write_in_memory(
                       [] {
                         write_skeleton_dtd();
                         exit_skelmar();
                       },
                       written);
  catch_diagnostic = nullptr;
  return whole;
}

// The description bytes that the text under map copies: each mark followed from its source
// while the bytes agree, over the writers' own line breaks and over the description's line ends
// (a quoted text runs over them); the first byte of each mark's source named what came of it.
void mark_reached(const std::string& text, const source_map& map, std::vector<bool>& reached) {
  const std::string_view bytes = description_bytes();
  auto next_stored = [&](std::size_t end) {
    for (std::size_t at = bytes.find('\n', end); at != std::string_view::npos; at = bytes.find('\n', at)) {
      ++at;
      if (at < bytes.size() && line_end_at(at) > at && bytes[at] != ';') return at;
    }
    return std::string_view::npos;
  };
  for (std::size_t i = 0; i < map.marks.size(); ++i) {
    const source_mark& mark = map.marks[i];
    if (mark.source == no_source || mark.source >= bytes.size()) continue;
    reached[mark.source] = true;
    const std::size_t end = i + 1 < map.marks.size() ? map.marks[i + 1].offset : text.size();
    std::size_t from = mark.source;
    for (std::size_t at = mark.offset; at < end && from < bytes.size();) {
      if (from >= line_end_at(from)) {
        from = next_stored(from);
        if (from == std::string_view::npos) break;
      } else if (text[at] == bytes[from]) {
        reached[from++] = true;
        ++at;
      } else if (text[at] == '\n') {  // the writer's line break and indent; blanks around it do not count
        for (++at; at < end && text[at] == ' ';) ++at;
        while (from < line_end_at(from) && bytes[from] == ' ') reached[from++] = true;
      } else {
        break;
      }
    }
  }
}

// The lines that --check tells a finding at.
std::set<unsigned long> finding_lines(const std::string& err) {
  std::set<unsigned long> lines;
  for (const std::string& line : lines_of(err))
    if (line.rfind("d.skm:", 0) == 0) lines.insert(std::strtoul(line.c_str() + 6, nullptr, 10));
  return lines;
}

bool accounted(const std::set<unsigned long>& told, unsigned long line) { return line && told.count(line); }

// What is wrong with the case: the words that nothing accounts for; empty when all is well.
bool show_parser_words = false;

std::string unaccounted(const std::string& skelmar, const random_case& made, const std::string& description) {
  scratch_folder folder;
  write_file(folder.work / "d.skm", description);
  run_request check;
  check.program = skelmar;
  check.name = "skelmar";
  check.args = made.options;
  check.args.insert(check.args.begin(), "--check");
  check.args.push_back("d.skm");
  const run_result checked = run_program(folder, check);
  if (checked.status != 0 && checked.status != 1) return "--check ended with status " + std::to_string(checked.status);
  const std::set<unsigned long> told = finding_lines(checked.err);
  if (show_parser_words)
    for (const std::string& line : lines_of(checked.err))
      if (line.find("(the parser says: ") != std::string::npos || line.find("(message ") != std::string::npos)
        std::printf("%s\n", line.c_str());
  written_dtd written;
  if (!write_mapped((folder.work / "d.skm").string(), made.options, written)) return "";  // the run stops: told
  if (told.count(0) && checked.status == 1) return "";  // a finding without a place, such as a missing module
  const std::string_view bytes = description_bytes();
  std::vector<bool> reached(bytes.size() + 1, false);
  mark_reached(written.dtd, written.dtd_map, reached);
  mark_reached(written.entities, written.entity_map, reached);
  std::vector<std::pair<unsigned long, unsigned long>> spans;  // continuation lines, owner line
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    const unsigned long first = position_in_description(entity->text_source).line;
    const unsigned long last = position_in_description(entity_text_end(entity)).line;
    for (unsigned long line = first + 1; line <= last; ++line)
      spans.emplace_back(line, position_in_description(entity->source).line);
  }
  // Every entity record's quoted text is written whole, under the one mark of its opening quote:
  // the description bytes from that quote to the closing one, over the lines it runs on, reach the
  // DTD (a writer's wrap of a long text breaks the bytes' order, not their place).
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    const std::size_t last = entity_text_end(entity);
    for (std::size_t at = entity->text_source; at <= last && at < bytes.size(); ++at) reached[at] = true;
  }
  // Every attribute record makes a row; its name is the whole word of its line (a map marks the
  // first place of the name in the line, which may be inside a longer name before it).
  for (const attribute_node* attribute = attribute0; attribute; attribute = attribute->next) {
    const std::string_view text = description_line_at(attribute->source);
    const std::size_t line = line_start_at(attribute->source);
    for (std::size_t at = text.find(attribute->attr_name); at != std::string_view::npos;
         at = text.find(attribute->attr_name, at + 1)) {
      const std::size_t end = at + attribute->attr_name.size();
      if ((at == 0 || text[at - 1] == ' ') && (end == text.size() || text[end] == ' ')) {
        reached[line + at] = true;
        break;
      }
    }
  }
  // The children of a "%" element reach the entity file through its one mark.
  std::vector<const element_node*> open;
  for (const element_node* element = element0; element; element = element->next) {
    while (!open.empty() && open.back()->level >= element->level) open.pop_back();
    if (entity_file && !open.empty() && open.back()->name[0] == '%' && reached[open.back()->source] &&
        element->level == open.back()->level + 1)
      reached[element->source] = true;
    open.push_back(element);
  }
  std::string problems;
  unsigned long marker = 0;
  bool in_minimization = false;
  bool in_declarations = false;
  const std::vector<std::string> lines = lines_of(std::string(bytes));
  std::size_t start = 0;
  for (std::size_t i = 0; i < lines.size(); start += lines[i].size() + 1, ++i) {
    std::string line = lines[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const unsigned long number = i + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '<') {
      const bool five = line.rfind("<ELEMENTS>", 0) == 0 || line.rfind("<ATTRIBUTES>", 0) == 0 ||
                        line.rfind("<ENTITIES>", 0) == 0 || line.rfind("<MINIMIZATION>", 0) == 0 ||
                        line.rfind("<DECLARATIONS>", 0) == 0;
      if (!in_declarations || five) {
        marker = number;
        in_minimization = line.rfind("<MINIMIZATION>", 0) == 0;
        in_declarations = line.rfind("<DECLARATIONS>", 0) == 0;
        if (!five && !accounted(told, number)) problems += "line " + std::to_string(number) + ": unknown marker untold\n";
        continue;
      }
    }
    if (in_minimization || accounted(told, number) || accounted(told, marker)) continue;
    bool owned = false;
    for (const auto& [continued, owner] : spans) owned = owned || (continued == number && accounted(told, owner));
    if (owned) continue;
    const std::size_t first_word = line.find_first_not_of(' ');
    if (first_word == std::string::npos) continue;
    bool header = first_word == 0 && line.find(' ') == std::string::npos && !reached[start];
    if (header) {  // an attribute block's element name reaches the DTD through its first row
      std::size_t row = i + 1;
      std::size_t row_start = start + lines[i].size() + 1;
      while (row < lines.size() && (lines[row].empty() || lines[row] == "\r" || lines[row][0] == ';'))
        row_start += lines[row++].size() + 1;
      const std::size_t row_word = row < lines.size() && lines[row][0] == ' ' ? lines[row].find_first_not_of(' ')
                                                                               : std::string::npos;
      if (row_word != std::string::npos && reached[row_start + row_word]) continue;
    }
    for (std::size_t at = first_word; at < line.size();) {
      if (!reached[start + at])
        problems += "line " + std::to_string(number) + ": the word at column " + std::to_string(at + 1) +
                    " reaches no part of the DTD, and no finding tells it\n";
      while (at < line.size() && line[at] != ' ') ++at;
      while (at < line.size() && line[at] == ' ') ++at;
    }
  }
  if (!problems.empty()) problems += "--check said:\n" + checked.err;
  return problems;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: accounted SKELMAR COUNT [FIRST_SEED]\n");
    return 2;
  }
  const std::string skelmar = fs::absolute(argv[1]).string();
  const unsigned long count = std::strtoul(argv[2], nullptr, 10);
  const std::uint32_t first = argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1;
  show_parser_words = argc > 4 && std::string(argv[4]) == "words";
  unsigned long failed = 0;
  for (unsigned long i = 0; i < count; ++i) {
    const std::uint32_t seed = first + static_cast<std::uint32_t>(i);
    dice d(seed);
    const random_case made = random_sgml_case(d);
    dice m(seed * 7919u + 13u);
    const std::string description = mutated(made.description, m);
    const std::string problems = unaccounted(skelmar, made, description);
    if (problems.empty()) continue;
    std::printf("seed %u, options:", seed);
    for (const std::string& option : made.options) std::printf(" %s", option.c_str());
    std::printf("\n--- description\n%s---\n%s\n", description.c_str(), problems.c_str());
    if (++failed == 5) break;
  }
  reset_skelmar();
  std::printf("%lu mutated descriptions from seed %u: %lu with a word that nothing accounts for\n", count, first,
              failed);
  return failed ? 1 : 0;
}
