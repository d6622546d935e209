// The generator of random descriptions. It draws from small pools of names, marks and texts, so
// that names repeat, letter case collides, groups open and close wrongly and entity texts wrap,
// often enough for every finding of the checks to be met within a few hundred cases. An outline
// and its attribute blocks are drawn the same way by both profiles, each with pools and chances
// of its own; entities and declarations differ too much to share more than the dice.
#include "random_description.h"

#include <cctype>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A pool of texts to draw from; an empty pool gives "".
struct pool {
  const char* const* items = nullptr;
  std::size_t size = 0;
  pool() = default;
  template <std::size_t N>
  pool(const char* const (&array)[N]) : items(array), size(N) {}
  const char* draw(dice& d) const { return size ? items[d.below(size)] : ""; }
};

// How one kind of case draws its outline and its attribute blocks; chances are in percent.
struct outline_profile {
  pool names;  // of elements, in the outline and at the head of attribute blocks
  pool keywords;
  pool percent_names;
  pool after_marks;
  pool inclusions;
  unsigned odd_blank = 0;   // one blank too many before the name
  unsigned open_group = 0;  // "(" or "((" before it
  unsigned keyword = 0;     // a content keyword in its place
  unsigned percent_name = 0;
  unsigned after_mark = 0;
  unsigned overlong_marks = 0;  // more marks than a line may hold
  unsigned inclusion = 0;
  bool unique_names = false;  // every line a name of its own, so that no model is ambiguous
  std::size_t least_lines = 0;  // under the first line
  std::size_t more_lines = 0;   // up to this many more
  unsigned skip = 0;            // two levels deeper at once
  unsigned deeper = 0;
  unsigned back = 0;  // back up one level or more
  std::size_t deepest = 0;
  unsigned comment = 0;
  unsigned indented_comment = 0;

  std::size_t least_blocks = 0;  // of attributes
  std::size_t more_blocks = 0;
  unsigned short_block = 0;  // a block in one line: the element and names of attributes
  pool short_blocks;
  std::size_t most_rows = 0;  // of a block, at least one
  pool attribute_lines;
};

std::string element_line(dice& d, const outline_profile& p, std::size_t level, std::size_t& names_given) {
  std::string line(2 * level, ' ');
  if (p.unique_names) {
    const std::size_t n = names_given++;
    line += n < p.names.size ? std::string(p.names.items[n]) : "e" + std::to_string(n);
    line += p.after_marks.draw(d);
    return line;
  }
  if (d.chance(p.odd_blank)) line += ' ';
  if (d.chance(p.open_group)) line += d.chance(80) ? "(" : "((";
  if (d.chance(p.keyword))
    line += p.keywords.draw(d);
  else if (d.chance(p.percent_name))
    line += p.percent_names.draw(d);
  else
    line += p.names.draw(d);
  if (d.chance(p.after_mark)) line += p.after_marks.draw(d);
  if (d.chance(p.overlong_marks)) line += "++++++++++++++++";
  if (d.chance(p.inclusion)) line += std::string(" ") + p.inclusions.draw(d);
  return line;
}

void add_outline(dice& d, const outline_profile& p, std::string& out) {
  std::size_t names_given = 0;
  out += p.unique_names ? element_line(d, p, 0, names_given) : p.names.draw(d);
  out += "\n";
  const std::size_t lines = p.least_lines + d.below(p.more_lines + 1);
  std::size_t level = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::size_t step = d.below(100);
    if (step < p.skip && level + 2 <= p.deepest)
      level += 2;
    else if (step < p.skip + p.deeper && level < p.deepest)
      ++level;
    else if (step < p.skip + p.deeper + p.back && level > 1)
      level -= 1 + d.below(level - 1);
    if (level == 0) level = 1;
    out += element_line(d, p, level, names_given) + "\n";
    if (d.chance(p.comment)) out += "; a comment\n";
    if (d.chance(p.indented_comment)) out += "  ; an indented comment\n";
  }
}

