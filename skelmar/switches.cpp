// Switches: <IF %name> ... <ENDIF> around lines of any section put the declarations those lines
// make inside a marked section "<![ %name; [" ... "]]>" in each part of the DTD they go to. The
// blocks nest and do not end at a section marker. A place of the description knows its switches
// through one table of the offsets where the innermost block changes, so that records carry
// nothing for them.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "modular.h"
#include "places.h"
#include "skelmar.h"

namespace {

struct switch_block {  // one <IF> line
  std::string name;    // the parameter entity, without "%" and ";"
  switch_path outer;   // the block it stands in
  std::size_t source;  // description offset of its <IF> line
  unsigned long line;  // physical line of the <IF> line
};

std::vector<switch_block> blocks;  // blocks[0] stands for no switch at all
struct open_block_entry {
  switch_path path;  // the innermost block from this <IF> on
  bool named;        // false for an <IF> without a name, which repeats the block it stands in
};
// The blocks open at the line being read, innermost last; an <IF> without a name has an entry
// too, so that its <ENDIF> closes it.
std::vector<open_block_entry> open_blocks;
// From each offset on, the innermost block, in the order of the description.
std::vector<std::pair<std::size_t, switch_path>> changes;

bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// "<IF" or "<ENDIF" followed by a blank, a ">" or the end of the line.
bool is_marker_word(std::string_view line, std::string_view word) {
  if (!starts_with(line, word)) return false;
  return line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '>';
}

// The word after the marker: the name of a parameter entity "%name" or "%name;", ">" aside.
struct named_word {
  std::string_view text;  // the word as written
  std::string name;       // empty when the word names no parameter entity
  unsigned long column;   // from 1
};

named_word word_after(std::string_view line, std::size_t from) {
  while (from < line.size() && line[from] == ' ') ++from;
  std::size_t end = from;
  while (end < line.size() && line[end] != ' ' && line[end] != '>') ++end;
  named_word word{line.substr(from, end - from), "", from + 1};
  std::string_view name = word.text;
  if (!name.empty() && name.back() == ';') name.remove_suffix(1);
  if (name.size() > 1 && name[0] == '%') word.name = std::string(name.substr(1));
  return word;
}

// <IF %name "INCLUDE">: a quoted text after the name declares the switch, as the entity line
// %name "INCLUDE" standing right before the <IF> line would (outside the block it opens).
void declare_switch(const named_word& word) {
  std::size_t at = word.column - 1 + word.text.size();
  while (at < in_buff.size() && in_buff[at] == ' ') ++at;
  if (at >= in_buff.size() || (in_buff[at] != '"' && in_buff[at] != '\'')) return;
  const std::size_t close = in_buff.find(in_buff[at], at + 1);
  if (close == std::string::npos) return;
  declare_entity_at(word.name, in_buff.substr(at, close - at + 1), line_source + word.column - 1, line_source + at);
}

switch_path innermost() { return open_blocks.empty() ? no_switches : open_blocks.back().path; }

void note_change() {
  const std::size_t at = line_source + in_buff.size();  // the lines after this one
  if (!changes.empty() && changes.back().first == at)
    changes.back().second = innermost();
  else
    changes.emplace_back(at, innermost());
}

void open_block() {
  const named_word word = word_after(in_buff, 3);
  if (word.name.empty()) {
    queue_reading_warning(current_line_number(), 1,
                          "<IF> names no parameter entity (as in <IF %name>); the lines up to its <ENDIF> are under "
                          "no switch");
    open_blocks.push_back(open_block_entry{innermost(), false});
  } else {
    declare_switch(word);
    if (blocks.empty()) blocks.push_back(switch_block{"", no_switches, 0, 0});
    blocks.push_back(switch_block{word.name, innermost(), line_source, current_line_number()});
    open_blocks.push_back(open_block_entry{static_cast<switch_path>(blocks.size() - 1), true});
  }
  note_change();
}

void close_block() {
  if (open_blocks.empty()) {
    queue_reading_warning(current_line_number(), 1, "<ENDIF> closes no <IF>; line ignored");
    return;
  }
  const named_word word = word_after(in_buff, 6);
  const switch_path closed = open_blocks.back().path;
  if (!word.name.empty() && open_blocks.back().named && blocks[closed].name != word.name)
    queue_reading_warning(current_line_number(), word.column,
                          "<ENDIF %" + word.name + "> closes <IF %" + blocks[closed].name + "> of line " +
                              std::to_string(blocks[closed].line));
  open_blocks.pop_back();
  note_change();
}

// The blocks of a path, outermost first.
std::vector<switch_path> chain_of(switch_path path) {
  std::vector<switch_path> chain;
  for (; path != no_switches; path = blocks[path].outer) chain.push_back(path);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace

bool is_switch_line(std::string_view line) { return is_marker_word(line, "<IF") || is_marker_word(line, "<ENDIF"); }

bool read_switch_line() {
  if (is_marker_word(in_buff, "<IF")) {
    open_block();
    return true;
  }
  if (is_marker_word(in_buff, "<ENDIF")) {
    close_block();
    return true;
  }
  return false;
}

void finish_switches() {
  for (const open_block_entry& entry : open_blocks)
    if (entry.named)
      queue_reading_warning(blocks[entry.path].line, 1,
                            "<IF %" + blocks[entry.path].name + "> has no <ENDIF>: it holds the rest of the file");
  open_blocks.clear();
}

bool has_switches() { return !changes.empty(); }

switch_path switches_at(std::size_t source) {
  if (changes.empty()) return no_switches;
  auto after = std::upper_bound(changes.begin(), changes.end(), source,
                                [](std::size_t at, const std::pair<std::size_t, switch_path>& change) {
                                  return at < change.first;
                                });
  return after == changes.begin() ? no_switches : std::prev(after)->second;
}

std::vector<std::string> switch_names(switch_path path) {
  std::vector<std::string> names;
  for (switch_path block : chain_of(path)) names.push_back(blocks[block].name);
  return names;
}

bool same_switch_chain(switch_path one, switch_path other) {
  if (one == other) return true;
  return switch_names(one) == switch_names(other);
}

bool same_switches(std::size_t one, std::size_t other) {
  if (changes.empty()) return true;
  std::vector<std::string> first = switch_names(switches_at(one));
  std::vector<std::string> second = switch_names(switches_at(other));
  std::sort(first.begin(), first.end());
  first.erase(std::unique(first.begin(), first.end()), first.end());
  std::sort(second.begin(), second.end());
  second.erase(std::unique(second.begin(), second.end()), second.end());
  return first == second;
}

void enter_switches(marked_sections& sections, switch_path path, std::FILE* stream) {
  if (sections.open.empty() && path == no_switches) return;
  const std::vector<switch_path> chain = chain_of(path);
  std::size_t kept = 0;  // blocks of one name, one in the other, are one switch
  while (kept < sections.open.size() && kept < chain.size() && blocks[sections.open[kept]].name == blocks[chain[kept]].name)
    ++kept;
  while (sections.open.size() > kept) {
    mark_stream(stream, blocks[sections.open.back()].source);
    put_text(stream, "]]>\n");
    sections.open.pop_back();
  }
  for (std::size_t at = kept; at < chain.size(); ++at) {
    mark_stream(stream, blocks[chain[at]].source);
    put_text(stream, "<![ %" + blocks[chain[at]].name + "; [\n");
    sections.open.push_back(chain[at]);
  }
}

void leave_switches(marked_sections& sections, std::FILE* stream) { enter_switches(sections, no_switches, stream); }

void reset_switches() {
  blocks.clear();
  open_blocks.clear();
  changes.clear();
}
