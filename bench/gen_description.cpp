// gen_description: writes a realistic description file for the benchmark.
//
//   gen_description [-s seed] lines [file]    a description file of `lines` element lines
//   gen_description -d [-s seed] decls [file] a DTD-like text of about `decls` declarations
//
// The output goes to `file`, or to the standard output without one. The same seed and size
// always give the same bytes.
//
// The element outline is one tree: the document element at level 0, every other line at
// levels 1 to 8, at most 30 children under any one element (so no content model grows near
// its size limit). The children of an element get a content model of their own kind: a
// sequence with occurrence indicators, a sequence holding a choice group, a repeatable choice,
// mixed content, or a single EMPTY or #PCDATA line. A few elements carry an inclusion or an
// exclusion, a few repeat an earlier name, a few are "%" elements. About one element in ten
// gets attributes (a block or a simple line) and there is about one entity per hundred element
// lines (general and parameter entities, some texts over two or three lines, a few repeated
// names). Element line texts stay within 63 characters, marks within 3, no TAB anywhere.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int max_level = 8;                 // deepest element level written
constexpr int max_children = 30;             // children of one element at most
constexpr double attribute_share = 0.10;     // elements that get attributes
constexpr double duplicate_share = 0.01;     // element lines that repeat an earlier name
constexpr double inclusion_share = 0.03;     // elements with children that get an exception
constexpr double percent_share = 0.003;      // elements with children that are "%" elements
constexpr long lines_per_entity = 100;       // one entity per this many element lines
constexpr std::size_t flush_size = 1 << 20;  // output is written in blocks of about this size

// splitmix64: small, fast and the same everywhere (the library's distributions are not).
struct random_source {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  long below(long n) { return n <= 1 ? 0 : static_cast<long>(next() % static_cast<std::uint64_t>(n)); }
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
  bool chance(double p) { return unit() < p; }
  template <std::size_t N> const char* pick(const char* const (&words)[N]) { return words[below(N)]; }
};

const char* const top_words[] = {"front", "body", "back", "part", "appendix", "rear", "matter"};
const char* const words[] = {
    "chapter", "section", "sec", "subsec", "div", "para", "p", "list", "item", "note",
    "title", "subtitle", "figure", "graphic", "table", "row", "cell", "caption", "quote", "verse",
    "line", "term", "def", "entry", "gloss", "abstract", "author", "date", "keyword", "ref",
    "xref", "link", "emph", "code", "pre", "example", "step", "proc", "warning", "tip",
    "head", "label", "address", "street", "city", "country", "phone", "email", "biblio", "cite"};
const char* const inclusions[] = {"+(fn)", "-(xref)", "+(fn|note)", "-(a)", "+(indexterm)", "-(fn|footnote)"};
const char* const occurrences[] = {"", "", "", "", "", "", "", "", "", "", "", "",
                                   "?", "?", "?", "*", "*", "+", "+", "+"};
const char* const group_ends[] = {")", ")*", ")*", ")+", ")?"};
const char* const simple_attrs[] = {"class", "role", "rev", "lang", "audience", "outputclass", "remap"};
const char* const enum_values[][3] = {{"ordered", "bulleted", "plain"}, {"draft", "final", "review"},
                                      {"public", "internal", "secret"}, {"left", "right", "center"},
                                      {"a", "b", "c"}};
const char* const short_texts[] = {"Company Ltd.", "Copyright", "Revision", "Draft", "Confidential",
                                   "ISO 8879", "Chapter", "Appendix", "see also", "Department"};
const char* const phrases[] = {
    "This document belongs to the publisher", "and may not be copied, lent or shown",
    "to anybody else without written consent", "of the copyright holder; all rights reserved.",
    "Printed in the country of origin", "for internal use of the department only"};
const char* const entity_prefixes[] = {"co", "tm", "pub", "ch", "ln", "vr", "dr", "st"};

class description_writer {
 public:
  description_writer(std::FILE* out, std::uint64_t seed) : out_(out), random_{seed} {}

