// Entity declarations of a modular description, each where the DTD declares it: a kept group or
// attribute set in its own form, any other internal text entity as an entity line of <ENTITIES>
// (a switch, a declared value and a minimization among them), the rest as <DECLARATIONS> lines,
// as without --modular. Notations, short reference maps and USEMAP declarations are
// <DECLARATIONS> lines where the DTD has them; an ignored section's text is kept as it stands.
#include <string>

#include "modular.h"

namespace {

// The name token of an entity declaration, after its "%" when it has one.
const source_token* name_token(const source_item& item, bool& parameter) {
  parameter = false;
  for (const source_token& token : item.tokens) {
    if (token.kind == source_token::reference_start || token.kind == source_token::reference_end) continue;
    if (!parameter && token.text.size() == 1 && token.text[0] == '%') {
      parameter = true;
      continue;
    }
    return &token;
  }
  return nullptr;
}

const source_token* first_plain(const source_item& item) {
  for (const source_token& token : item.tokens)
    if (token.kind != source_token::reference_start && token.kind != source_token::reference_end) return &token;
  return nullptr;
}

// A declared value's text without the blanks and line ends inside its group, "(a|b)", as skelmar
// --xml takes a declared value.
char_text compact_declared_value(const char_text& text) {
  char_text out;
  bool blank = false;
  auto is_delimiter_char = [](char32_t c) { return c == U'(' || c == U')' || c == U'|' || c == U',' || c == U'&'; };
  for (char32_t c : text) {
    if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c < 32) {
      blank = true;
      continue;
    }
    if (blank && !out.empty() && !is_delimiter_char(c) && !is_delimiter_char(out.back())) out += U' ';
    blank = false;
    out += c;
  }
  return out;
}

// The switch that a switch's text names alone, `<!ENTITY % a "%b;">`: "b", so that the
// description keeps the reference and flipping b flips a too; else "".
std::string switch_of_text(const source_item& item, const modular_plan& plan) {
  bool parameter = false;
  const source_token* name = name_token(item, parameter);
  if (!parameter || !name || plan.form_of(name->text) != entity_form::switch_line) return "";
  const source_token* literal = nullptr;
  for (const source_token& token : item.tokens) {
    if (&token == name || token.kind == source_token::reference_start || token.kind == source_token::reference_end ||
        token.text == "%")
      continue;
    if (token.kind != source_token::literal || literal) return "";
    literal = &token;
  }
  if (!literal) return "";
  std::string named;
  for (const literal_piece& piece : literal->pieces) {
    if (!piece.reference.empty()) {
      if (!named.empty()) return "";
      named = piece.reference;
      continue;
    }
    for (char32_t c : piece.chars)
      if (c != U' ' && c != U'\t' && c != U'\r' && c != U'\n') return "";
  }
  // The other one is a switch too: its text is a keyword, on an entity line of its own.
  auto other = plan.parameter_entities.find(named);
  if (other == plan.parameter_entities.end() ||
      (plan.form_of(named) != entity_form::expanded && plan.form_of(named) != entity_form::switch_line))
    return "";
  if (!is_plain_text_entity(*other->second, plan.model->functions)) return "";
  std::string text = upper_of(utf8_of(other->second->replacement));
  std::size_t begin = text.find_first_not_of(" \t\r\n"), end = text.find_last_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  text = text.substr(begin, end - begin + 1);
  return text == "INCLUDE" || text == "IGNORE" ? named : "";
}

}  // namespace

const std::string& parameter_entity_name(const source_item& item) {
  static const std::string none;
  bool parameter = false;
  const source_token* name = name_token(item, parameter);
  return parameter && name ? name->text : none;
}

const std::string& entity_name(const source_item& item) {
  static const std::string none;
  bool parameter = false;
  const source_token* name = name_token(item, parameter);
  if (!name || name->text == "#DEFAULT") return none;
  return name->text;
}

void write_entity(const source_item& item, const modular_plan& plan, modular_output& out) {
  if (!item.effective) return;
  const dtd_model& model = *plan.model;
  bool parameter = false;
  const source_token* token = name_token(item, parameter);
  if (!token) return;
  std::string name = token->text == "#DEFAULT" ? "" : token->text;
  const auto& entities = parameter ? plan.parameter_entities : plan.general_entities;
  auto found = entities.find(name);
  if (found == entities.end()) return;  // one the reader does not pass on (XML's predefined entities)
  const entity_decl& entity = *found->second;
  if (is_doctype_entity(entity)) return;
  std::string key = (parameter ? "%" : "") + name;
  if (parameter && plan.declarations.count(name) && plan.declarations.at(name) != &item) return;
  write_override_comment(key, plan, out);
  switch (parameter ? plan.form_of(name) : entity_form::expanded) {
    case entity_form::group: write_group(name, plan, out); return;
    case entity_form::attribute_set: write_attribute_set(name, plan, out); return;
    default: break;
  }
  if (parameter && plan.form_of(name) == entity_form::switch_line) {
    const std::string named = switch_of_text(item, plan);
    if (!named.empty()) {
      out.begin(section_kind::entities);
      out.text_lines(key + " \"%" + named + ";\"");
      return;
    }
  }
  if (parameter && plan.form_of(name) == entity_form::exceptions) {
    out.begin(section_kind::entities);
    out.text_lines(key + " \"" + exception_entity_text(name, plan) + "\"");
    return;
  }
  if (is_plain_text_entity(entity, model.functions)) {
    out.begin(section_kind::entities);
    const char_text& text = parameter && plan.form_of(name) == entity_form::declared_value
                                ? compact_declared_value(entity.replacement)
                                : entity.replacement;
    out.text_lines(key + " " + write_parameter_literal(text, model.functions, entity.parameter));
    return;
  }
  out.begin(section_kind::declarations);
  out.declaration(with_parameter_comment(write_entity_declaration(entity, model.functions), out), key);
}

