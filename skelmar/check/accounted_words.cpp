// Every line accounted for: each word of a description line (split at blanks) either reaches the
// DTD that the same options write, as the writers' source maps tell it, or its line has a finding
// that says what became of it. The rule runs last, over the findings made so far; a word that
// nothing accounts for gets a finding of its own, so that no part of a description is dropped
// without a word. Lines of <MINIMIZATION> are judged by that section's own warnings: their words
// become a field of a declaration, which the maps do not name.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "dtd/line_writer.h"
#include "functions.h"
#include "modular.h"
#include "places.h"
#include "skelmar.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The description offset where the text of the data line after the one ending at end starts
// (comments and empty lines are not stored); npos at the end of the file.
std::size_t next_data_line(std::string_view bytes, std::size_t end) {
  std::size_t at = bytes.find('\n', end);
  while (at != std::string_view::npos) {
    ++at;
    const std::size_t line_end = line_end_at(at);
    if (at >= bytes.size()) return std::string_view::npos;
    if (line_end > at && bytes[at] != ';') return at;
    at = bytes.find('\n', at);
  }
  return std::string_view::npos;
}

// Marks the description bytes of which the text under map is a copy: each mark's piece is
// followed from its source on while the bytes agree, over the line breaks that the writers add
// (a line end and the indent of a wrapped declaration) and over the line ends of the description,
// which a quoted text runs over. The first byte of each mark's source counts as reached too: it
// named what the writer made of it (a keyword, a declaration's name).
void mark_reached(const std::string& text, const source_map& map, std::vector<bool>& reached) {
  const std::string_view bytes = description_bytes();
  for (std::size_t i = 0; i < map.marks.size(); ++i) {
    const source_mark& mark = map.marks[i];
    if (mark.source == no_source || mark.source >= bytes.size()) continue;
    reached[mark.source] = true;
    const std::size_t end = i + 1 < map.marks.size() ? map.marks[i + 1].offset : text.size();
    std::size_t from = mark.source;
    std::size_t line_end = line_end_at(from);
    for (std::size_t at = mark.offset; at < end && at < text.size() && from < bytes.size();) {
      if (from >= line_end) {  // the description's line ends; a quoted text goes on at the next line
        from = next_data_line(bytes, line_end);
        if (from == std::string_view::npos) break;
        line_end = line_end_at(from);
        continue;
      }
      if (text[at] == bytes[from]) {
        reached[from++] = true;
        ++at;
        continue;
      }
      if (text[at] != '\n') break;
      ++at;  // a line break of the writer's own, with its indent; blanks around it do not count
      while (at < end && text[at] == ' ') ++at;
      while (from < line_end && bytes[from] == ' ') reached[from++] = true;
    }
  }
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

void add_unaccounted_words(std::vector<finding>& findings, const written_dtd& written) {
  const std::string_view bytes = description_bytes();
  std::vector<bool> reached(bytes.size() + 1, false);
  mark_reached(written.dtd, written.dtd_map, reached);
  mark_reached(written.entities, written.entity_map, reached);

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
  // The children of a "%" element: with -G their model goes to the entity file as one text, which
  // its map names by the "%" element's line alone; without -G or -N they are in no model.
  std::vector<std::pair<unsigned long, std::string>> in_no_model;
  std::vector<const element_node*> open;
  for (const element_node* element = element0; element; element = element->next) {
    while (!open.empty() && open.back()->level >= element->level) open.pop_back();
    const element_node* parent = open.empty() ? nullptr : open.back();
    open.push_back(element);
    if (!parent || parent->name.empty() || parent->name[0] != '%' || element->level != parent->level + 1) continue;
    if (entity_file && parent->source < reached.size() && reached[parent->source]) {
      reached[element->source] = true;
      continue;
    }
    if (!entity_file && !entity_elements)
      in_no_model.emplace_back(position_in_description(element->source).line,
                               "this child of " + quoted(parent->name) + " is in no content model: the children of a "
                               "'%' element make its parameter entity with -G (or a declaration with -N)");
  }

  // The lines over which a quoted entity text runs belong to the entity's declaration.
  std::vector<unsigned long> owner_of(position_in_description(bytes.size()).line + 2, 0);  // by line
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    const unsigned long first = position_in_description(entity->text_source).line;
    const unsigned long last = position_in_description(entity_text_end(entity)).line;
    const unsigned long owner = position_in_description(entity->source).line;
    for (unsigned long line = first + 1; line <= last && line < owner_of.size(); ++line) owner_of[line] = owner;
  }
  std::vector<unsigned long> lines_told;
  for (const finding& each : findings) lines_told.push_back(each.line);
  std::sort(lines_told.begin(), lines_told.end());
  auto told = [&](unsigned long line) {
    return line != 0 && std::binary_search(lines_told.begin(), lines_told.end(), line);
  };

  std::vector<finding> added;
  unsigned long marker = 0;
  bool in_minimization = false;
  bool in_declarations = false;
  unsigned long number = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = line_end_at(at);
    std::size_t next = bytes.find('\n', at);
    next = next == std::string_view::npos ? bytes.size() : next + 1;
    const std::string_view line = bytes.substr(at, end - at);
    const std::size_t start = at;
    at = next;
    ++number;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '<') {
      // A switch line, or a comment for the DTD, is told by the run when it is wrong.
      if (is_switch_line(line) || (!in_declarations && is_comment_line(line))) continue;
      const bool five = line.rfind("<ELEMENTS>", 0) == 0 || line.rfind("<ATTRIBUTES>", 0) == 0 ||
                        line.rfind("<ENTITIES>", 0) == 0 || line.rfind("<MINIMIZATION>", 0) == 0 ||
                        line.rfind("<DECLARATIONS>", 0) == 0 || line.rfind("<GROUPS>", 0) == 0;
      if (!in_declarations || five) {
        marker = number;
        in_minimization = line.rfind("<MINIMIZATION>", 0) == 0;
        in_declarations = line.rfind("<DECLARATIONS>", 0) == 0;
        if (!five && !told(number))  // an unknown marker, never told: it is dropped
          added.push_back(finding{number, 1, finding_warning,
                                  quoted(line.substr(0, line.find(' '))) +
                                      " is not a section marker and reaches no part of the DTD"});
        continue;
      }
    }
    if (in_minimization || told(number) || told(marker)) continue;
    if (told(owner_of[number])) continue;
    // An attribute block's element name reaches the DTD through the rows under it.
    const std::size_t first_word = line.find_first_not_of(' ');
    if (first_word == std::string_view::npos) continue;
    std::vector<std::size_t> words;
    for (std::size_t i = first_word; i < line.size();) {
      words.push_back(i);
      while (i < line.size() && !is_blank(line[i])) ++i;
      while (i < line.size() && is_blank(line[i])) ++i;
    }
    if (words.size() == 1 && first_word == 0 && !reached[start]) {
      const std::size_t row = next_data_line(bytes, end);
      if (row != std::string_view::npos && bytes[row] == ' ') {
        const std::size_t row_word = bytes.find_first_not_of(' ', row);
        if (row_word != std::string_view::npos && reached[row_word]) continue;
      }
    }
    for (std::size_t word : words) {
      if (reached[start + word]) continue;
      const auto special = std::find_if(in_no_model.begin(), in_no_model.end(),
                                        [&](const std::pair<unsigned long, std::string>& each) { return each.first == number; });
      if (special != in_no_model.end()) {
        added.push_back(finding{number, first_word + 1, finding_warning, special->second});
        break;
      }
      std::size_t word_end = word;
      while (word_end < line.size() && !is_blank(line[word_end])) ++word_end;
      added.push_back(finding{number, word + 1, finding_warning,
                              quoted(line.substr(word, word_end - word)) +
                                  " reaches no part of the DTD: the run drops it from this line"});
      break;  // one finding a line: what follows the first dropped word goes with it
    }
  }
  for (finding& each : added) findings.push_back(std::move(each));
}