  void write(long element_lines) {
    put("; Description file for the benchmark: ");
    put_number(element_lines);
    put(" element lines.\n");
    put("book\n");
    ++element_count_;
    remember_name("book");
    if (element_lines > 1) write_children(0, element_lines - 1);
    put("<ATTRIBUTES>\n");
    put(attributes_);
    attributes_.clear();
    put("<ENTITIES>\n");
    write_entities(element_lines / lines_per_entity > 0 ? element_lines / lines_per_entity : 1);
    flush(true);
  }

 private:
  std::FILE* out_;
  random_source random_;
  std::string buffer_;
  std::string attributes_;
  std::vector<std::string> recent_names_;  // a ring of earlier names, for duplicates
  std::vector<std::string> entity_names_;  // earlier entity names, for duplicate entities
  long serial_ = 0;
  long element_count_ = 0;

  void put(const std::string& text) {
    buffer_ += text;
    flush(false);
  }
  void put_number(long n) { put(std::to_string(n)); }
  void flush(bool always) {
    if (!always && buffer_.size() < flush_size) return;
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
      std::perror("gen_description: write");
      std::exit(1);
    }
    buffer_.clear();
  }

  static long capacity(int level) {  // the most lines a subtree rooted at `level` may hold
    long lines = 1;
    for (int l = max_level; l > level; --l) {
      if (lines > 1000000000000L) return lines;
      lines = 1 + max_children * lines;
    }
    return lines;
  }

  void remember_name(const std::string& name) {
    constexpr std::size_t ring = 4096;
    if (recent_names_.size() < ring)
      recent_names_.push_back(name);
    else
      recent_names_[static_cast<std::size_t>(serial_) % ring] = name;
  }

  std::string make_name(int level, bool has_children) {
    if (!recent_names_.empty() && random_.chance(duplicate_share))
      return recent_names_[static_cast<std::size_t>(random_.below(static_cast<long>(recent_names_.size())))];
    std::string name;
    if (has_children && random_.chance(percent_share)) name = "%";
    name += level == 1 ? random_.pick(top_words) : random_.pick(words);
    name += std::to_string(++serial_);
    if (name[0] != '%') remember_name(name);
    return name;
  }

  // Splits the `remaining` lines below an element of `level` among its children.
  std::vector<long> split_budget(int level, long remaining) {
    const long child_capacity = capacity(level + 1);
    long least = (remaining + child_capacity - 1) / child_capacity;
    long most = remaining < max_children ? remaining : max_children;
    // Aim at a tree of 4 to 7 levels below the document element: about remaining^(1/height)
    // children with children, give or take half, and a third more that stay leaves.
    int height = 4 + static_cast<int>(random_.below(4)) - level;
    if (height < 1) height = 1;
    double spread = 0.5 + random_.unit();
    long wanted = static_cast<long>(std::pow(static_cast<double>(remaining), 1.0 / height) * spread / 0.65 + 0.5);
    if (wanted < 1) wanted = 1;
    long count = wanted < least ? least : wanted > most ? most : wanted;
    std::vector<long> budgets(static_cast<std::size_t>(count), 1);
    long extra = remaining - count;
    if (extra == 0) return budgets;
    std::vector<double> weights(budgets.size());
    double total = 0;
    for (double& weight : weights) {
      double u = random_.unit();
      weight = random_.chance(0.35) ? 0.0 : 0.1 + u * u;  // uneven: some leaves, some big subtrees
      total += weight;
    }
    if (total == 0) {
      weights[0] = 1;
      total = 1;
    }
    long given = 0;
    for (std::size_t i = 0; i < budgets.size(); ++i) {
      long share = static_cast<long>(static_cast<double>(extra) * weights[i] / total);
      if (share > child_capacity - 1) share = child_capacity - 1;
      if (share > extra - given) share = extra - given;
      budgets[i] += share;
      given += share;
    }
    for (std::size_t i = 0; given < extra; i = (i + 1) % budgets.size()) {  // what rounding left
      long room = child_capacity - budgets[i];
      long share = room < extra - given ? room : extra - given;
      if (weights[i] == 0 && share > 1 && random_.chance(0.5)) share = 1;
      budgets[i] += share;
      given += share;
    }
    return budgets;
  }

  // The texts of the children's lines: names with the marks of one content model.
  std::vector<std::string> make_child_texts(int level, const std::vector<long>& budgets) {
    const std::size_t count = budgets.size();
    std::vector<std::string> texts(count);
    bool all_leaves = true;
    for (std::size_t i = 0; i < count; ++i) {
      texts[i] = make_name(level, budgets[i] > 1);
      if (budgets[i] > 1) all_leaves = false;
    }
    if (count == 1) {
      if (budgets[0] == 1 && random_.chance(0.25)) texts[0] = "EMPTY";
      else if (budgets[0] == 1 && random_.chance(0.25)) texts[0] = "#PCDATA";
      else texts[0] += random_.pick(occurrences);
      return texts;
    }
    double model = random_.unit();
    if (all_leaves && model < 0.15) {  // mixed content: (#PCDATA|a|b)*
      texts[0] = "(#PCDATA";
      for (std::size_t i = 0; i + 1 < count; ++i) texts[i] += "|";
      texts[count - 1] += ")*";
      return texts;
    }
    std::size_t group_first = count, group_last = count;
    if (model < 0.27) {  // a repeatable choice of all children
      group_first = 0;
      group_last = count - 1;
    } else if (model < 0.50 && count >= 3) {  // a sequence holding a choice group
      std::size_t length = 2 + static_cast<std::size_t>(random_.below(3));
      if (length > count) length = count;
      group_first = static_cast<std::size_t>(random_.below(static_cast<long>(count - length + 1)));
      group_last = group_first + length - 1;
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (i == group_first)
        texts[i] = "(" + texts[i] + "|";
      else if (i > group_first && i < group_last)
        texts[i] += "|";
      else if (i == group_last && group_last != count)
        texts[i] += random_.pick(group_ends);
      else
        texts[i] += random_.pick(occurrences);
    }
    return texts;
  }

  void write_children(int level, long remaining) {
    const int child_level = level + 1;
    std::vector<long> budgets = split_budget(level, remaining);
    std::vector<std::string> texts = make_child_texts(child_level, budgets);
    const std::string indent(static_cast<std::size_t>(2 * child_level), ' ');
    for (std::size_t i = 0; i < budgets.size(); ++i) {
      if (random_.chance(0.003)) put("; ----\n");
      if (random_.chance(0.002)) put("\n");
      std::string line = indent + texts[i];
      if (budgets[i] > 1 && random_.chance(inclusion_share)) line += std::string(" ") + random_.pick(inclusions);
      line += '\n';
      put(line);
      ++element_count_;
      maybe_add_attributes(texts[i]);
      if (budgets[i] > 1) write_children(child_level, budgets[i] - 1);
    }
  }

  static std::string bare_name(const std::string& text) {
    std::string name;
    for (char c : text) {
      if (c == '(' ) continue;
      if (std::strchr("&)*+,?| ", c)) break;
      name += c;
    }
    return name;
  }

  void maybe_add_attributes(const std::string& text) {
    std::string name = bare_name(text);
    if (name.empty() || name[0] == '%' || name[0] == '#' || name == "EMPTY") return;
    if (!random_.chance(attribute_share)) return;
    if (random_.chance(0.3)) {  // a simple line: names only, CDATA #IMPLIED each
      attributes_ += name;
      long count = 1 + random_.below(3);
      for (long i = 0; i < count; ++i) attributes_ += std::string(" ") + simple_attrs[(serial_ + i) % 7];
      attributes_ += '\n';
      return;
    }
    attributes_ += name + "\n";  // a block
    static const int kinds = 9;
    long first = random_.below(kinds), count = 1 + random_.below(4);
    for (long i = 0; i < count; ++i) attributes_ += block_line(static_cast<int>((first + i) % kinds));
  }

  std::string block_line(int kind) {
    const char* const* values = enum_values[random_.below(5)];
    switch (kind) {
      case 0: return "  id ID #IMPLIED\n";
      case 1: return "  idref IDREF #IMPLIED\n";
      case 2: return std::string("  type (") + values[0] + "|" + values[1] + "|" + values[2] + ") " +
                     (random_.chance(0.5) ? std::string(values[0]) : "\"" + std::string(values[0]) + "\"") + "\n";
      case 3: return "  n  #REQUIRED\n";
      case 4: return "  lang CDATA \"en\"\n";
      case 5: return "  id\n";
      case 6: return "  href CDATA #REQUIRED\n";
      case 7: return "  width NUTOKEN #IMPLIED\n";
      default: return std::string("  status (") + values[0] + "|" + values[1] + ") #IMPLIED\n";
    }
  }

  void write_entities(long count) {
    for (long i = 0; i < count; ++i) {
      std::string name;
      if (!entity_names_.empty() && random_.chance(0.02))
        name = entity_names_[static_cast<std::size_t>(random_.below(static_cast<long>(entity_names_.size())))];
      else {
        name = std::string(random_.pick(entity_prefixes)) + std::to_string(i + 1);  // at most 8 characters
        entity_names_.push_back(name);
      }
      double form = random_.unit();
      if (form < 0.20) {
        put("%" + name + " \"" + (random_.chance(0.5) ? "INCLUDE" : "IGNORE") + "\"\n");
      } else if (form < 0.25) {
        put("%" + name + " \"(p|list|note|" + random_.pick(words) + ")\"\n");
      } else if (form < 0.35) {
        put(name + " CDATA \"&#" + std::to_string(128 + random_.below(128)) + ";\"\n");
      } else if (form < 0.42) {
        put(name + " '" + random_.pick(short_texts) + " \"" + random_.pick(words) + "\"'\n");
      } else if (form < 0.55) {  // a text over two or three lines
        long lines = 2 + random_.below(2);
        long first = random_.below(6);
        put(name + " \"" + phrases[first] + "\n");
        for (long l = 1; l < lines; ++l) put(std::string(" ") + phrases[(first + l) % 6] + (l + 1 == lines ? "\"\n" : "\n"));
      } else {
        put(name + " \"" + random_.pick(short_texts) + " " + std::to_string(random_.below(1000)) + "\"\n");
      }
    }
  }
};

