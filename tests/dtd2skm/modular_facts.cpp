// modular_facts: what the markup of a DTD says about its parameter entities, read through
// dtd2skm's reader with the DTD's source (the declarations as written, their references, marked
// sections, comments), for the proof that a modular description keeps a DTD's structure.
//
//   modular_facts [--xml] [-c CATALOG]... uses ORIGINAL REGENERATED
//   modular_facts [--xml] [-c CATALOG]... counts FILE
//   modular_facts [--xml] [-c CATALOG]... switches FILE
//   modular_facts [--xml] [-c CATALOG]... files FILE
//   modular_facts [--xml] [-c CATALOG]... homes FILE
//
// uses: for each parameter entity, the declarations that reference it. A declaration references
// an entity when a reference to it stands in the declaration (in an entity declaration's
// literal too), or stands in the text of an entity that the declaration references, as the
// declaration uses that text (so `<!ELEMENT para - O (%para.char.mix;)*>` references
// para.char.mix and every entity whose reference para.char.mix's literal holds, and so on down).
// A declaration counts once per entity however often it names it; only the declarations the
// parser took count (not a second declaration of an entity, nothing in an ignored section).
// Switches (entities whose text is INCLUDE or IGNORE and that a marked section's status names)
// are left aside: they are what marked sections are made of, not shared declaration text. Of the
// original's entities referenced from two or more declarations, it prints how many the
// regenerated DTD declares, how many references those keep (each entity's count in the
// regenerated DTD, at most its count in the original) and how many are each referenced at least
// 90 % as often as in the original; the same with the direct counts (references written in the
// declaration itself), and for the empty entities (hooks for a customization layer) however often
// they are referenced. Status 1 when the first figures declare or keep less than 90 %.
// counts: for each parameter entity that a declaration references, the number of declarations
// that reference it, counted both ways, one a line "NAME THROUGH DIRECT".
// switches: the switches, one a line "NAME KEYWORD" with the keyword in effect, in the order
// the DTD declares them.
// files: the files the parser read markup from, one a line, in the order it first read them
// (the file on the command line, a made-up prolog, left out).
// homes: the files that the element and attribute-list declarations came from, and the files
// that hold only other declarations (entity sets), with their counts; status 1 when any element
// or attribute-list declaration came from a file other than FILE.
// Status 2 when a DTD cannot be read or the command line is wrong.
#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dtd_reader.h"
#include "dtd_source.h"

const char* program_name = "modular_facts";

