// The modular writer on DTDs built by hand as the reader records them (dtd_source) beside what
// they mean (dtd_model): which entities it keeps and in which form, the tokens of entity texts,
// and the description of a small DTD with a module switch, an ignored section and comments.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "modular.h"

// The pointer itself is not const and it stands outside the unnamed namespace, so the name has
// external linkage and other translation units can refer to it.
const char* program_name = "dtd2skm";

namespace {

// Widens byte by byte without decoding UTF-8, so the texts given here must stay ASCII.
char_text chars(const std::string& text) { return char_text(text.begin(), text.end()); }

// Tokens from words: "[%name" opens a reference, "]" closes it, "'text'" is a literal, an upper
// case word or a "#" word is reserved, "(" "|" "*"... delimiters, anything else a name.
token_list tokens(const std::string& words) {
  // Words are split only at whitespace: parentheses, connectors and occurrence signs need blanks
  // around them, and a quoted literal cannot hold a blank.
  token_list out;
  std::vector<std::string> open;
  std::istringstream in(words);
  std::string word;
  while (in >> word) {
    source_token token;
    if (word.rfind("[%", 0) == 0) {
      token.kind = source_token::reference_start;
      token.text = word.substr(2);
      open.push_back(token.text);
    } else if (word == "]") {
      token.kind = source_token::reference_end;
      // The end token repeats the name of the innermost open reference, so nested references close
      // in reverse order. Each "]" needs an earlier "[%name", since back() on an empty vector is
      // undefined.
      token.text = open.back();
      open.pop_back();
    } else if (word[0] == '\'') {
      token.kind = source_token::literal;
      token.pieces.push_back(literal_piece{chars(word.substr(1, word.size() - 2)), ""});
    } else if (word[0] == '#' || (word.size() > 1 && isupper(static_cast<unsigned char>(word[0])))) {
      // A single capital does not get here: the O of "- O" becomes a name, while ID and CDATA are
      // reserved. Element names in these strings therefore have to be lower case.
      token.kind = source_token::reserved;
      token.text = word;
    } else if (!isalnum(static_cast<unsigned char>(word[0]))) {
      token.kind = source_token::delimiter;
      token.text = word;
    } else {
      // The kind is left at source_token's default, which these builders rely on to mean a name.
      token.text = word;
    }
    out.push_back(token);
  }
  return out;
}

// A small DTD: the model of what it means and the record of how it is written.
struct hand_dtd {
  dtd_model model;
  // An alias into the model, so items pushed through it are also what dtd.model.source holds.
  dtd_source& source = model.source;

