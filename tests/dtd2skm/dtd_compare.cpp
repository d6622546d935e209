// dtd_compare: reads two DTDs through dtd2skm's reader and compares them element by element:
// declared content and content model, exceptions, omitted-tag minimization and the attribute
// definitions; with --entities also the entities, notations and short reference maps.
//
//   dtd_compare [--entities] [--as-tokens] [--no-minimization] [-c CATALOG]... ORIGINAL REGENERATED
//
// The one difference it accepts is the one dtd2skm reports: a model with its own occurrence
// indicator comes back inside a group of its own, ((a|b)*) for (a|b)*. Prints one line per
// difference and exits 1 when there is any, 2 when a DTD cannot be read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "description.h"
#include "dtd_reader.h"

// Reads both DTDs into models, then compares them as text: each element content, attribute,
// entity, notation and map is written out as a string, and unequal strings are a difference. The
// writing functions therefore decide what counts as equal, since whatever they sort, merge or
// leave out cannot be reported. Control runs from main through the elements, the attributes and,
// on request, the entities; every difference goes through report, whose counter sets the exit
// status. Both DTDs must be read before anything is compared.
const char* program_name = "dtd_compare";

namespace {

// Raised only by report; main prints it and turns it into the exit status, so a difference printed
// by other means would leave the status at 0.
int differences = 0;

void report(const std::string& subject, const std::string& text) {
  std::printf("%s: %s\n", subject.c_str(), text.c_str());
  differences++;
}

const char* content_word(declared_content content) {
  switch (content) {
    case declared_content::any: return "ANY";
    case declared_content::cdata: return "CDATA";
    case declared_content::rcdata: return "RCDATA";
    case declared_content::empty: return "EMPTY";
    default: return "a model group";
  }
}

std::string write_content(const element_decl& element) {
  if (element.content != declared_content::model_group) return content_word(element.content);
  return write_model(element.model);
}

// The regenerated model, with the group of its own taken off when the original needed one.
content_token comparable_model(const element_decl& original, const element_decl& regenerated) {
  // For an original (a|b)* and a regenerated ((a|b)*), the outer group has no indicator and one
  // member that is itself a group, so that member is compared. If the original has no indicator of
  // its own, nothing is taken off, and an extra group around the regenerated model shows as a
  // difference.
  const content_token& model = regenerated.model;
  if (original.model.occurrence && model.kind == content_token::group_token && !model.occurrence &&
      model.members.size() == 1 && model.members[0].kind == content_token::group_token)
    return model.members[0];
  return model;
}

// Works on its own copy of the list, so the model keeps its order. The names b, a give (a|b) and
// an empty list gives (); a repeated name stays repeated and so counts as a difference.
std::string sorted_names(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : "|") + name;
  return "(" + out + ")";
}

void compare_element(const element_decl& a, const element_decl& b, bool minimization, bool declarations) {
  const std::string& name = a.name;
  if (a.declared != b.declared) {
    report(name, std::string(a.declared ? "declared" : "not declared") + " in the original, " +
                     (b.declared ? "declared" : "not declared") + " in the regenerated DTD");
    // With only one side declared, the remaining fields would just add follow-up differences for
    // the same cause.
    return;
  }
  if (!a.declared) return;
  std::string content_a = write_content(a);
  // The extra group can only be there when both sides are model groups; in the other cases a
  // keyword such as EMPTY is compared with the other side's text.
  std::string content_b = a.content == declared_content::model_group && b.content == declared_content::model_group
                              ? write_model(comparable_model(a, b))
                              : write_content(b);
  if (content_a != content_b) report(name, "content " + content_a + " became " + content_b);
  // Exceptions are sets of names, so they are compared sorted: a changed order is no difference.
  if (sorted_names(a.inclusions) != sorted_names(b.inclusions))
    report(name, "inclusions " + sorted_names(a.inclusions) + " became " + sorted_names(b.inclusions));
  if (sorted_names(a.exclusions) != sorted_names(b.exclusions))
    report(name, "exclusions " + sorted_names(a.exclusions) + " became " + sorted_names(b.exclusions));
  if (minimization && (a.omit_start != b.omit_start || a.omit_end != b.omit_end))
    report(name, std::string("minimization ") + (a.omit_start ? "O" : "-") + (a.omit_end ? " O" : " -") +
                     " became " + (b.omit_start ? "O" : "-") + (b.omit_end ? " O" : " -"));
  if (declarations && a.usemap != b.usemap) report(name, "short reference map " + a.usemap + " became " + b.usemap);
}