namespace {

struct read_dtd_source {
  dtd_model model;
  std::vector<source_item> items;
};

int read_with_source(const std::vector<std::string>& catalogs, bool xml, const std::string& file,
                     read_dtd_source& out) {
  reader_request request;
  request.program_name = program_name;
  request.catalogs = catalogs;
  request.file = file;
  request.xml = xml;
  request.source = true;
  if (read_dtd(request, out.model) != 0) {
    std::fprintf(stderr, "%s: cannot read the DTD of %s\n", program_name, file.c_str());
    return 2;
  }
  out.items = out.model.source.items;
  return 0;
}

bool is_declaration(source_item::item_kind kind) {
  switch (kind) {
    case source_item::element:
    case source_item::attlist:
    case source_item::entity:
    case source_item::notation:
    case source_item::shortref:
    case source_item::usemap: return true;
    default: return false;
  }
}

std::string ascii(const char_text& text) {
  std::string out;
  for (char32_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

std::string trimmed_upper(const char_text& text) {
  std::string s = ascii(text);
  size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  size_t last = s.find_last_not_of(" \t\r\n");
  s = s.substr(first, last - first + 1);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The entity that an entity declaration declares, and whether it is a parameter entity.
bool declared_entity(const source_item& item, std::string& name) {
  bool parameter = false;
  for (const source_token& token : item.tokens) {
    if (token.kind == source_token::delimiter && token.text == "%") parameter = true;
    else if (token.kind == source_token::name) {
      name = token.text;
      return parameter;
    } else if (token.kind == source_token::reserved) {
      name = token.text;  // #DEFAULT
      return false;
    }
  }
  return false;
}

// The references a declaration holds as written: its reference tokens (those of entities that
// an external entity's text holds included) and, in its literals, the references that the parser
// replaced when it read them.
std::set<std::string> written_references(const source_item& item) {
  std::set<std::string> out;
  for (const source_token& token : item.tokens) {
    if (token.kind == source_token::reference_start) out.insert(token.text);
    for (const literal_piece& piece : token.pieces)
      if (!piece.reference.empty()) out.insert(piece.reference);
  }
  return out;
}

struct entity_facts {
  std::map<std::string, std::set<std::string>> text_references;  // parameter entity: its literal's references
  std::set<std::string> switches;
  std::vector<std::pair<std::string, std::string>> switch_order;  // name, keyword
  std::set<std::string> declared;                                 // parameter entities declared
  std::set<std::string> empty;                                    // internal ones whose text is empty
};

entity_facts gather(const read_dtd_source& dtd) {
  entity_facts facts;
  std::map<std::string, std::string> keyword;
  for (const entity_decl& entity : dtd.model.entities) {
    if (!entity.parameter) continue;
    facts.declared.insert(entity.name);
    if (entity.kind != entity_decl::text || entity.has_public || entity.has_system) continue;
    std::string text = trimmed_upper(entity.replacement);
    if (text.empty()) facts.empty.insert(entity.name);
    if (text == "INCLUDE" || text == "IGNORE") keyword[entity.name] = text;
  }
  std::vector<std::string> order;
  for (const source_item& item : dtd.items) {
    if (item.kind == source_item::entity && item.effective) {
      std::string name;
      if (declared_entity(item, name) && !facts.text_references.count(name)) {
        facts.text_references[name] = written_references(item);
        order.push_back(name);
      }
    }
    if (item.kind == source_item::section_start)
      for (const source_token& token : item.tokens)
        if (token.kind == source_token::reference_start && keyword.count(token.text)) facts.switches.insert(token.text);
  }
  for (const std::string& name : order)
    if (facts.switches.count(name)) facts.switch_order.emplace_back(name, keyword[name]);
  return facts;
}

struct use_counts {
  std::map<std::string, int> direct, through;
};

use_counts count_uses(const read_dtd_source& dtd, const entity_facts& facts) {
  use_counts counts;
  for (const source_item& item : dtd.items) {
    if (!is_declaration(item.kind) || !item.effective) continue;
    std::set<std::string> direct = written_references(item);
    std::set<std::string> through;
    std::vector<std::string> todo(direct.begin(), direct.end());
    while (!todo.empty()) {
      std::string name = todo.back();
      todo.pop_back();
      if (!through.insert(name).second) continue;
      auto found = facts.text_references.find(name);
      if (found != facts.text_references.end())
        for (const std::string& inner : found->second) todo.push_back(inner);
    }
    for (const std::string& name : direct)
      if (!facts.switches.count(name)) counts.direct[name]++;
    for (const std::string& name : through)
      if (!facts.switches.count(name)) counts.through[name]++;
  }
  return counts;
}

double share(long part, long whole) { return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 100.0; }

// The measure for one way of counting; returns whether both shares reach 90 %.
bool measure(const char* how, const std::map<std::string, int>& original, const std::map<std::string, int>& regenerated,
             const entity_facts& regenerated_facts, bool details) {
  long shared = 0, declared = 0, references = 0, kept = 0, kept_uncapped = 0, each_kept = 0;
  std::vector<std::string> missing;
  std::vector<std::pair<int, std::string>> short_of;
  for (const auto& entry : original) {
    if (entry.second < 2) continue;
    shared++;
    references += entry.second;
    auto found = regenerated.find(entry.first);
    int again = found == regenerated.end() ? 0 : found->second;
    kept += std::min(again, entry.second);
    kept_uncapped += again;
    if (regenerated_facts.declared.count(entry.first)) {
      declared++;
      if (10L * again >= 9L * entry.second) each_kept++;
    } else {
      missing.push_back(entry.first);
    }
    if (again < entry.second) short_of.emplace_back(entry.second - again, entry.first);
  }
  bool good = share(declared, shared) >= 90.0 && share(kept, references) >= 90.0;
  std::printf("%s: %ld entities referenced from two or more declarations; %ld declared again (%.1f %%); "
              "%ld references, %ld kept (%.1f %%; %ld counting references beyond the original's); "
              "%ld entities (%.1f %%) each referenced at least 90 %% as often\n",
              how, shared, declared, share(declared, shared), references, kept, share(kept, references), kept_uncapped,
              each_kept, share(each_kept, shared));
  if (details) {
    std::sort(short_of.rbegin(), short_of.rend());
    if (!missing.empty()) {
      std::printf("  not declared:");
      for (size_t i = 0; i < missing.size() && i < 12; i++) std::printf(" %s", missing[i].c_str());
      std::printf(missing.size() > 12 ? " ... (%zu)\n" : " (%zu)\n", missing.size());
    }
    if (!short_of.empty()) {
      std::printf("  fewest kept:");
      for (size_t i = 0; i < short_of.size() && i < 8; i++) {
        int had = original.at(short_of[i].second);
        std::printf(" %s %d/%d", short_of[i].second.c_str(), had - short_of[i].first, had);
      }
      std::printf("\n");
    }
  }
  return good;
}

int uses(const std::vector<std::string>& catalogs, bool xml, const std::string& original_file,
         const std::string& regenerated_file) {
  read_dtd_source original, regenerated;
  if (int status = read_with_source(catalogs, xml, original_file, original)) return status;
  if (int status = read_with_source(catalogs, xml, regenerated_file, regenerated)) return status;
  entity_facts facts_a = gather(original), facts_b = gather(regenerated);
  use_counts a = count_uses(original, facts_a), b = count_uses(regenerated, facts_b);
  std::printf("switches: %zu in the original, %zu in the regenerated DTD\n", facts_a.switches.size(),
              facts_b.switches.size());
  bool good = measure("through entity texts", a.through, b.through, facts_b, true);
  measure("written in the declaration", a.direct, b.direct, facts_b, false);
  // The empty entities (hooks for a customization layer), however often they are referenced.
  long hooks = 0, declared = 0, references = 0, kept = 0;
  for (const std::string& name : facts_a.empty) {
    auto found = a.through.find(name);
    if (found == a.through.end()) continue;
    hooks++;
    references += found->second;
    if (facts_b.declared.count(name)) declared++;
    auto again = b.through.find(name);
    kept += std::min(found->second, again == b.through.end() ? 0 : again->second);
  }
  std::printf("empty entities referenced: %ld; %ld declared again (%.1f %%); %ld references, %ld kept (%.1f %%)\n", hooks,
              declared, share(declared, hooks), references, kept, share(kept, references));
  return good ? 0 : 1;
}

int counts(const std::vector<std::string>& catalogs, bool xml, const std::string& file) {
  read_dtd_source dtd;
  if (int status = read_with_source(catalogs, xml, file, dtd)) return status;
  use_counts uses = count_uses(dtd, gather(dtd));
  for (const auto& entry : uses.through) {
    auto direct = uses.direct.find(entry.first);
    std::printf("%s %d %d\n", entry.first.c_str(), entry.second, direct == uses.direct.end() ? 0 : direct->second);
  }
  return 0;
}

int switches(const std::vector<std::string>& catalogs, bool xml, const std::string& file) {
  read_dtd_source dtd;
  if (int status = read_with_source(catalogs, xml, file, dtd)) return status;
  for (const auto& row : gather(dtd).switch_order) std::printf("%s %s\n", row.first.c_str(), row.second.c_str());
  return 0;
}

// A place's file as a path: the storage manager's name for a plain file may carry a prefix.
std::string path_of(const std::string& file) {
  const std::string prefix = "<OSFILE>";
  return file.compare(0, prefix.size(), prefix) == 0 ? file.substr(prefix.size()) : file;
}

bool same_file(const std::string& place, const std::string& file) {
  std::string a = path_of(place);
  if (a == file) return true;
  std::string real_a = real_path_of(a), real_b = real_path_of(file);
  return !real_a.empty() && real_a == real_b;
}

int files(const std::vector<std::string>& catalogs, bool xml, const std::string& file) {
  read_dtd_source dtd;
  if (int status = read_with_source(catalogs, xml, file, dtd)) return status;
  std::set<std::string> seen;
  for (const source_item& item : dtd.items) {
    std::string path = path_of(item.place.file);
    if (path.empty() || same_file(path, file) || !seen.insert(path).second) continue;
    std::printf("%s\n", path.c_str());
  }
  return 0;
}

int homes(const std::vector<std::string>& catalogs, bool xml, const std::string& file) {
  read_dtd_source dtd;
  if (int status = read_with_source(catalogs, xml, file, dtd)) return status;
  std::map<std::string, std::pair<int, int>> per_file;  // elements and attribute lists, others
  std::vector<std::string> order;
  for (const source_item& item : dtd.items) {
    if (!is_declaration(item.kind)) continue;
    std::string path = path_of(item.place.file);
    if (!per_file.count(path)) order.push_back(path);
    auto& counts = per_file[path];
    (item.kind == source_item::element || item.kind == source_item::attlist ? counts.first : counts.second)++;
  }
  int elsewhere = 0;
  for (const std::string& path : order) {
    const auto& counts = per_file[path];
    bool own = same_file(path, file);
    std::printf("%s: %d element and attribute-list declarations, %d others%s\n", own ? "the DTD itself" : path.c_str(),
                counts.first, counts.second, own ? "" : (counts.first ? "" : " (an entity set)"));
    if (!own) elsewhere += counts.first;
  }
  if (elsewhere) std::printf("%d element or attribute-list declarations come from other files\n", elsewhere);
  return elsewhere ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool xml = false;
  std::vector<std::string> catalogs, words;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--xml")) xml = true;
    else if (!std::strcmp(argv[i], "-c") && i + 1 < argc) catalogs.push_back(argv[++i]);
    else words.push_back(argv[i]);
  }
  if (words.size() == 3 && words[0] == "uses") return uses(catalogs, xml, words[1], words[2]);
  if (words.size() == 2 && words[0] == "counts") return counts(catalogs, xml, words[1]);
  if (words.size() == 2 && words[0] == "switches") return switches(catalogs, xml, words[1]);
  if (words.size() == 2 && words[0] == "files") return files(catalogs, xml, words[1]);
  if (words.size() == 2 && words[0] == "homes") return homes(catalogs, xml, words[1]);
  std::fprintf(stderr,
               "usage: modular_facts [--xml] [-c CATALOG]... uses ORIGINAL REGENERATED | counts FILE | switches FILE | "
               "files FILE | homes FILE\n");
  return 2;
}
