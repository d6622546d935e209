// Entity declarations that the parser did not take because the entity was declared before, but
// that a switch can bring into effect: the first declaration stands in a marked section that the
// later one is not in (DocBook's `<![%cals.table.module;[ <!ENTITY % exchange.table.module
// "IGNORE"> ]]>` before `<!ENTITY % exchange.table.module "INCLUDE">`, or an entity that two
// entity sets each declare under a switch of their own). With that switch flipped to IGNORE, the
// later declaration is the one in effect, so the description keeps it, as written: its text with
// the references it holds, as an entity line when it is a text, else as a <DECLARATIONS> line.
// A declaration read after one in the same marked sections (or fewer) can never be in effect and
// is left out, as the one a customization layer beat is.
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "modular.h"

namespace {

// The key of an entity declaration: "%name" for a parameter entity, "&name" for a general one.
std::string entity_key(const source_item& item) {
  const std::string& name = parameter_entity_name(item);
  if (!name.empty()) return "%" + name;
  const std::string& general = entity_name(item);
  return general.empty() ? "" : "&" + general;
}

// A literal of an entity text as written: its characters as write_parameter_literal writes
// them, its references "%name;". "" when a piece cannot be written inside the literal's quotes.
std::string text_literal(const source_token& token, const function_chars& functions) {
  char_text all;
  for (const literal_piece& piece : token.pieces) all += piece.chars;
  bool has_double = all.find(U'"') != char_text::npos;
  bool has_single = all.find(U'\'') != char_text::npos;
  char quote = has_double && !has_single ? '\'' : '"';
  std::string out(1, quote);
  for (const literal_piece& piece : token.pieces) {
    if (!piece.reference.empty()) {
      out += "%" + piece.reference + ";";
      continue;
    }
    std::string written = write_parameter_literal(piece.chars, functions, true);
    std::string body = written.substr(1, written.size() - 2);
    if (written[0] != quote && body.find(quote) != std::string::npos) return "";
    out += body;
  }
  return out + quote;
}

}  // namespace

std::set<const source_item*> repeated_declarations_to_keep(const modular_plan& plan) {
  const dtd_source& source = *plan.source;
  // The marked sections around each entity declaration, outermost first.
  std::vector<const source_item*> open;
  std::unordered_map<std::string, std::vector<const source_item*>> effective_sections;
  effective_sections.reserve(source.items.size());
  std::set<const source_item*> keep;
  for (const source_item& item : source.items) {
    if (item.kind == source_item::section_start) open.push_back(&item);
    if (item.kind == source_item::section_end && !open.empty()) open.pop_back();
    if (item.kind != source_item::entity) continue;
    std::string key = entity_key(item);
    if (key.empty()) continue;
    if (item.effective) {
      effective_sections.emplace(key, open);
      continue;
    }
    auto first = effective_sections.find(key);
    if (first == effective_sections.end()) continue;
    // In effect once a section around the first declaration that is not around this one is
    // ignored.
    std::set<const source_item*> around(open.begin(), open.end());
    for (const source_item* section : first->second)
      if (!around.count(section)) {
        keep.insert(&item);
        break;
      }
  }
  return keep;
}

void write_repeated_entity(const source_item& item, const modular_plan& plan, modular_output& out) {
  const function_chars& functions = plan.model->functions;
  std::string parameter = parameter_entity_name(item);
  std::string name = parameter.empty() ? entity_name(item) : parameter;
  if (name.empty()) return;
  // The parameters after the name: a text literal alone, or keywords, names and the literals of
  // an external identifier; a reference among them has no place here.
  std::vector<const source_token*> parameters;
  bool past_name = false, after_percent = false;
  for (const source_token& token : item.tokens) {
    if (token.kind == source_token::reference_start || token.kind == source_token::reference_end) return;
    if (!past_name) {
      if (!parameter.empty() && !after_percent && token.text == "%") {
        after_percent = true;
        continue;
      }
      past_name = true;
      continue;
    }
    parameters.push_back(&token);
  }
  std::string key = (parameter.empty() ? "" : "%") + name;
  if (parameters.size() == 1 && parameters[0]->kind == source_token::literal) {
    std::string literal = text_literal(*parameters[0], functions);
    if (literal.empty()) return;
    out.begin(section_kind::entities);
    out.text_lines(key + " " + literal);
    return;
  }
  std::string text = std::string("<!ENTITY ") + (parameter.empty() ? "" : "% ") + name;
  for (const source_token* token : parameters) {
    text += " ";
    if (token->kind != source_token::literal) {
      text += token->text;
      continue;
    }
    // A keyword's text (CDATA, SDATA, PI...) is a parameter literal; the literals of an external
    // identifier are written as they stand.
    bool identifier = false;
    for (const source_token* before : parameters) {
      if (before == token) break;
      if (before->kind == source_token::reserved && (before->text == "PUBLIC" || before->text == "SYSTEM"))
        identifier = true;
    }
    if (identifier) {
      char_text chars;
      for (const literal_piece& piece : token->pieces) {
        if (!piece.reference.empty()) return;
        chars += piece.chars;
      }
      text += write_minimum_literal(utf8_of(chars));
    } else {
      std::string literal = text_literal(*token, functions);
      if (literal.empty()) return;
      text += literal;
    }
  }
  out.begin(section_kind::declarations);
  out.declaration(with_parameter_comment(text + ">", out), key);
}