std::string write_attribute(const attribute_decl& attribute) {
  return attribute.name + " " + attribute.declared_value + " " + attribute.default_value;
}

// Takes the element names from both sides, so that attributes present in only one DTD are seen
// too.
void compare_attributes(const dtd_model& a, const dtd_model& b) {
  std::set<std::string> names;
  for (const auto& entry : a.attributes) names.insert(entry.first);
  for (const auto& entry : b.attributes) names.insert(entry.first);
  for (const std::string& name : names) {
    std::vector<std::string> rows_a, rows_b;
    // The count comes first because at() throws for a name that this DTD has no attributes for.
    if (a.attributes.count(name))
      for (const attribute_decl& attribute : a.attributes.at(name)) rows_a.push_back(write_attribute(attribute));
    if (b.attributes.count(name))
      for (const attribute_decl& attribute : b.attributes.at(name)) rows_b.push_back(write_attribute(attribute));
    size_t n = std::max(rows_a.size(), rows_b.size());
    // Rows are paired by position, so order matters. If the original has id and type and the
    // regenerated DTD only type, two differences come out: id became type, and type became (none).
    for (size_t i = 0; i < n; i++) {
      std::string row_a = i < rows_a.size() ? rows_a[i] : "(none)";
      std::string row_b = i < rows_b.size() ? rows_b[i] : "(none)";
      if (row_a != row_b) report(name, "attribute " + row_a + " became " + row_b);
    }
  }
}

// An entity as one text. In a parameter entity, which skelmar may break over lines, a run of
// blanks and record boundaries is one separator, and none next to a group delimiter, wherever
// the entity is used in a declaration; it is compared so.
std::string write_entity(const entity_decl& entity, const function_chars& functions) {
  std::string out = std::to_string(entity.kind) + " " + entity.data_keyword + " " + entity.notation;
  // The identifiers are written only when present, so an empty public identifier still differs
  // from none at all.
  if (entity.has_public) out += " PUBLIC " + entity.public_id;
  if (entity.has_system) out += " SYSTEM " + entity.system_id;
  out += " [";
  // Blanks are held back until the next other character shows whether they separate anything. In a
  // parameter entity "( a | b )" becomes "(a|b)", while "a   b" becomes "a b". Leading blanks
  // vanish because the text so far ends in "[", and trailing ones because nothing follows to write
  // them.
  bool in_blanks = false;
  for (char32_t c : entity.replacement) {
    // The blanks are the function characters of the entity's own DTD, so each side is judged by
    // its own set.
    bool blank = c == functions.space || c == functions.re || c == functions.rs || c == functions.tab;
    if (entity.parameter && blank) {
      in_blanks = true;
      continue;
    }
    bool delimiter = c == U'|' || c == U',' || c == U'&' || c == U'(' || c == U')';
    if (in_blanks && !delimiter && !std::strchr("[|,&()", out.back())) out += ' ';
    in_blanks = false;
    // Characters from 128 up are written as decimal references, U+00E9 as "&#233;", so that they
    // stay distinct in a char string.
    out += c < 128 ? std::string(1, static_cast<char>(c)) : "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
  }
  return out + "]";
}

// With --as-tokens, a parameter entity's text as the tokens a declaration reads from it: its
// comments left out and, where names are folded, its letters outside literals in lower case, as
// the modular description writes a group or an attribute set from its tokens, and a literal in
// double quotes where it holds none.
entity_decl as_tokens(entity_decl entity, bool fold) {
  if (!entity.parameter || entity.kind != entity_decl::text) return entity;
  char_text out;
  const char_text& text = entity.replacement;
  char32_t quote = 0, written = 0;  // the literal's quote, and the one it is compared with
  for (size_t i = 0; i < text.size(); i++) {
    char32_t c = text[i];
    if (quote) {
      if (c == quote) {
        c = written;
        quote = 0;
      }
    } else if (c == U'"' || c == U'\'') {
      quote = c;
      size_t end = text.find(c, i + 1);
      bool has_double = text.substr(i + 1, end == char_text::npos ? char_text::npos : end - i - 1).find(U'"') !=
                        char_text::npos;
      written = c = has_double ? c : U'"';
    } else if (c == U'-' && i + 1 < text.size() && text[i + 1] == U'-') {
      size_t end = text.find(U"--", i + 2);
      i = end == char_text::npos ? text.size() : end + 1;
      out += U' ';
      continue;
    } else if (fold && c >= U'A' && c <= U'Z') {
      c += U'a' - U'A';
    }
    out += c;
  }
  entity.replacement = out;
  return entity;
}