// A DTD-like text for the filter benchmark: doctype lines, declarations and attribute rows with
// id and idref among them. Used only when no generated DTD is at hand.
void write_dtd_like(std::FILE* out, long declarations, std::uint64_t seed) {
  random_source random{seed};
  std::string buffer;
  for (long i = 0; i < declarations; ++i) {
    if (i % 100000 == 0) {
      buffer += "<!DOCTYPE book  [ \n\n                <!-- ENTITIES    -->\n";
      buffer += "<!ENTITY % doctype \"book\"\t-- Document type GI -->\n\n";
    }
    std::string name = std::string(random.pick(words)) + std::to_string(i);
    buffer += "<!ELEMENT " + name + std::string(name.size() < 14 ? 14 - name.size() : 0, ' ') +
              "   - - (title,para+,(list|table)*)  >\n";
    if (random.chance(0.1)) {
      buffer += "<!ATTLIST " + name + "\n";
      buffer += "                         id           ID             #IMPLIED\n";
      if (random.chance(0.5)) buffer += "                         idref        IDREF          #IMPLIED\n";
      buffer += "                         type         (a|b|c)        a\n>\n";
    }
    if (buffer.size() >= flush_size || i + 1 == declarations) {
      if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) {
        std::perror("gen_description: write");
        std::exit(1);
      }
      buffer.clear();
    }
  }
}

[[noreturn]] void usage() {
  std::fputs("usage: gen_description [-d] [-s seed] count [file]\n", stderr);
  std::exit(2);
}

long read_count(const char* text) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || value < 1) usage();
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  bool dtd_like = false;
  std::uint64_t seed = 1995;
  int arg = 1;
  for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] != '\0'; ++arg) {
    if (std::strcmp(argv[arg], "-d") == 0)
      dtd_like = true;
    else if (std::strcmp(argv[arg], "-s") == 0 && arg + 1 < argc)
      seed = std::strtoull(argv[++arg], nullptr, 10);
    else
      usage();
  }
  if (arg >= argc || argc - arg > 2) usage();
  long count = read_count(argv[arg]);
  std::FILE* out = stdout;
  if (argc - arg == 2 && !(out = std::fopen(argv[arg + 1], "wb"))) {
    std::perror(argv[arg + 1]);
    return 1;
  }
  if (dtd_like)
    write_dtd_like(out, count, seed);
  else
    description_writer(out, seed).write(count);
  if (std::fflush(out) != 0 || (out != stdout && std::fclose(out) != 0)) {
    std::perror("gen_description: close");
    return 1;
  }
  return 0;
}
