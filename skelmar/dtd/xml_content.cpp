// Content models of the XML DTD: reading a model text, the rewrites XML needs, the determinism
// test and the writing of the result.
#include "dtd/xml_content.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Groups nested deeper than this are read as if their parentheses were not there: no real model
// comes near it, and it bounds the recursion of every walk below.
constexpr std::size_t deepest_group = 200;

// The determinism test gives up (and answers "not deterministic", which makes the caller write
// the safe form) after this many steps of building follow sets.
constexpr std::size_t determinism_budget = 4000000;

bool is_connector(char c) { return c == ',' || c == '&' || c == '|'; }
bool is_occurrence(char c) { return c == '?' || c == '*' || c == '+'; }
bool ends_token(char c) { return c == ' ' || c == '(' || c == ')' || is_connector(c) || is_occurrence(c); }

// The occurrence of a particle that carries inner and is made to occur outer as a whole.
char combine_occurrence(char inner, char outer) {
  if (!inner) return outer;
  if (!outer || inner == outer) return inner;
  return '*';
}

// ---- reading -----------------------------------------------------------------------------------

struct model_reader {
  std::string_view text;
  std::size_t at;
  std::vector<model_finding>& findings;
};

void note(std::vector<model_finding>& findings, std::size_t at, std::string text) {
  findings.push_back(model_finding{at, std::move(text)});
}

particle read_token(model_reader& r) {
  particle token;
  token.at = r.at;
  std::size_t end = r.at;
  while (end < r.text.size() && !ends_token(r.text[end])) ++end;
  std::string_view word = r.text.substr(r.at, end - r.at);
  r.at = token.end = end;
  if (word == "#PCDATA") {
    token.kind = particle_kind::pcdata;
    return token;
  }
  if (!word.empty() && word[0] == '%') {
    word.remove_prefix(1);
    if (!word.empty() && word.back() == ';') word.remove_suffix(1);
    token.kind = particle_kind::reference;
  } else {
    token.kind = particle_kind::name;
  }
  token.name.assign(word);
  return token;
}

void read_occurrence(model_reader& r, particle& member) {
  if (r.at >= r.text.size() || !is_occurrence(r.text[r.at])) return;
  member.occurrence = r.text[r.at++];
  member.end = r.at;
  for (; r.at < r.text.size() && is_occurrence(r.text[r.at]); ++r.at)
    note(r.findings, r.at, std::string("a second occurrence indicator ") + r.text[r.at] +
                               " is left out");
}

bool only_indicators_follow(std::string_view text, std::size_t at) {
  for (; at < text.size(); ++at)
    if (text[at] != ' ' && text[at] != ')' && !is_occurrence(text[at])) return false;
  return true;
}

void add_connector(particle& group, char connector) {
  if (group.connector && group.connector != connector) group.mixed_connectors = true;
  if (!group.connector) group.connector = connector;
}

// Reads the members of a group up to its ")" (or, for the implicit group of a text that does not
// start with "(", up to the end). r.at stands after the "(".
void read_members(model_reader& r, particle& group, bool implicit, std::size_t depth) {
  bool want_member = true;
  std::size_t last_connector = 0;
  bool ends_in_connector = false;
  for (;;) {
    while (r.at < r.text.size() && r.text[r.at] == ' ') ++r.at;
    if (r.at >= r.text.size()) {
      if (!implicit) note(r.findings, group.at, "a group is never closed: closed at the end");
      group.end = r.at;
      break;
    }
    const char c = r.text[r.at];
    // The model's own group ends at the end of the text: a ")" before more members of it closes
    // nothing.
    if (c == ')' && !implicit && (depth > 0 || only_indicators_follow(r.text, r.at + 1))) {
      group.end = ++r.at;
      break;
    }
    if (c == ')') {
      note(r.findings, r.at++, "a ) that closes no group is left out");
      continue;
    }
    if (is_connector(c)) {
      if (want_member)
        note(r.findings, r.at, std::string("a connector ") + c + " without a member before it is left out");
      else
        add_connector(group, c);
      want_member = true;
      ends_in_connector = true;
      last_connector = r.at++;
      continue;
    }
    if (is_occurrence(c)) {
      note(r.findings, r.at++, std::string("an occurrence indicator ") + c + " after no member is left out");
      continue;
    }
    if (!want_member) {
      note(r.findings, r.at, "two members without a connector between them: a , is put between");
      add_connector(group, ',');
    }
    particle member;
    if (c == '(' && depth < deepest_group) {
      member.at = r.at++;
      read_members(r, member, false, depth + 1);
    } else if (c == '(') {
      ++r.at;  // too deep: the parenthesis is passed over
      continue;
    } else {
      member = read_token(r);
    }
    read_occurrence(r, member);
    group.members.push_back(std::move(member));
    want_member = false;
    ends_in_connector = false;
  }
  if (ends_in_connector && !group.members.empty())
    note(r.findings, last_connector, "a connector at the end of a group is left out");
}

