// The generator of random descriptions. It draws from small pools of names, marks and texts, so
// that names repeat, letter case collides, groups open and close wrongly and entity texts wrap,
// often enough for every finding of the checker to be met within a few hundred cases.
#include "random_description.h"

#include <cctype>
#include <cstdint>
#include <iterator>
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
bool clean = false;  // this case avoids what makes the outline wrong, so that many cases pass
bool valid = false;  // a clean case whose attributes, entities and sections are right too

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
const char* const valid_options[] = {"-N", "-M", "-P", "-C", "-Q", "-S'|'", "-O'?'", "-T'12'", "-L", "-S'&'", "-O'*'"};
const char* const valid_words[] = {"the", "publisher", "and", "copied,", "lent|", "shown", "to", "anybody", "else", "&amp;"};

std::size_t names_given = 0;  // element lines of a valid case so far: each gets a name of its own

std::string element_line(dice& d, std::size_t level) {
  std::string line(2 * level, ' ');
  if (valid) {  // no name twice, so that no model is ambiguous
    const std::size_t n = names_given++;
    line += n < std::size(clean_names) ? std::string(clean_names[n]) : "e" + std::to_string(n);
    line += d.pick(clean_marks);
    return line;
  }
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
  names_given = 0;
  out += valid ? element_line(d, 0) : clean ? d.pick(clean_names) : d.pick(element_names);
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
    if (!clean && d.chance(1)) out += "  ; an indented comment\n";
  }
}

const char* const valid_attribute_lines[] = {
    "  type (a|b) a", "  x CDATA \"v\"", "  y NUMBER 3", "  w CDATA #FIXED \"q\"",
    "  k (one|two) #IMPLIED", "  n  #REQUIRED", "  lang", "  class CDATA #CURRENT",
};

// One run of attributes per element of the outline, at most one ID among them.
void add_valid_attributes(dice& d, const std::vector<std::string>& outline, std::string& out) {
  std::vector<std::string> given;
  const std::size_t count = 1 + d.below(4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& element = outline[d.below(outline.size())];
    bool again = false;
    for (const std::string& each : given) again = again || each == element;
    if (again) continue;
    given.push_back(element);
    if (d.chance(40)) {
      out += element + " " + (d.chance(50) ? "id class" : "idref") + "\n";
      continue;
    }
    out += element + "\n";
    if (d.chance(50)) out += d.chance(50) ? "  id ID #IMPLIED\n" : "  id ID #REQUIRED\n";
    const std::size_t first = d.below(std::size(valid_attribute_lines));
    const std::size_t rows = 1 + d.below(3);
    for (std::size_t r = 0; r < rows && first + r < std::size(valid_attribute_lines); ++r)
      out += std::string(valid_attribute_lines[first + r]) + "\n";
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

// Entities with closed texts in double quotes, no quote inside, each name once.
void add_valid_entities(dice& d, std::string& out) {
  const char* const names[] = {"co", "legal", "amp2", "copy", "pub"};
  const std::size_t first = d.below(std::size(names));
  const std::size_t count = 1 + d.below(std::size(names) - first);
  for (std::size_t i = 0; i < count; ++i) {
    out += std::string(names[first + i]) + " \"";
    const std::size_t length = d.chance(30) ? 10 + d.below(20) : 1 + d.below(3);
    for (std::size_t w = 0; w < length; ++w) out += std::string(w ? " " : "") + d.pick(valid_words);
    out += "\"\n";
  }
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

// Lines of <MINIMIZATION>: good ones for names of the outline, and others that the run warns about.
void add_minimization(dice& d, const std::vector<std::string>& outline, std::string& out) {
  const char* const marks[] = {"- -", "- O", "O O", "o -", "- o"};
  const char* const bad_lines[] = {"nothere - O", "p - x", "p -", "  ", "p - O extra", "p  O  O"};
  const std::size_t count = 1 + d.below(4);
  for (std::size_t i = 0; i < count; ++i) {
    if (!valid && d.chance(25)) {
      out += std::string(d.pick(bad_lines)) + "\n";
      continue;
    }
    out += std::string(d.chance(10) ? "  " : "") + outline[d.below(outline.size())] + " " + d.pick(marks) + "\n";
  }
}

// Lines of <DECLARATIONS>: notations, entities of a declared type, short references, comments,
// and (unless the case is to be valid) the mistakes an author makes in them.
void add_declarations(dice& d, const std::vector<std::string>& outline, std::string& out) {
  const char* const good_lines[] = {
      "<!NOTATION gif SYSTEM \"gif\">",
      "<!NOTATION eps PUBLIC \"+//ISBN 0-201-18127-4::Adobe//NOTATION PostScript Language Ref. "
      "Manual//EN\">",
      "<!ENTITY logo SYSTEM \"logo.gif\" NDATA gif>",
      "<!ENTITY ndash SDATA \"[ndash ]\">",
      "<!ENTITY tm CDATA \"(TM)\">",
      "<!ENTITY page PI \"page\">",
      "<!ENTITY ext PUBLIC \"-//Example//TEXT Chapter//EN\">",
      "<!SHORTREF blanks \"&#RS;B\" ndash>",
      "<!-- declarations of our own -->",
  };
  const char* const bad_lines[] = {
      "<!NOTATON gif SYSTEM \"gif\">",
      "<!ENTITY pic SYSTEM \"p.png\" NDATA png>",
      "<!SHORTREF blanks \"&#RS;B\" nothing>",
      "<!SHORTREF blanks \"&#RS;Q\" ndash>",
      "<!USEMAP nomap book>",
      "<!ENTITY bad SDATA [ndash]>",
      "<!NOTATION gif SYSTEM \"gif\"",
      "<!ELEMENT book - - ANY>",
      "<!ENTITY tm CDATA \"(TM)>",
      "<!ATTLIST p lang CDATA #IMPLIED>",
      "<!-- an open comment",
      "<NOTATION gif>",
      "<!ENTITY % part \"(p)\">",
      "<!ENTITY amp2 \"and\">",
  };
  // Notations, then what uses them, so that a valid case declares before it names.
  const std::size_t count = 1 + d.below(5);
  bool notation = false;
  bool sdata = false;
  std::vector<std::size_t> picked;
  for (std::size_t i = 0; i < count; ++i) {
    if (!valid && d.chance(35)) {
      out += std::string(d.pick(bad_lines)) + "\n";
      continue;
    }
    const std::size_t pick = d.below(std::size(good_lines));
    if (pick == 2 && !notation) continue;
    if (pick == 7 && !sdata) continue;
    bool again = false;
    for (std::size_t each : picked) again = again || each == pick;
    if (valid && again) continue;  // a second notation or map of one name is an error
    picked.push_back(pick);
    notation = notation || pick == 0;
    sdata = sdata || pick == 3;
    out += std::string(good_lines[pick]) + "\n";
    if (pick == 7 && d.chance(60)) out += "<!USEMAP blanks " + outline[d.below(outline.size())] + ">\n";
  }
}

// The names the outline declares, read back from its lines: every first word without marks.
std::vector<std::string> outline_names(const std::string& description) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < description.size()) {
    std::size_t end = description.find('\n', at);
    if (end == std::string::npos) end = description.size();
    std::size_t first = description.find_first_not_of(' ', at);
    if (first < end && description[first] != ';' && description[first] != '<') {
      std::size_t last = first;
      while (last < end && (std::isalnum(static_cast<unsigned char>(description[last])) || description[last] == '.' ||
                            description[last] == '-' || description[last] == '_'))
        ++last;
      if (last > first) names.push_back(description.substr(first, last - first));
    }
    at = end + 1;
  }
  if (names.empty()) names.push_back("book");
  return names;
}

}  // namespace