  // Records the entity twice: with its references replaced in the model, and with its pieces as
  // written in the source. Entities that the pieces refer to must be added first, because
  // replacement_of gives an empty text for a name it does not find.
  void parameter_entity(const std::string& name, const std::vector<literal_piece>& pieces) {
    entity_decl entity;
    entity.name = name;
    entity.parameter = true;
    for (const literal_piece& piece : pieces)
      entity.replacement += piece.reference.empty() ? piece.chars : replacement_of(piece.reference);
    model.entities.push_back(entity);
    source_item item;
    item.kind = source_item::entity;
    source_token percent;
    percent.kind = source_token::delimiter;
    percent.text = "%";
    source_token token;
    token.text = name;
    source_token literal;
    literal.kind = source_token::literal;
    literal.pieces = pieces;
    // The order follows <!ENTITY % name "text">, with the percent sign before the name to mark a
    // parameter entity.
    item.tokens = {percent, token, literal};
    source.items.push_back(item);
  }
  // Returns the first match, so an earlier declaration of a name wins over a later one, as in
  // SGML.
  char_text replacement_of(const std::string& name) {
    for (const entity_decl& entity : model.entities)
      if (entity.name == name) return entity.replacement;
    return {};
  }
  void item(source_item::item_kind kind, const std::string& words) {
    source_item item;
    item.kind = kind;
    item.tokens = tokens(words);
    source.items.push_back(item);
  }
  // Nothing derives the content from the words or compares the two, so a test must keep them in
  // agreement by hand. Empty words leave the source without an item.
  void element(const std::string& name, const std::string& words, const content_token& content) {
    declared(name, content);
    if (!words.empty()) item(source_item::element, words);
  }
  // Adds the element to the model alone, for one whose declaration is already written elsewhere.
  // Call it once per name: a repeat would replace the map entry but append to element_order again.
  void declared(const std::string& name, const content_token& content) {
    element_decl element;
    element.name = name;
    element.declared = true;
    element.model = content;
    model.elements[name] = element;
    model.element_order.push_back(name);
  }
};

// A piece is either characters or a reference; an empty reference name marks it as characters,
// which is what parameter_entity tests.
literal_piece text(const std::string& chars_) { return literal_piece{chars(chars_), ""}; }
literal_piece reference(const std::string& name) { return literal_piece{{}, name}; }

// An occurrence of 0 means that no sign such as * or + follows.
content_token leaf(const std::string& name, char occurrence = 0) {
  content_token token;
  token.name = name;
  token.occurrence = occurrence;
  return token;
}
content_token group(char connector, std::vector<content_token> members, char occurrence = 0) {
  content_token token;
  token.kind = content_token::group_token;
  token.connector = connector;
  token.members = std::move(members);
  token.occurrence = occurrence;
  return token;
}
content_token pcdata() {
  content_token token;
  token.kind = content_token::pcdata_token;
  return token;
}

TEST(ModularTextTokens, EntityTextsSplitAtBlanksCommentsQuotesAndDelimiters) {
  token_list split = tokens_of_text({text("id ID #implied -- the id -- (a|b) 'x y' -(c)")}, true, {});
  std::vector<std::string> seen;
  for (const source_token& token : split)
    seen.push_back(token.kind == source_token::literal ? "'" + utf8_of(token.pieces[0].chars) + "'" : token.text);
  // ID comes back as id and #implied as #IMPLIED, the comment leaves no token, the quoted blank
  // survives, and "-(" stays one delimiter, as it opens an exclusion group.
  EXPECT_EQ(seen, (std::vector<std::string>{"id", "id", "#IMPLIED", "(", "a", "|", "b", ")", "'x y'", "-(", "c", ")"}));
  std::unordered_map<std::string, token_list> texts = {{"inner", tokens("a | b")}};
  token_list nested = tokens_of_text({text("x |"), reference("inner")}, false, texts);
  // The seven are x, |, the reference start, a, |, b and the reference end, which puts the markers
  // at 2 and 6. ASSERT stops the test before a shorter list is indexed.
  ASSERT_EQ(nested.size(), 7u);
  EXPECT_EQ(nested[2].kind, source_token::reference_start);
  EXPECT_EQ(nested[6].kind, source_token::reference_end);
}

TEST(ModularTextTokens, WhatARunOfTokensIs) {
  auto plain = [](const token_list& list) { return plain_tokens(list, 0, list.size()); };
  EXPECT_TRUE(is_member_sequence(plain(tokens("#PCDATA | a | ( b , c ) *"))));
  EXPECT_FALSE(is_member_sequence(plain(tokens("| mylist"))));
  EXPECT_FALSE(is_member_sequence(plain(tokens("( a | b"))));
  // Three complete attribute definitions bring the walk back to the state it started in, ready for
  // another name. Cut after "id ID", it ends where a default value is due.
  EXPECT_EQ(walk_definitions(plain(tokens("id ID #IMPLIED x ( a | b ) a y CDATA #FIXED 'v'")), definition_state::name),
            definition_state::name);
  EXPECT_EQ(walk_definitions(plain(tokens("id ID")), definition_state::name), definition_state::default_value);
  EXPECT_TRUE(is_declared_value(plain(tokens("NOTATION ( gif | png )"))));
  EXPECT_TRUE(is_minimization(plain(tokens("- O"))));
  EXPECT_FALSE(is_minimization(plain(tokens("- O EMPTY"))));
}

// A content group, an attribute set, a declared value, a minimization, a switch, and an entity
// used only where no form can say it (a declaration's name group).
hand_dtd forms_dtd() {
  hand_dtd dtd;
  dtd.parameter_entity("inline", {text("em | code")});
  dtd.parameter_entity("attrs", {text("id ID #IMPLIED")});
  dtd.parameter_entity("URI", {text("CDATA")});
  dtd.parameter_entity("ho", {text("- O")});
  dtd.parameter_entity("draft", {text("INCLUDE")});
  dtd.parameter_entity("names", {text("em | code")});
  content_token mixed = group('|', {pcdata(), leaf("em"), leaf("code")}, '*');
  dtd.element("p", "p [%ho - O ] ( #PCDATA | [%inline em | code ] ) *", mixed);
  // The model has a one-member sequence around the choice, yet the description test expects
  // (%inline)+ without a second pair of parentheses.
  dtd.element("div", "div - - ( [%inline em | code ] ) +", group(',', {group('|', {leaf("em"), leaf("code")})}, '+'));
  dtd.element("em", "( [%names em | code ] ) - - ( #PCDATA )", group(',', {pcdata()}));
  // The name group in the item for em declares code as well, so code needs only its half in the
  // model.
  dtd.declared("code", group(',', {pcdata()}));
  dtd.item(source_item::section_start, "[%draft INCLUDE ]");
  dtd.item(source_item::attlist, "p [%attrs id ID #IMPLIED ] href [%URI CDATA ] #IMPLIED");
  dtd.item(source_item::attlist, "div [%attrs id ID #IMPLIED ]");
  dtd.item(source_item::section_end, "");
  return dtd;
}

TEST(ModularChoice, EachEntityGetsTheFormOfItsUses) {
  hand_dtd dtd = forms_dtd();
  modular_plan plan = make_modular_plan(dtd.model, dtd.source);
  EXPECT_EQ(plan.form_of("inline"), entity_form::group);
  EXPECT_EQ(plan.form_of("attrs"), entity_form::attribute_set);
  EXPECT_EQ(plan.form_of("URI"), entity_form::declared_value);
  EXPECT_EQ(plan.form_of("ho"), entity_form::minimization);
  EXPECT_EQ(plan.form_of("draft"), entity_form::switch_line);
  // A name group's reference holds names: a content group's use, "(%names) (#PCDATA)".
  EXPECT_EQ(plan.form_of("names"), entity_form::group);
  EXPECT_EQ(plan.set_owners.at("attrs"), "p");
}

TEST(ModularChoice, AReferenceThatCutsAGroupIsExpanded) {
  hand_dtd dtd;
  // The text opens a parenthesis that is closed only after the reference ends, so it is no whole
  // group by itself; x goes on with | and y with a comma.
  dtd.parameter_entity("open", {text("( a")});
  dtd.element("x", "x - - [%open ( a ] | b )", group('|', {leaf("a"), leaf("b")}));
  dtd.element("y", "y - - [%open ( a ] , b )", group(',', {leaf("a"), leaf("b")}));
  modular_plan plan = make_modular_plan(dtd.model, dtd.source);
  EXPECT_EQ(plan.form_of("open"), entity_form::expanded);
}

TEST(ModularDescription, ModuleSwitchIgnoredTextAndComments) {
  hand_dtd dtd = forms_dtd();
  dtd.model.doctype_name = "p";
  source_item comment;
  comment.kind = source_item::comment;
  comment.comments = {chars(" Old notes\n  kept as text ")};
  dtd.source.items.push_back(comment);
  // The order of these calls matters: the entity has to come directly before its section start for
  // the <IF> line below to carry its keyword.
  dtd.parameter_entity("old", {text("IGNORE")});
  dtd.item(source_item::section_start, "[%old IGNORE ]");
  source_item ignored;
  ignored.kind = source_item::ignored_text;
  // Ignored text is raw characters, not tokens. The expected output has a blank for its tab and no
  // empty lines for the line ends around it.
  ignored.text = chars("\n<!ELEMENT\tnote - - ANY>\n");
  dtd.source.items.push_back(ignored);
  dtd.item(source_item::section_end, "");
  std::string out;
  write_modular_description(dtd.model, dtd.source, "p", out);
  // Compares the whole text, so a change in section order, spacing or line breaks fails here. Only
  // p gets a minimization line, through %ho; div and em, written with "- -", get none.
  EXPECT_EQ(out,
            "p (#PCDATA|%inline)*\n"
            "<GROUPS>\n"
            "%inline em|code\n"
            "%names em|code\n"
            "div (%inline)+\n"
            "(%names) (#PCDATA)\n"
            "<ENTITIES>\n"
            "%URI \"CDATA\"\n"
            "%ho \"- O\"\n"
            "%draft \"INCLUDE\"\n"
            "<ATTRIBUTES>\n"
            "%attrs\n"
            "  id ID #IMPLIED\n"
            "<IF %draft>\n"
            "p\n"
            "  %attrs\n"
            "  href %URI #IMPLIED\n"
            "div %attrs\n"
            "<ENDIF>\n"
            // Declared right before its section and used nowhere else: by the <IF> line.
            "<!-- Old notes -->\n"
            "<!-- kept as text -->\n"
            "<IF %old \"IGNORE\">\n"
            "<DECLARATIONS>\n"
            "<!ELEMENT note - - ANY>\n"
            "<ENDIF>\n"
            "<MINIMIZATION>\n"
            "p %ho\n");
}

}  // namespace