// ---- the rewrites ------------------------------------------------------------------------------

struct converter {
  std::string_view model;    // the model text, which the tree's offsets count in
  const std::string& owner;  // the element or entity whose model this is, for the findings
  const model_names& names;
  std::vector<model_finding>& findings;
  bool entity_group;       // the model of a parameter entity, not of an element
  bool any_member = false;  // an ANY stood inside the group
};

void resolve_name(converter& c, particle& member, std::vector<particle>& kept) {
  std::string declared = c.names.element(member.name);
  if (!declared.empty()) {
    member.name = std::move(declared);
    kept.push_back(std::move(member));
    return;
  }
  if (member.name == "CDATA" || member.name == "RCDATA") {
    note(c.findings, member.at, "XML has no " + member.name + " inside a model: written as #PCDATA");
    member.kind = particle_kind::pcdata;
    member.name.clear();
    kept.push_back(std::move(member));
    return;
  }
  if (member.name == "ANY" && !c.entity_group) {
    note(c.findings, member.at, "ANY inside a group has no XML form: " + c.owner + " is declared ANY");
    c.any_member = true;
    return;
  }
  if (member.name == "EMPTY" || member.name == "ANY") {
    note(c.findings, member.at, member.name + " inside a group has no XML form: left out");
    return;
  }
  note(c.findings, member.at, "no element " + member.name + " is declared: left out of the model of " + c.owner);
}

void resolve_reference(converter& c, particle& member, std::vector<particle>& kept) {
  const reference_target target = c.names.reference(member.name);
  if (!target.declared) {
    note(c.findings, member.at, target.recursive
                                    ? "%" + member.name + "; refers to itself, which XML does not allow: left out"
                                    : "no parameter entity %" + member.name + "; is declared: left out of the model");
    return;
  }
  if (!target.expansion) {
    note(c.findings, member.at, "the text of %" + member.name + "; is no group of declared elements: left out of the model");
    return;
  }
  member.expansion = target.expansion;
  member.shared_group = target.shared_group;
  if (!member.occurrence) {
    kept.push_back(std::move(member));
    return;
  }
  // Its text is included with a blank on each side, and no blank may stand before an indicator.
  particle group;
  group.at = member.at;
  group.occurrence = member.occurrence;
  member.occurrence = 0;
  note(c.findings, member.at, std::string("XML allows no occurrence indicator after a parameter-entity reference: written as (%") +
                                  member.name + ";)" + group.occurrence);
  group.members.push_back(std::move(member));
  kept.push_back(std::move(group));
}

// Maps the names of the group to their XML names and leaves out what XML has no form for.
void resolve_members(converter& c, particle& group) {
  std::vector<particle> kept;
  for (particle& member : group.members) {
    switch (member.kind) {
      case particle_kind::name:
        resolve_name(c, member, kept);
        break;
      case particle_kind::pcdata:
        kept.push_back(std::move(member));
        break;
      case particle_kind::reference:
        resolve_reference(c, member, kept);
        break;
      case particle_kind::group: {
        const bool was_empty = member.members.empty();
        resolve_members(c, member);
        if (!member.members.empty())
          kept.push_back(std::move(member));
        else if (was_empty)
          note(c.findings, member.at, "an empty group () is left out");
        break;
      }
    }
  }
  group.members = std::move(kept);
}

bool contains_pcdata(const particle& p) {
  if (p.kind == particle_kind::pcdata) return true;
  if (p.kind == particle_kind::reference) return p.expansion && contains_pcdata(*p.expansion);
  for (const particle& member : p.members)
    if (contains_pcdata(member)) return true;
  return false;
}

