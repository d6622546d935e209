// The generator of random descriptions. It draws from small pools of names, marks and texts, so
// that names repeat, letter case collides, groups open and close wrongly and entity texts wrap,
// often enough for every finding of the checker to be met within a few hundred cases.
#include "random_description.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A small generator of our own, so that a seed gives the same case with every library.
struct dice {
  std::uint64_t state;
  explicit dice(std::uint32_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::uint32_t>(state >> 11);
  }
  std::size_t below(std::size_t n) { return n ? next() % n : 0; }
  bool chance(unsigned percent) { return below(100) < percent; }
  template <typename T, std::size_t N>
  const T& pick(const T (&pool)[N]) {
    return pool[below(N)];
  }
};

const char* const element_names[] = {
    "book", "front", "title", "body", "chapter", "sect", "para", "list", "item",
    "note", "fn",   "p",     "head", "Para",    "a_b",  "x1",   "list", "para",
};
const char* const clean_names[] = {"book", "front", "title", "body", "chapter", "sect",
                                   "para", "list", "item", "note", "p", "head"};
const char* const clean_marks[] = {"", "", "", "*", "+", "?"};
bool clean = false;  // this case avoids what makes a DTD wrong, so that many cases pass

const char* const percent_names[] = {"%blocks", "%inline", "%blocks;"};
const char* const keyword_lines[] = {"EMPTY", "#PCDATA", "CDATA", "RCDATA", "ANY"};
const char* const after_marks[] = {
    "", "", "", "", "", "", ",", "|", "&", "*", "+", "?", ")", "+,", "*|", ")*",
    ")+,", "|)", "?,", ",*", "))", ")?|", "+)", ",,",
};
const char* const inclusions[] = {"+(fn)", "-(note)", "+(fn|note)", "x", "-(fn) +(note)", "+(fn"};
const char* const words[] = {"the", "id", "idref", "publisher", "and", "copied,", "lent|",
                             "shown", "to", "anybody", "else", "&amp;", "x"};
const char* const attribute_lines[] = {
    "  id ID #IMPLIED", "  id ID #REQUIRED", "  type (a|b) a", "  type (a|b) c", "  n  #REQUIRED",
    "  x CDATA \"v\"", "  y NUMBER 3", "  w CDATA #FIXED \"q\"", "  idref", "  id",
    "  k (one|two) #IMPLIED", "  z ID \"x\"", "  ", "  class CDATA #CURRENT",
};
const char* const markers[] = {"<ATTRIBUTES>", "<ENTITIES>", "<ELEMENTS>", "<ATTRIBUTE>", " <ENTITIES>",
                               "<entities>"};
const char* const options[] = {"-N", "-M", "-P", "-C", "-Q", "-S'|'", "-S''", "-O'?'",
                               "-O''", "-T'12'", "-L", "-S'&'", "-O'*'", "-T'3'"};

std::string element_line(dice& d, std::size_t level) {
  std::string line(2 * level, ' ');
  if (clean) {
    line += d.pick(clean_names);
    line += d.pick(clean_marks);
    return line;
  }
  if (d.chance(4)) line += ' ';  // an odd number of blanks
  if (d.chance(12)) line += d.chance(80) ? "(" : "((";
  if (d.chance(8))
    line += d.pick(keyword_lines);
  else if (d.chance(10))
    line += d.pick(percent_names);
  else
    line += d.pick(element_names);
  if (d.chance(35)) line += d.pick(after_marks);
  if (d.chance(1)) line += "++++++++++++++++";  // marks over the limit
  if (d.chance(6)) line += std::string(" ") + d.pick(inclusions);
  return line;
}

void add_elements(dice& d, std::string& out) {
  const std::size_t count = 1 + d.below(20);
  std::size_t level = 0;
  out += d.pick(element_names);
  out += "\n";
  for (std::size_t i = 1; i < count; ++i) {
    if (d.chance(45))
      ++level;
    else if (level > 0 && d.chance(35))
      level -= 1 + d.below(level);
    if (level == 0) level = 1;
    if (!clean && d.chance(3)) ++level;  // a skipped level
    out += element_line(d, level) + "\n";
    if (d.chance(3)) out += "; a comment\n";
    if (d.chance(1)) out += "  ; an indented comment\n";
  }
}

void add_attributes(dice& d, std::string& out) {
  const std::size_t count = 1 + d.below(6);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string element = d.pick(element_names);
    if (d.chance(50)) {
      out += element + " " + (d.chance(50) ? "id class" : "idref");
      if (d.chance(20)) out += " lang";
      out += "\n";
      continue;
    }
    out += element + "\n";
    const std::size_t rows = 1 + d.below(3);
    for (std::size_t r = 0; r < rows; ++r) out += std::string(d.pick(attribute_lines)) + "\n";
  }
}

std::string entity_text(dice& d, char quote) {
  std::string text(1, quote);
  const std::size_t count = d.chance(30) ? 10 + d.below(20) : 1 + d.below(3);
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += d.pick(words);
  }
  if (d.chance(10)) text += std::string("\n  ") + d.pick(words);  // a text over two lines
  if (!d.chance(2)) text += quote;                                // rarely left open
  return text;
}

void add_entities(dice& d, std::string& out) {
  const std::size_t count = 1 + d.below(5);
  for (std::size_t i = 0; i < count; ++i) {
    if (d.chance(25)) {
      out += std::string(d.chance(50) ? "%blocks" : "%inline") + " \"" +
             (d.chance(70) ? "(para|list)*" : "(para|list)*(") + "\"\n";
      continue;
    }
    const char* const names[] = {"co", "legal", "amp2", "Co", "copy"};
    out += std::string(d.chance(10) ? "  " : "") + d.pick(names) + " ";
    if (d.chance(10)) out += "CDATA ";
    out += entity_text(d, d.chance(15) ? '\'' : '"') + "\n";
  }
}

}  // namespace

random_case make_random_case(std::uint32_t seed) {
  dice d(seed);
  clean = d.chance(35);
  random_case result;
  std::string& out = result.description;
  if (d.chance(20)) out += "; a description made at random\n";
  add_elements(d, out);
  const bool attributes_first = d.chance(50);
  if (attributes_first && d.chance(60)) {
    out += d.chance(90) ? "<ATTRIBUTES>\n" : std::string(d.pick(markers)) + "\n";
    add_attributes(d, out);
  }
  if (d.chance(55)) {
    out += d.chance(90) ? "<ENTITIES>\n" : std::string(d.pick(markers)) + "\n";
    add_entities(d, out);
  }
  if (!attributes_first && d.chance(60)) {
    out += d.chance(90) ? "<ATTRIBUTES>\n" : std::string(d.pick(markers)) + "\n";
    add_attributes(d, out);
  }
  if (d.chance(10)) {
    out += "<ELEMENTS>\n";
    add_elements(d, out);
  }
  if (!clean && d.chance(1)) out += "tab\there\n";

  result.merged = d.chance(45);
  if (result.merged) result.options.push_back("-G");
  const std::size_t count = d.below(4);
  for (std::size_t i = 0; i < count; ++i) result.options.push_back(d.pick(options));
  return result;
}