bool compare_as_tokens = false;

void compare_entities(const dtd_model& a, const dtd_model& b) {
  auto key = [](const entity_decl& entity) { return (entity.parameter ? "%" : "&") + entity.name; };
  std::map<std::string, std::string> rows_a, rows_b;
  for (const entity_decl& entity : a.entities)
    rows_a[key(entity)] =
        write_entity(compare_as_tokens ? as_tokens(entity, a.fold_general_names) : entity, a.functions);
  for (const entity_decl& entity : b.entities)
    rows_b[key(entity)] =
        write_entity(compare_as_tokens ? as_tokens(entity, b.fold_general_names) : entity, b.functions);
  // skelmar declares the document type name as the parameter entity "doctype".
  if (!rows_a.count("%doctype")) rows_b.erase("%doctype");
  for (const auto& row : rows_a) {
    auto found = rows_b.find(row.first);
    if (found == rows_b.end()) report(row.first, "entity missing from the regenerated DTD");
    else if (found->second != row.second) report(row.first, "entity " + row.second + " became " + found->second);
  }
  for (const auto& row : rows_b)
    if (!rows_a.count(row.first)) report(row.first, "entity only in the regenerated DTD");
  std::set<std::string> notations_a, notations_b;
  for (const notation_decl& n : a.notations) notations_a.insert(n.name + " " + n.public_id + " " + n.system_id);
  for (const notation_decl& n : b.notations) notations_b.insert(n.name + " " + n.public_id + " " + n.system_id);
  if (notations_a != notations_b) report("notations", "the notation declarations differ");
  std::set<std::string> maps_a, maps_b;
  for (const short_reference_map& m : a.short_reference_maps) {
    std::string row = m.name;
    for (const auto& entry : m.entries) row += " " + std::string(entry.first.begin(), entry.first.end()) + "=" + entry.second;
    maps_a.insert(row);
  }
  for (const short_reference_map& m : b.short_reference_maps) {
    std::string row = m.name;
    for (const auto& entry : m.entries) row += " " + std::string(entry.first.begin(), entry.first.end()) + "=" + entry.second;
    maps_b.insert(row);
  }
  if (maps_a != maps_b) report("short references", "the short reference maps differ");
}

// Returns 0 or the exit status 2, which main passes on unchanged.
int read_or_fail(const std::vector<std::string>& catalogs, const std::string& file, dtd_model& model) {
  reader_request request;
  request.program_name = program_name;
  request.catalogs = catalogs;
  request.file = file;
  if (read_dtd(request, model) == 0) return 0;
  std::fprintf(stderr, "%s: cannot read the DTD of %s\n", program_name, file.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool entities = false, minimization = true;
  std::vector<std::string> catalogs, files;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--entities")) entities = true;
    else if (!std::strcmp(argv[i], "--no-minimization")) minimization = false;
    else if (!std::strcmp(argv[i], "--as-tokens")) compare_as_tokens = true;
    else if (!std::strcmp(argv[i], "-c") && i + 1 < argc) catalogs.push_back(argv[++i]);
    else files.push_back(argv[i]);
  }
  if (files.size() != 2) {
    std::fprintf(stderr, "usage: dtd_compare [--entities] [--as-tokens] [--no-minimization] [-c CATALOG]... ORIGINAL REGENERATED\n");
    return 2;
  }
  dtd_model a, b;
  if (int status = read_or_fail(catalogs, files[0], a)) return status;
  if (int status = read_or_fail(catalogs, files[1], b)) return status;
  std::set<std::string> names;
  for (const auto& entry : a.elements) names.insert(entry.first);
  for (const auto& entry : b.elements) names.insert(entry.first);
  for (const std::string& name : names) {
    element_decl none;
    none.name = name;
    const element_decl& ea = a.elements.count(name) ? a.elements.at(name) : none;
    const element_decl& eb = b.elements.count(name) ? b.elements.at(name) : none;
    compare_element(ea, eb, minimization, entities);
  }
  compare_attributes(a, b);
  if (entities) compare_entities(a, b);
  std::printf("%zu elements compared, %d differences\n", names.size(), differences);
  return differences ? 1 : 0;
}