// Every element name of the model once, in the order of first use, references followed into
// their groups; a reference whose text is no model is kept as it is.
void collect_names(const particle& p, std::vector<particle>& names) {
  if (p.kind == particle_kind::pcdata) return;
  if (p.kind == particle_kind::reference && p.expansion) {
    collect_names(*p.expansion, names);
    return;
  }
  if (p.kind == particle_kind::group) {
    for (const particle& member : p.members) collect_names(member, names);
    return;
  }
  for (const particle& seen : names)
    if (seen.kind == p.kind && seen.name == p.name) return;
  particle name = p;
  name.occurrence = 0;
  name.expansion = nullptr;
  names.push_back(std::move(name));
}

// The repeated choice of names: what XML can say of any model over them.
particle repeated_choice(const particle& p, bool with_pcdata) {
  particle choice;
  choice.at = p.at;
  choice.connector = '|';
  choice.occurrence = '*';
  if (with_pcdata) {
    particle pcdata;
    pcdata.kind = particle_kind::pcdata;
    choice.members.push_back(pcdata);
  }
  collect_names(p, choice.members);
  return choice;
}

// True when p stands for exactly one of its tokens, once: a token, or a choice of them.
bool is_flat_choice(const particle& p, bool own_occurrence_too) {
  if (own_occurrence_too && p.occurrence) return false;
  switch (p.kind) {
    case particle_kind::name:
    case particle_kind::pcdata:
      return true;
    case particle_kind::reference:
      return p.expansion && is_flat_choice(*p.expansion, true);
    case particle_kind::group:
      if (p.members.size() > 1 && (p.connector != '|' || p.mixed_connectors)) return false;
      for (const particle& member : p.members)
        if (!is_flat_choice(member, true)) return false;
      return true;
  }
  return false;
}

// The particle that a chain of one-member groups without indicators stands for.
const particle& innermost(const particle& p) {
  const particle* at = &p;
  for (;;) {
    if (at->kind == particle_kind::reference && at->expansion && !at->occurrence) {
      at = at->expansion;
      continue;
    }
    if (at->kind == particle_kind::group && at->members.size() == 1 && !at->occurrence) {
      at = &at->members[0];
      continue;
    }
    return *at;
  }
}

// The references to groups of <GROUPS> among the members of p, in their order, as "%a; and %b;".
std::string shared_group_references(const particle& p) {
  std::vector<std::string> names;
  for (const particle& member : p.members)
    if (member.kind == particle_kind::reference && member.shared_group &&
        std::find(names.begin(), names.end(), "%" + member.name + ";") == names.end())
      names.push_back("%" + member.name + ";");
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// The tokens that p stands for, references followed into their groups.
void flat_tokens(const particle& p, std::vector<const particle*>& tokens) {
  if (p.kind == particle_kind::reference && p.expansion) {
    flat_tokens(*p.expansion, tokens);
    return;
  }
  if (p.kind == particle_kind::group) {
    for (const particle& member : p.members) flat_tokens(member, tokens);
    return;
  }
  tokens.push_back(&p);
}

// A starred choice that refers to groups of <GROUPS> is XML's (#PCDATA|a|b)* as it stands when its
// tokens, the groups' read in, begin with #PCDATA and name each element once: then the model keeps
// the references. kept is that text.
bool keeps_shared_groups(const particle& core, std::string& kept) {
  if (core.kind != particle_kind::group || core.occurrence != '*' || shared_group_references(core).empty()) return false;
  std::vector<const particle*> tokens;
  flat_tokens(core, tokens);
  if (tokens.empty() || tokens[0]->kind != particle_kind::pcdata) return false;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i]->kind != particle_kind::name) return false;
    for (std::size_t j = 1; j < i; ++j)
      if (tokens[j]->name == tokens[i]->name) return false;
  }
  kept = "(";
  for (std::size_t i = 0; i < core.members.size(); ++i) {
    const particle& member = core.members[i];
    if (member.occurrence) return false;
    kept += (i ? "|" : "") + write_particle(member);
  }
  kept += ")*";
  return true;
}

