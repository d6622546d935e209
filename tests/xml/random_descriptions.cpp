// xml_random_descriptions: random description files for the XML DTD check.
//
//   xml_random_descriptions SEED COUNT DIR
//
// writes DIR/case-N.skm for N from 1 to COUNT, and DIR/case-N.options, the option arguments of
// its run, one to a line. The descriptions draw from small pools, so that what XML cannot say
// comes up often: & groups, #PCDATA where XML does not allow it, content keywords, repeated
// names, groups opened and closed wrongly, "%" elements and references to them, exceptions,
// names that are not XML names, SGML-only declared values and defaults, unquoted defaults, a
// second ID, entity texts with stray "%" and "&", declarations that XML can read and ones it
// cannot. The same seed always gives the same files.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct dice {
  std::uint64_t state;
  explicit dice(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 11) {}
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }
  bool chance(unsigned percent) { return below(100) < percent; }
  template <typename T, std::size_t N>
  const T& pick(const T (&pool)[N]) {
    return pool[below(N)];
  }
};

const char* const names[] = {"book", "front", "title", "body", "chapter", "sect", "para", "list",
                             "item", "note", "fn",    "p",    "head",    "Para", "a_b",  "x1",
                             "em",   "1st",   "a/b",  "a:b",  "ANY",     "q.r",  "caf\xC3\xA9"};
const char* const percent_names[] = {"%blocks", "%inline", "%blocks;"};
const char* const keyword_lines[] = {"EMPTY", "#PCDATA", "CDATA", "RCDATA", "ANY"};
const char* const after_marks[] = {
    "", "", "", "", "", "", "", ",", ",", "|", "|", "&", "&", "*", "+", "?", ")", "+,", "*|", ")*",
    ")+,", "|)", "?,", "?&", "+&", ")&", "))", ")?|", "+)", ",,", ",*",
};
const char* const inclusions[] = {"+(fn)", "-(note)", "+(fn|note)", "-(fn) +(note)"};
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

std::string element_line(dice& d, std::size_t level) {
  std::string line(2 * level, ' ');
  if (d.chance(4)) line += ' ';
  if (d.chance(15)) line += d.chance(80) ? "(" : "((";
  if (d.chance(7))
    line += d.pick(keyword_lines);
  else if (d.chance(8))
    line += d.pick(percent_names);
  else
    line += d.pick(names);
  line += d.pick(after_marks);
  if (d.chance(5)) line += std::string(" ") + d.pick(inclusions);
  return line;
}

std::string outline(dice& d) {
  std::string text = std::string(d.pick(names)) + "\n";
  std::size_t level = 0;
  const std::size_t lines = 3 + d.below(22);
  for (std::size_t i = 0; i < lines; ++i) {
    // Mostly one level deeper, the same level or back up; now and then a skipped level.
    const std::size_t step = d.below(10);
    if (step < 4 && level < 5)
      ++level;
    else if (step < 6 && level > 1)
      level -= 1 + d.below(level - 1);
    else if (step == 9 && level < 4)
      level += 2;
    if (level == 0) level = 1;
    text += element_line(d, level) + "\n";
  }
  return text;
}

std::string attributes(dice& d) {
  std::string text = "<ATTRIBUTES>\n";
  const std::size_t blocks = d.below(4);
  for (std::size_t i = 0; i < blocks; ++i) {
    if (d.chance(30)) {
      text += std::string(d.pick(names)) + " id class lang\n";
      continue;
    }
    text += std::string(d.pick(names)) + "\n";
    for (std::size_t n = 1 + d.below(4); n > 0; --n) text += std::string(d.pick(attribute_lines)) + "\n";
  }
  return text;
}

std::string entities(dice& d) {
  std::string text = "<ENTITIES>\n";
  if (d.chance(50)) text += "co \"Acme\"\n";
  if (d.chance(40)) text += "%blocks \"(para|list| note)\"\n";
  if (d.chance(20)) text += "%inline \"#PCDATA|em\"\n";
  for (std::size_t n = d.below(4); n > 0; --n) {
    text += d.chance(20) ? "%" : "";
    text += std::string(d.pick(names)) + "x \"";
    for (std::size_t w = 1 + d.below(14); w > 0; --w) {
      text += std::string(d.pick(words)) + " ";
      if (d.chance(8)) text += "\n ";
    }
    text += "\"\n";
  }
  return text;
}

std::string declarations(dice& d) {
  std::string text = "<DECLARATIONS>\n";
  for (std::size_t n = 1 + d.below(3); n > 0; --n)
    text += std::string(d.chance(40) ? d.pick(sgml_declarations) : d.pick(xml_declarations)) + "\n";
  return text;
}

std::string description(dice& d, std::vector<std::string>& chosen) {
  std::string text = outline(d);
  if (d.chance(70)) text += attributes(d);
  if (d.chance(70)) text += entities(d);
  if (d.chance(25)) text += declarations(d);
  for (std::size_t n = d.below(3); n > 0; --n) chosen.push_back(d.pick(options));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: xml_random_descriptions SEED COUNT DIR\n";
    return 2;
  }
  dice d(std::strtoull(argv[1], nullptr, 10));
  const std::size_t count = std::strtoull(argv[2], nullptr, 10);
  for (std::size_t n = 1; n <= count; ++n) {
    const std::string base = std::string(argv[3]) + "/case-" + std::to_string(n);
    std::vector<std::string> chosen;
    std::ofstream(base + ".skm") << description(d, chosen);
    std::ofstream opts(base + ".options");
    for (const std::string& option : chosen) opts << option << "\n";
  }
  return 0;
}