std::string switch_literal(const source_item& item, const modular_plan& plan) {
  if (!item.effective) return "";
  bool parameter = false;
  const source_token* token = name_token(item, parameter);
  if (!parameter || !token) return "";
  const std::string& name = token->text;
  auto declaration = plan.declarations.find(name);
  auto entity = plan.parameter_entities.find(name);
  if (declaration == plan.declarations.end() || declaration->second != &item || entity == plan.parameter_entities.end() ||
      plan.form_of(name) != entity_form::switch_line || plan.overridden.count("%" + name) ||
      !is_plain_text_entity(*entity->second, plan.model->functions) || !switch_of_text(item, plan).empty())
    return "";
  std::string literal = write_parameter_literal(entity->second->replacement, plan.model->functions, true);
  if (literal.size() < 2 || literal.find_first_of("\n>") != std::string::npos ||
      literal.find(literal[0], 1) != literal.size() - 1)
    return "";
  return literal;
}

void write_other_declaration(const source_item& item, const modular_plan& plan, modular_output& out) {
  const dtd_model& model = *plan.model;
  const source_token* first = first_plain(item);
  if (!first) return;
  if (item.kind == source_item::notation) {
    for (const notation_decl& notation : model.notations)
      if (notation.name == first->text) {
        out.begin(section_kind::declarations);
        out.declaration(with_parameter_comment(write_notation_declaration(notation), out), notation.name);
      }
  } else if (item.kind == source_item::shortref) {
    for (const short_reference_map& map : model.short_reference_maps)
      if (map.name == first->text) {
        out.begin(section_kind::declarations);
        out.declaration(with_parameter_comment(write_short_reference_map(map, model.functions), out), map.name);
      }
  } else if (item.kind == source_item::usemap) {
    std::string text = "<!USEMAP";
    bool after_delimiter = false;
    for (const source_token* token : plain_tokens(item.tokens, 0, item.tokens.size())) {
      bool delimiter = token->kind == source_token::delimiter;
      if (!delimiter && !after_delimiter) text += " ";
      text += token->text;
      after_delimiter = delimiter && token->text != ")";
    }
    out.begin(section_kind::declarations);
    out.declaration(with_parameter_comment(text + ">", out), first->text);
  }
}

namespace {

constexpr std::size_t longest_ignored_line = 4000;  // within the 4095 characters of skelmar's line

// A line that skelmar's reader would take for a comment, or for a marker (<ATTRIBUTES>, <ENDIF>
// and the like all begin "<" without "!"), keeps its place behind a blank.
void write_ignored_line(const std::string& line, modular_output& out) {
  if (line.empty()) return;
  bool marker_like = line[0] == '<' && (line.size() == 1 || line[1] != '!');
  out.line(line[0] == ';' || marker_like ? " " + line : line);
}

}  // namespace

void write_ignored_text(const char_text& text, modular_output& out) {
  std::string all = utf8_of(text);
  std::size_t start = 0;
  bool begun = false;
  while (start <= all.size()) {
    std::size_t end = all.find_first_of("\r\n", start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    for (char& c : line)
      if (c == '\t') c = ' ';
    std::size_t last = line.find_last_not_of(' ');
    line = last == std::string::npos ? "" : line.substr(0, last + 1);
    if (!line.empty()) {
      if (!begun) out.begin(section_kind::declarations);
      begun = true;
      // skelmar's reader hands out a longer line in pieces, cut anywhere: a long line is broken
      // at its blanks, which a line end stands for in the declarations the text may hold.
      while (line.size() > longest_ignored_line) {
        std::size_t cut = line.rfind(' ', longest_ignored_line);
        if (cut == std::string::npos || cut == 0) {
          write_note("DTD", "a line of " + std::to_string(line.size()) +
                                " characters in an ignored section has no place to break: skelmar's reader cuts it");
          break;
        }
        write_ignored_line(line.substr(0, cut), out);
        line = line.substr(cut + 1);
      }
      write_ignored_line(line, out);
    }
    start = end + 1;
  }
}