// The two mixed forms of XML; the model is rewritten into the wider one unless it already says
// what one of them says.
void write_mixed(converter& c, particle& root, xml_content& out) {
  const particle& core = innermost(root);
  const bool starred = core.occurrence == '*' && is_flat_choice(core, false);
  const bool plain = !core.occurrence && is_flat_choice(core, false);
  particle mixed = repeated_choice(root, true);
  std::string kept;
  if (starred && keeps_shared_groups(core, kept)) {
    out.text = kept;
    out.model = std::move(mixed);
    return;
  }
  const std::string groups = shared_group_references(core.kind == particle_kind::group ? core : root);
  const std::string in_place = groups.empty() ? "" : ", with the elements of " + groups + " in their place";
  if (plain && mixed.members.size() == 1) {
    mixed.occurrence = 0;
  } else if (!starred) {
    if (mixed.members.size() == 1) mixed.occurrence = 0;
    note(c.findings, whole_model, "XML allows #PCDATA only in (#PCDATA) or (#PCDATA|a|b)*: the content of " +
                                      c.owner + " is written as " + write_particle(mixed) + in_place);
  } else if (!groups.empty()) {
    note(c.findings, whole_model, "XML allows #PCDATA only first in (#PCDATA|a|b)*: the content of " + c.owner +
                                      " is written as " + write_particle(mixed) + in_place);
  }
  out.text = write_particle(mixed);
  out.model = std::move(mixed);
}

std::size_t count_names(const particle& p) {
  if (p.kind == particle_kind::reference) return p.expansion ? count_names(*p.expansion) : 1;
  if (p.kind != particle_kind::group) return 1;
  std::size_t count = 0;
  for (const particle& member : p.members) count += count_names(member);
  return count;
}

// How often each member stands in the choice of orders of n members: once at the head of the
// choice, and then in each order of the other members that follow another head.
std::size_t ordered_copies(std::size_t n) {
  std::size_t copies = 0;
  std::size_t term = 1;
  for (std::size_t k = 0; k < n; ++k) {
    copies += term;
    term *= n - 1 - k;
  }
  return copies;
}

// The choice of the orders of the members listed in set: each member first, followed by the
// orders of the others. Optional members may be missing; with only optional members left, the
// whole choice may be.
particle ordered_choice(const std::vector<particle>& cores, const std::vector<bool>& optional,
                        const std::vector<std::size_t>& set) {
  if (set.size() == 1) {
    particle only = cores[set[0]];
    if (optional[set[0]]) only.occurrence = combine_occurrence(only.occurrence, '?');
    return only;
  }
  particle choice;
  choice.connector = '|';
  choice.at = cores[set[0]].at;
  bool all_optional = true;
  for (std::size_t i : set) {
    all_optional = all_optional && optional[i];
    std::vector<std::size_t> rest;
    for (std::size_t j : set)
      if (j != i) rest.push_back(j);
    particle order;
    order.connector = ',';
    order.at = cores[i].at;
    order.members.push_back(cores[i]);
    order.members.push_back(ordered_choice(cores, optional, rest));
    choice.members.push_back(std::move(order));
  }
  if (all_optional) choice.occurrence = '?';
  return choice;
}

// The & group written as the choice of its orders, when that is small and deterministic;
// false when it is not.
bool order_and_group(particle& group) {
  const std::size_t n = group.members.size();
  if (n > most_ordered_members) return false;
  std::size_t names = 0;
  for (const particle& member : group.members) names += count_names(member);
  if (names * ordered_copies(n) > most_ordered_names) return false;
  std::vector<particle> cores;
  std::vector<bool> optional;
  std::vector<std::size_t> all;
  for (const particle& member : group.members) {
    particle core = member;
    optional.push_back(member.occurrence == '?' || member.occurrence == '*');
    if (member.occurrence == '?') core.occurrence = 0;
    if (member.occurrence == '*') core.occurrence = '+';
    all.push_back(cores.size());
    cores.push_back(std::move(core));
  }
  particle ordered = ordered_choice(cores, optional, all);
  ordered.occurrence = combine_occurrence(ordered.occurrence, group.occurrence);
  if (!is_deterministic(ordered)) return false;
  ordered.at = group.at;
  group = std::move(ordered);
  return true;
}

// The group as the model text writes it.
std::string written_text(const converter& c, const particle& group) {
  if (group.end <= group.at || group.end > c.model.size()) return write_particle(group);
  return std::string(c.model.substr(group.at, group.end - group.at));
}