random_case make_random_case(std::uint32_t seed) {
  dice d(seed);
  const unsigned mode = static_cast<unsigned>(d.below(100));
  valid = mode < 35;          // a valid case is clean too
  clean = mode < 60;
  random_case result;
  result.valid = valid;
  std::string& out = result.description;
  if (d.chance(20)) out += "; a description made at random\n";
  add_elements(d, out);
  const std::vector<std::string> outline = outline_names(out);
  const bool attributes_first = d.chance(50);
  auto attributes = [&] {
    if (valid) {
      out += "<ATTRIBUTES>\n";
      add_valid_attributes(d, outline, out);
      return;
    }
    out += d.chance(90) ? "<ATTRIBUTES>\n" : std::string(d.pick(markers)) + "\n";
    add_attributes(d, out);
  };
  if (attributes_first && d.chance(60)) attributes();
  if (d.chance(55)) {
    if (valid) {
      out += "<ENTITIES>\n";
      add_valid_entities(d, out);
    } else {
      out += d.chance(90) ? "<ENTITIES>\n" : std::string(d.pick(markers)) + "\n";
      add_entities(d, out);
    }
  }
  if (d.chance(20)) {
    out += "<MINIMIZATION>\n";
    add_minimization(d, outline, out);
  }
  if (d.chance(25)) {
    out += "<DECLARATIONS>\n";
    add_declarations(d, outline, out);
  }
  if (!attributes_first && d.chance(60)) attributes();
  if (!valid && d.chance(10)) {
    out += "<ELEMENTS>\n";
    add_elements(d, out);
  }
  if (!clean && d.chance(1)) out += "tab\there\n";

  result.merged = d.chance(45);
  if (result.merged) result.options.push_back("-G");
  const std::size_t count = d.below(4);
  for (std::size_t i = 0; i < count; ++i) result.options.push_back(valid ? d.pick(valid_options) : d.pick(options));
  return result;
}