void add_attribute_blocks(dice& d, const outline_profile& p, std::string& out) {
  const std::size_t blocks = p.least_blocks + d.below(p.more_blocks + 1);
  for (std::size_t i = 0; i < blocks; ++i) {
    const std::string element = p.names.draw(d);
    if (d.chance(p.short_block)) {
      out += element + " " + p.short_blocks.draw(d) + "\n";
      continue;
    }
    out += element + "\n";
    for (std::size_t rows = 1 + d.below(p.most_rows); rows > 0; --rows) out += std::string(p.attribute_lines.draw(d)) + "\n";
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

// ---- The SGML profile, for the soundness test of --check.

namespace sgml {

const char* const element_names[] = {
    "book", "front", "title", "body", "chapter", "sect", "para", "list", "item",
    "note", "fn",   "p",     "head", "Para",    "a_b",  "x1",   "list", "para",
};
const char* const clean_names[] = {"book", "front", "title", "body", "chapter", "sect",
                                   "para", "list", "item", "note", "p", "head"};
const char* const clean_marks[] = {"", "", "", "*", "+", "?"};
const char* const percent_names[] = {"%blocks", "%inline", "%blocks;"};
const char* const keyword_lines[] = {"EMPTY", "#PCDATA", "CDATA", "RCDATA", "ANY"};
const char* const after_marks[] = {
    "", "", "", "", "", "", ",", "|", "&", "*", "+", "?", ")", "+,", "*|", ")*",
    ")+,", "|)", "?,", ",*", "))", ")?|", "+)", ",,",
};
const char* const inclusions[] = {"+(fn)", "-(note)", "+(fn|note)", "x", "-(fn) +(note)", "+(fn"};
const char* const short_blocks[] = {"id class", "id class", "id class", "id class", "id class lang",
                                    "idref",    "idref",    "idref",    "idref",    "idref lang"};
const char* const attribute_lines[] = {
    "  id ID #IMPLIED", "  id ID #REQUIRED", "  type (a|b) a", "  type (a|b) c", "  n  #REQUIRED",
    "  x CDATA \"v\"", "  y NUMBER 3", "  w CDATA #FIXED \"q\"", "  idref", "  id",
    "  k (one|two) #IMPLIED", "  z ID \"x\"", "  ", "  class CDATA #CURRENT",
};
const char* const valid_attribute_lines[] = {
    "  type (a|b) a", "  x CDATA \"v\"", "  y NUMBER 3", "  w CDATA #FIXED \"q\"",
    "  k (one|two) #IMPLIED", "  n  #REQUIRED", "  lang", "  class CDATA #CURRENT",
};
const char* const words[] = {"the", "id", "idref", "publisher", "and", "copied,", "lent|",
                             "shown", "to", "anybody", "else", "&amp;", "x"};
const char* const valid_words[] = {"the", "publisher", "and", "copied,", "lent|", "shown", "to", "anybody", "else", "&amp;"};
const char* const markers[] = {"<ATTRIBUTES>", "<ENTITIES>", "<ELEMENTS>", "<ATTRIBUTE>", " <ENTITIES>",
                               "<entities>"};
const char* const options[] = {"-N", "-M", "-P", "-C", "-Q", "-S'|'", "-S''", "-O'?'",
                               "-O''", "-T'12'", "-L", "-S'&'", "-O'*'", "-T'3'"};
const char* const valid_options[] = {"-N", "-M", "-P", "-C", "-Q", "-S'|'", "-O'?'", "-T'12'", "-L", "-S'&'", "-O'*'"};

// Every mistake of an outline: odd blanks, stray groups, keywords and "%" names where elements
// belong, marks that break the models, skipped levels, exceptions right and wrong.
outline_profile messy() {
  outline_profile p;
  p.names = element_names;
  p.keywords = keyword_lines;
  p.percent_names = percent_names;
  p.after_marks = after_marks;
  p.inclusions = inclusions;
  p.odd_blank = 4;
  p.open_group = 12;
  p.keyword = 8;
  p.percent_name = 10;
  p.after_mark = 35;
  p.overlong_marks = 1;
  p.inclusion = 6;
  p.more_lines = 19;
  p.skip = 3;
  p.deeper = 45;
  p.back = 19;
  p.deepest = 20;
  p.comment = 3;
  p.indented_comment = 1;
  p.least_blocks = 1;
  p.more_blocks = 5;
  p.short_block = 50;
  p.short_blocks = short_blocks;
  p.most_rows = 3;
  p.attribute_lines = attribute_lines;
  return p;
}

// An outline that avoids what makes it wrong, so that many cases pass: names and marks alone.
outline_profile clean() {
  outline_profile p;
  p.names = clean_names;
  p.after_marks = clean_marks;
  p.after_mark = 100;
  p.more_lines = 19;
  p.deeper = 45;
  p.back = 19;
  p.deepest = 20;
  p.comment = 3;
  return p;
}

// A clean outline with no name twice.
outline_profile valid() {
  outline_profile p = clean();
  p.unique_names = true;
  return p;
}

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
void add_minimization(dice& d, bool valid, const std::vector<std::string>& outline, std::string& out) {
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
void add_declarations(dice& d, bool valid, const std::vector<std::string>& outline, std::string& out) {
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

}  // namespace sgml

// ---- The XML profile, for the XML DTD check.

namespace xml {

const char* const names[] = {"book", "front", "title", "body", "chapter", "sect", "para", "list",
                             "item", "note", "fn",    "p",    "head",    "Para", "a_b",  "x1",
                             "em",   "1st",   "a/b",  "xml:b",  "ANY",     "q.r",  "caf\xC3\xA9"};
const char* const after_marks[] = {
    "", "", "", "", "", "", "", ",", ",", "|", "|", "&", "&", "*", "+", "?", ")", "+,", "*|", ")*",
    ")+,", "|)", "?,", "?&", "+&", ")&", "))", ")?|", "+)", ",,", ",*",
};
const char* const inclusions[] = {"+(fn)", "-(note)", "+(fn|note)", "-(fn) +(note)"};
const char* const short_blocks[] = {"id class lang"};
const char* const attribute_lines[] = {
    "  id ID #IMPLIED",        "  id ID #REQUIRED",      "  key ID #IMPLIED",        "  type (a|b) a",
    "  type (a|b) c",          "  n  #REQUIRED",         "  x CDATA \"v\"",          "  y NUMBER 3",
    "  w CDATA #FIXED \"q\"",  "  w2 CDATA #FIXED q",    "  idref",                  "  id",
    "  k (one|two) #IMPLIED",  "  z ID \"x\"",           "  class CDATA #CURRENT",   "  c CDATA #CONREF",
    "  nm NAMES \"a b\"",      "  t NUTOKEN 1a",         "  g (a,b,c) b",            "  q CDATA \"a<b & c\"",
    "  r CDATA &co;",          "  u CDATA \"&co;\"",     "  v NMTOKEN \"a b\"",      "  s (x|x|y) y",
    "  bad/name CDATA #IMPLIED", "  f FOO #IMPLIED",     "  e ENTITIES #IMPLIED",    "  lang cdata #implied",
    "  m NUMBERS \"1 2\"",     "  o (1st|2nd) 1st",      "  h CDATA 'it\"s'",        "  j IDREF \"1x\"",
};
const char* const words[] = {"the", "publisher", "and", "copied,", "lent|", "shown", "to", "50%",
                             "&co;", "a & b", "%blocks;", "%ghost;", "<b>", "x"};
// Lines of a <DECLARATIONS> section: XML ones, and SGML ones that XML cannot read.
const char* const xml_declarations[] = {
    "<!NOTATION png SYSTEM \"png\">", "<!ENTITY logo SYSTEM \"logo.png\" NDATA png>",
    "<!ENTITY % extra \"(p)\">",        "<!-- a note -->",
};
const char* const sgml_declarations[] = {
    "<!ENTITY mdash SDATA \"[mdash ]\">", "<!SHORTREF map \"&#RS;\" ptag>", "<!ELEMENT q - - (#PCDATA)>",
    "<!ENTITY x CDATA \"y\">",             "<!ELEMENT r (r?,r)>",              "<!NOTATION gif SYSTEM>",
};
const char* const options[] = {"-O'?'", "-O'*'", "-O'+'", "-S'|'", "-S'&'", "-S''", "-G",
                               "-N",    "-M",    "-T'12'", "-L",   "-Q",    "-E",   "-X"};

outline_profile profile() {
  outline_profile p;
  p.names = names;
  p.keywords = sgml::keyword_lines;
  p.percent_names = sgml::percent_names;
  p.after_marks = after_marks;
  p.inclusions = inclusions;
  p.odd_blank = 4;
  p.open_group = 15;
  p.keyword = 7;
  p.percent_name = 8;
  p.after_mark = 100;
  p.inclusion = 5;
  p.least_lines = 3;
  p.more_lines = 21;
  p.skip = 10;
  p.deeper = 40;
  p.back = 20;
  p.deepest = 5;
  p.more_blocks = 3;
  p.short_block = 30;
  p.short_blocks = short_blocks;
  p.most_rows = 4;
  p.attribute_lines = attribute_lines;
  return p;
}

void add_entities(dice& d, std::string& out) {
  if (d.chance(50)) out += "co \"Acme\"\n";
  if (d.chance(40)) out += "%blocks \"(para|list| note)\"\n";
  if (d.chance(20)) out += "%inline \"#PCDATA|em\"\n";
  for (std::size_t n = d.below(4); n > 0; --n) {
    out += d.chance(20) ? "%" : "";
    out += std::string(d.pick(names)) + "x \"";
    for (std::size_t w = 1 + d.below(14); w > 0; --w) {
      out += std::string(d.pick(words)) + " ";
      if (d.chance(8)) out += "\n ";
    }
    out += "\"\n";
  }
}

void add_declarations(dice& d, std::string& out) {
  for (std::size_t n = 1 + d.below(3); n > 0; --n)
    out += std::string(d.chance(40) ? d.pick(sgml_declarations) : d.pick(xml_declarations)) + "\n";
}

}  // namespace xml

}  // namespace

random_case random_sgml_case(dice& d) {
  const unsigned mode = static_cast<unsigned>(d.below(100));
  const bool valid = mode < 35;  // a valid case is clean too
  const bool clean = mode < 60;
  const outline_profile profile = valid ? sgml::valid() : clean ? sgml::clean() : sgml::messy();
  random_case result;
  result.valid = valid;
  std::string& out = result.description;
  if (d.chance(20)) out += "; a description made at random\n";
  add_outline(d, profile, out);
  const std::vector<std::string> outline = outline_names(out);
  const bool attributes_first = d.chance(50);
  auto attributes = [&] {
    if (valid) {
      out += "<ATTRIBUTES>\n";
      sgml::add_valid_attributes(d, outline, out);
      return;
    }
    out += d.chance(90) ? "<ATTRIBUTES>\n" : std::string(d.pick(sgml::markers)) + "\n";
    add_attribute_blocks(d, sgml::messy(), out);
  };
  if (attributes_first && d.chance(60)) attributes();
  if (d.chance(55)) {
    if (valid) {
      out += "<ENTITIES>\n";
      sgml::add_valid_entities(d, out);
    } else {
      out += d.chance(90) ? "<ENTITIES>\n" : std::string(d.pick(sgml::markers)) + "\n";
      sgml::add_entities(d, out);
    }
  }
  if (d.chance(20)) {
    out += "<MINIMIZATION>\n";
    sgml::add_minimization(d, valid, outline, out);
  }
  if (d.chance(25)) {
    out += "<DECLARATIONS>\n";
    sgml::add_declarations(d, valid, outline, out);
  }
  if (!attributes_first && d.chance(60)) attributes();
  if (!valid && d.chance(10)) {
    out += "<ELEMENTS>\n";
    add_outline(d, profile, out);
  }
  if (!clean && d.chance(1)) out += "tab\there\n";

  result.merged = d.chance(45);
  if (result.merged) result.options.push_back("-G");
  for (std::size_t n = d.below(4); n > 0; --n) result.options.push_back(valid ? d.pick(sgml::valid_options) : d.pick(sgml::options));
  return result;
}

random_case random_xml_case(dice& d) {
  const outline_profile profile = xml::profile();
  random_case result;
  std::string& out = result.description;
  add_outline(d, profile, out);
  if (d.chance(70)) {
    out += "<ATTRIBUTES>\n";
    add_attribute_blocks(d, profile, out);
  }
  if (d.chance(70)) {
    out += "<ENTITIES>\n";
    xml::add_entities(d, out);
  }
  if (d.chance(25)) {
    out += "<DECLARATIONS>\n";
    xml::add_declarations(d, out);
  }
  for (std::size_t n = d.below(3); n > 0; --n) {
    result.options.push_back(d.pick(xml::options));
    result.merged = result.merged || result.options.back() == "-G";
  }
  return result;
}