// Writes each & group, and each group that mixes connectors, in a form XML has; innermost first.
void rewrite_groups(converter& c, particle& group) {
  const std::string written = written_text(c, group);
  for (particle& member : group.members)
    if (member.kind == particle_kind::group) rewrite_groups(c, member);
  if (group.members.size() < 2) return;
  if (group.mixed_connectors) {
    group = repeated_choice(group, contains_pcdata(group));
    note(c.findings, group.at, "a group mixes connectors, which neither SGML nor XML allows: " + written +
                                   " is written as " + write_particle(group));
    return;
  }
  if (group.connector != '&') return;
  if (order_and_group(group)) {
    note(c.findings, group.at, "XML has no & connector: " + written + " is written as the choice of its orders " +
                                   write_particle(group));
    return;
  }
  group = repeated_choice(group, contains_pcdata(group));
  note(c.findings, group.at, "XML has no & connector: " + written + " is written as " + write_particle(group) +
                                 ", which also allows other counts of its members");
}

// A one-member group around a group says nothing more than that group.
void drop_lone_wrapper(particle& root) {
  if (root.occurrence || root.members.size() != 1 || root.members[0].kind != particle_kind::group) return;
  const std::size_t at = root.at;
  const std::size_t end = root.end;
  particle inner = std::move(root.members[0]);
  root = std::move(inner);
  root.at = at;
  root.end = end;
}

void collect_references(const particle& p, std::vector<std::string>& references) {
  if (p.kind == particle_kind::reference) {
    if (std::find(references.begin(), references.end(), p.name) == references.end())
      references.push_back(p.name);
    return;
  }
  for (const particle& member : p.members) collect_references(member, references);
}

// ---- the determinism test ----------------------------------------------------------------------

struct positions {
  std::vector<std::string_view> symbol;
  std::vector<std::vector<std::size_t>> follow;
  std::size_t work = 0;
  bool undecided = false;  // a reference without a model
};

struct position_sets {
  bool nullable = false;
  std::vector<std::size_t> first;
  std::vector<std::size_t> last;
};

void add_all(std::vector<std::size_t>& to, const std::vector<std::size_t>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

void link_follow(positions& g, const std::vector<std::size_t>& from, const std::vector<std::size_t>& to) {
  g.work += from.size() * to.size();
  if (g.work > determinism_budget) return;
  for (std::size_t p : from) {
    std::vector<std::size_t>& follow = g.follow[p];
    add_all(follow, to);
    std::sort(follow.begin(), follow.end());
    follow.erase(std::unique(follow.begin(), follow.end()), follow.end());
  }
}

position_sets walk_positions(positions& g, const particle& p) {
  position_sets sets;
  if (g.work > determinism_budget) return sets;
  switch (p.kind) {
    case particle_kind::name:
    case particle_kind::pcdata: {
      const std::size_t at = g.symbol.size();
      g.symbol.push_back(p.kind == particle_kind::pcdata ? std::string_view("#PCDATA") : std::string_view(p.name));
      g.follow.emplace_back();
      sets.first.push_back(at);
      sets.last.push_back(at);
      break;
    }
    case particle_kind::reference:
      if (p.expansion)
        sets = walk_positions(g, *p.expansion);
      else
        g.undecided = sets.nullable = true;
      break;
    case particle_kind::group:
      if (p.connector == '|') {
        sets.nullable = p.members.empty();
        for (const particle& member : p.members) {
          position_sets m = walk_positions(g, member);
          add_all(sets.first, m.first);
          add_all(sets.last, m.last);
          sets.nullable = sets.nullable || m.nullable;
        }
        break;
      }
      if (p.connector == '&' && p.members.size() > 1) g.undecided = true;
      sets.nullable = true;
      for (const particle& member : p.members) {
        position_sets m = walk_positions(g, member);
        link_follow(g, sets.last, m.first);
        if (sets.nullable) add_all(sets.first, m.first);
        if (m.nullable)
          add_all(sets.last, m.last);
        else
          sets.last = std::move(m.last);
        sets.nullable = sets.nullable && m.nullable;
      }
      break;
  }
  if (p.occurrence == '*' || p.occurrence == '+') link_follow(g, sets.last, sets.first);
  if (p.occurrence == '?' || p.occurrence == '*') sets.nullable = true;
  return sets;
}

// True when two different positions of set carry one name.
bool has_competing_names(const positions& g, std::vector<std::size_t> set) {
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  std::vector<std::string_view> names;
  for (std::size_t p : set) names.push_back(g.symbol[p]);
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) != names.end();
}

}  // namespace

particle parse_model(std::string_view model, std::vector<model_finding>& findings) {
  model_reader r{model, 0, findings};
  particle root;
  while (r.at < model.size() && model[r.at] == ' ') ++r.at;
  root.at = r.at;
  if (r.at >= model.size() || model[r.at] != '(') {
    read_members(r, root, true, 0);
    return root;
  }
  ++r.at;
  read_members(r, root, false, 0);
  read_occurrence(r, root);
  for (; r.at < model.size(); ++r.at) {
    if (model[r.at] == ' ') continue;
    note(findings, r.at, model[r.at] == ')' ? "a ) that closes no group is left out"
                                            : "text after the model is left out");
    if (model[r.at] != ')') break;
  }
  return root;
}

bool is_deterministic(const particle& model) {
  positions g;
  const position_sets root = walk_positions(g, model);
  if (g.work > determinism_budget) return false;
  if (g.undecided) return true;
  if (has_competing_names(g, root.first)) return false;
  for (const std::vector<std::size_t>& follow : g.follow)
    if (has_competing_names(g, follow)) return false;
  return true;
}

std::string write_particle(const particle& p) {
  std::string text;
  switch (p.kind) {
    case particle_kind::name:
      text = p.name;
      break;
    case particle_kind::pcdata:
      text = "#PCDATA";
      break;
    case particle_kind::reference:
      text = "%" + p.name + ";";
      break;
    case particle_kind::group:
      text = "(";
      for (std::size_t i = 0; i < p.members.size(); ++i) {
        if (i) text += p.connector ? p.connector : ',';
        text += write_particle(p.members[i]);
      }
      text += ")";
      break;
  }
  if (p.occurrence) text += p.occurrence;
  return text;
}

xml_content convert_element_content(const std::string& element, std::string_view model,
                                    const model_names& names) {
  xml_content out;
  if (model == "EMPTY" || model == "ANY") {
    out.text.assign(model);
    return out;
  }
  if (model == "CDATA" || model == "RCDATA") {
    note(out.findings, whole_model, "XML has no " + std::string(model) + " content: " + element +
                                        " is declared (#PCDATA)");
    out.text = "(#PCDATA)";
    return out;
  }
  converter c{model, element, names, out.findings, false};
  particle root = parse_model(model, out.findings);
  resolve_members(c, root);
  if (c.any_member) {
    out.text = "ANY";
    return out;
  }
  if (root.members.empty()) {
    note(out.findings, whole_model, "the content model of " + element + " names no element: declared EMPTY");
    out.text = "EMPTY";
    return out;
  }
  if (contains_pcdata(root)) {
    write_mixed(c, root, out);
    return out;
  }
  const bool lone_group = root.members.size() == 1 && root.members[0].kind == particle_kind::group &&
                          root.members[0].members.size() > 1 && !root.occurrence;
  const std::string before = write_particle(root);
  rewrite_groups(c, root);
  if (lone_group && write_particle(root) != before) drop_lone_wrapper(root);
  if (!is_deterministic(root)) {
    particle safe = repeated_choice(root, false);
    note(out.findings, whole_model, "the content model of " + element + " is ambiguous, which XML does not allow: " +
                                        written_text(c, root) + " is written as " + write_particle(safe));
    root = std::move(safe);
  }
  out.text = write_particle(root);
  collect_references(root, out.references);
  out.model = std::move(root);
  return out;
}

xml_content convert_entity_group(const std::string& entity, std::string_view model,
                                 const model_names& names) {
  xml_content out;
  converter c{model, entity, names, out.findings, true};
  particle root = parse_model(model, out.findings);
  resolve_members(c, root);
  if (root.members.empty()) {
    note(out.findings, whole_model, "the model of %" + entity + " names no element: no parameter entity is declared");
    return out;
  }
  rewrite_groups(c, root);
  out.text = write_particle(root);
  collect_references(root, out.references);
  out.model = std::move(root);
  return out;
}
