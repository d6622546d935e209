// Tables of SGML forms and the XML that the XML DTD writes for them. Each expected text is the
// rule worked by hand; xmllint and trang judge the whole DTDs in the other XML tests.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dtd/xml_content.h"
#include "dtd/xml_values.h"

namespace {

// The names of the rows: every element is declared under its own name, or the nearest XML name,
// except the content keywords and "ghost". Two parameter entities have model groups, "opaque"
// has a text that is no model, every other one is not declared.
struct names_fixture {
  // Each group is converted once in the constructor and then read through the reference callback.
  // A std::map keeps its elements in place when others are inserted, so the model addresses handed
  // out stay valid as long as the fixture lives and no entry is erased.
  std::map<std::string, xml_content> groups;
  // The callbacks given to every conversion. The reference callback captures this, so a copied or
  // moved fixture would still look in the groups of the object it was made from; the tests each
  // build their own and pass names from there.
  model_names names;

  // The callbacks have to be set before the two groups are converted, because convert_entity_group
  // is given names. A new group that refers to another one must come after it, or its reference is
  // looked up before the entry exists.
  names_fixture() {
    // An empty result means that no element can stand for the name, so the converter leaves it out
    // or treats it as a keyword: "(ghost,a)" becomes "(a)" with one finding. Any other name goes
    // through nearest_xml_name, which is how "(a/b,c)" becomes "(a_b,c)" without one.
    names.element = [](const std::string& name) -> std::string {
      if (name == "EMPTY" || name == "ANY" || name == "CDATA" || name == "RCDATA" || name == "ghost") return "";
      return nearest_xml_name(name);
    };
    // Gives three kinds of answer: declared with an expansion (blocks, inline), declared without
    // one (opaque), and not declared (ghost). The last two are both dropped with one finding, as
    // the rows "(%opaque;,a)" and "(%ghost;,a)" show.
    names.reference = [this](const std::string& name) {
      reference_target target;
      auto found = groups.find(name);
      target.declared = found != groups.end() || name == "opaque";
      if (found != groups.end()) target.expansion = &found->second.model;
      return target;
    };
    groups["blocks"] = convert_entity_group("blocks", "((para|list)*)", names);
    groups["inline"] = convert_entity_group("inline", "(em|b)", names);
  }
};

// A row holds the number of findings and not their wording; the wording and place of a few are
// checked in findings_name_the_place_and_what_was_written.
struct content_row {
  const char* model;     // as the skeleton DTD declares it
  const char* xml;       // as the XML DTD declares it
  std::size_t findings;  // warnings it gives
};

// In "((qty?&unit?),food)" the orders are qty then unit and unit then qty. Either branch could be
// empty, so each is made to begin with its first member, (qty,unit?) and (unit,qty?), and the ?
// around the choice lets both be absent. For the same reason "((a*&b))" has a+ in its first
// branch: with a* there, a leading b would fit both branches. Five members would make 120 orders,
// and that row expects the repeated choice, which accepts more than the SGML model did. Where two
// repairs meet, as in "(a,(b", each counts as a finding.
constexpr content_row content_rows[] = {
    // What XML says in the same words.
    {"(to,body)", "(to,body)", 0},
    {"(#PCDATA)", "(#PCDATA)", 0},
    {"EMPTY", "EMPTY", 0},
    {"ANY", "ANY", 0},
    {"(p+)", "(p+)", 0},
    {"((name,serves?),source?,ingredients)", "((name,serves?),source?,ingredients)", 0},
    {"(a,(a|b))", "(a,(a|b))", 0},
    // Declared content.
    {"CDATA", "(#PCDATA)", 1},
    {"RCDATA", "(#PCDATA)", 1},
    // Mixed content: the two forms XML has, and the rest rewritten into the wider one.
    {"((#PCDATA|em|xref)*)", "(#PCDATA|em|xref)*", 0},
    {"((#PCDATA)*)", "(#PCDATA)*", 0},
    {"((#PCDATA|a|a)*)", "(#PCDATA|a)*", 0},
    {"((#PCDATA|%inline;)*)", "(#PCDATA|em|b)*", 0},
    {"(title,#PCDATA)", "(#PCDATA|title)*", 1},
    {"(#PCDATA|a)", "(#PCDATA|a)*", 1},
    {"((#PCDATA|a)+)", "(#PCDATA|a)*", 1},
    {"((#PCDATA)+)", "(#PCDATA)", 1},
    {"(a,(#PCDATA|b)*,a)", "(#PCDATA|a|b)*", 1},
    // The & connector: the choice of the orders, factored by the first member.
    {"(a&b)", "((a,b)|(b,a))", 1},
    {"((a&b))", "((a,b)|(b,a))", 1},
    {"(a&b&c)", "((a,((b,c)|(c,b)))|(b,((a,c)|(c,a)))|(c,((a,b)|(b,a))))", 1},
    {"((qty?&unit?),food)", "(((qty,unit?)|(unit,qty?))?,food)", 1},
    {"(title,(author+&date)?)", "(title,((author+,date)|(date,author+))?)", 1},
    {"((a*&b))", "((a+,b)|(b,a*))", 1},
    {"((a&b)+,c)", "(((a,b)|(b,a))+,c)", 1},
    {"(x,((a,b)&c))", "(x,(((a,b),c)|(c,(a,b))))", 1},
    // ...and the repeated choice where that is too large or ambiguous.
    {"(a&b&c&d&e)", "(a|b|c|d|e)*", 1},
    {"(((a?,b?)&c))", "(a|b|c)*", 1},
    {"((a&a))", "(a)*", 1},
    // Ambiguous models are no XML.
    {"(a?,a)", "(a)*", 1},
    {"((a|b)*,a)", "(a|b)*", 1},
    {"(((a&b)?,a))", "(a|b)*", 2},
    // Malformed groups, each repaired with a warning.
    {"(a,b|c)", "(a|b|c)*", 1},
    {"(a,(b", "(a,(b))", 2},
    {"(a,b))", "(a,b)", 1},
    {"((a)),b)", "((a),b)", 1},
    {"(a,,b)", "(a,b)", 1},
    {"(,a)", "(a)", 1},
    {"(a b)", "(a,b)", 1},
    {"(a,*b)", "(a,b)", 1},
    {"(a+*)", "(a+)", 1},
    {"()", "EMPTY", 1},
    {"(())", "EMPTY", 2},
    {"((),a)", "(a)", 1},
    // Keywords inside groups, and names nothing declares.
    {"(EMPTY,a)", "(a)", 1},
    {"(ANY|a)", "ANY", 1},
    {"(CDATA|a)", "(#PCDATA|a)*", 2},
    {"(ghost,a)", "(a)", 1},
    {"(a/b,c)", "(a_b,c)", 0},
    // Parameter-entity references: kept where XML takes them.
    {"(heading,%blocks;)", "(heading,%blocks;)", 0},
    {"(heading,%blocks;+)", "(heading,(%blocks;)+)", 1},
    {"(%ghost;,a)", "(a)", 1},
    {"(%opaque;,a)", "(a)", 1},
    {"(%blocks;,para)", "(para|list)*", 1},
};

// EXPECT is used so that one wrong row doesn't hide the rest, and the streamed model tells which
// row failed.
TEST(xml_content, converts_each_model_of_the_table) {
  names_fixture fixture;
  for (const content_row& row : content_rows) {
    const xml_content out = convert_element_content("e", row.model, fixture.names);
    EXPECT_EQ(out.text, row.xml) << row.model;
    EXPECT_EQ(out.findings.size(), row.findings) << row.model;
  }
}

// A finding's place is a zero-based offset into the model as it was written, before any rewriting.
TEST(xml_content, findings_name_the_place_and_what_was_written) {
  names_fixture fixture;
  xml_content out = convert_element_content("ingredient", "((qty?&unit?),food)", fixture.names);
  // ASSERT, because the lines after it index findings[0], which would be out of bounds if the list
  // were empty.
  ASSERT_EQ(out.findings.size(), 1u);
  EXPECT_EQ(out.findings[0].at, 1u);  // the "(" of the & group
  EXPECT_EQ(out.findings[0].text,
            "XML has no & connector: (qty?&unit?) is written as the choice of its orders ((qty,unit?)|(unit,qty?))?");

  out = convert_element_content("e", "(a,b,EMPTY)", fixture.names);
  ASSERT_EQ(out.findings.size(), 1u);
  // Counted over "(a,b,EMPTY)": the group opens at 0, a is at 1, b at 3 and the keyword begins at
  // 5.
  EXPECT_EQ(out.findings[0].at, 5u);
  EXPECT_EQ(out.findings[0].text, "EMPTY inside a group has no XML form: left out");

  out = convert_element_content("step", "(title,#PCDATA)", fixture.names);
  ASSERT_EQ(out.findings.size(), 1u);
  // Rewriting to mixed content changes the model as a whole, so there is no single offset to point
  // at. Its message names the element instead, which is why this call passes "step".
  EXPECT_EQ(out.findings[0].at, whole_model);
  EXPECT_EQ(out.findings[0].text,
            "XML allows #PCDATA only in (#PCDATA) or (#PCDATA|a|b)*: the content of step is written as (#PCDATA|title)*");
}

// The list covers references that remain in the written text, so that they can be told from those
// replaced by their members. In the first model blocks is used twice and listed once.
TEST(xml_content, lists_the_references_it_keeps) {
  names_fixture fixture;
  EXPECT_EQ(convert_element_content("e", "(%blocks;,x,%inline;,%blocks;)", fixture.names).references,
            (std::vector<std::string>{"blocks", "inline"}));
  // Mixed content takes the members of the group in place of the reference, giving
  // (#PCDATA|em|b)*, so nothing is left to list.
  EXPECT_TRUE(convert_element_content("e", "((#PCDATA|%inline;)*)", fixture.names).references.empty());
}

// An entity's group is a fragment, and whether it is valid depends on the model that uses it. Thus
// "(#PCDATA|em)" and the ambiguous "(a?,a)" stay as they are here, while an element with such
// content is rewritten to a repeated choice. The & connector has no XML form anywhere and is still
// expanded.
TEST(xml_content, entity_groups_keep_what_only_their_use_decides) {
  names_fixture fixture;
  struct row {
    const char* model;
    const char* xml;
  };
  const row rows[] = {
      {"((para|list)*)", "((para|list)*)"},
      {"(#PCDATA|em)", "(#PCDATA|em)"},
      {"(a?,a)", "(a?,a)"},
      {"(a&b)", "((a,b)|(b,a))"},
      {"(ANY|a)", "(a)"},
  };
  for (const row& each : rows)
    EXPECT_EQ(convert_entity_group("x", each.model, fixture.names).text, each.xml) << each.model;
  // With the keyword left out the group has no members, and the result is an empty text; for an
  // element, "()" gives the keyword EMPTY instead.
  EXPECT_EQ(convert_entity_group("x", "(EMPTY)", fixture.names).text, "");
}

// A model is deterministic when the next element name alone settles which place in the model it
// matches. In "(a,(a|b))" the first a can match just the first place, so the repeated name does no
// harm. In "(a?,a)" a first a fits either place. In "(((a,b?)|(b,a?))?,b)" a b after a may be the
// optional one or the last one.
TEST(xml_content, deterministic_models_are_told_from_ambiguous_ones) {
  struct row {
    const char* model;
    bool deterministic;
  };
  const row rows[] = {
      {"(a,b)", true},
      {"(a,a)", true},
      {"(a,(a|b))", true},
      {"((a,b?)|(b,a?))?", true},
      {"((a+,b)|(b,a+))", true},
      {"((a,b)|(b,a))+", true},
      {"((a*)*)", true},
      {"((#PCDATA|a)*)", true},
      {"((a|b)?)*", true},
      {"(a?,a)", false},
      {"(a+,a)", false},
      {"((a,b)|(a,c))", false},
      {"(a|a)", false},
      {"((a|a)*)", false},
      {"(a*,a*)", false},
      {"((a|b)*,a)", false},
      {"(((a,b?)|(b,a?))?,b)", false},
  };
  for (const row& each : rows) {
    // parse_model needs somewhere to put its findings; they are not compared here.
    std::vector<model_finding> findings;
    EXPECT_EQ(is_deterministic(parse_model(each.model, findings)), each.deterministic) << each.model;
  }
}

// A character that may stand inside a name but not begin it is kept behind an added underscore, so
// "1st" gives "_1st" and "-x" gives "_-x". A character that no name may have is replaced, so
// "%blocks" gives "_blocks". An empty name gives "_".
TEST(xml_names, tells_xml_names_and_makes_the_nearest) {
  struct row {
    const char* name;
    bool is_name;
    const char* nearest;
  };
  // The literal "\xFF" "a" is in two pieces because a hex escape takes every hex digit that
  // follows, and a is one. That byte and the lone "\xC3" are not valid UTF-8, and each becomes one
  // underscore.
  const row rows[] = {
      {"para", true, "para"},
      {"a-b.c", true, "a-b.c"},
      {"_x", true, "_x"},
      {"caf\xC3\xA9", true, "caf\xC3\xA9"},
      {"1st", false, "_1st"},
      {"-x", false, "_-x"},
      {"a/b", false, "a_b"},
      {"a:b", true, "a:b"},
      {"xml:lang", true, "xml:lang"},
      {":x", true, ":x"},
      {"%blocks", false, "_blocks"},
      {"#foo", false, "_foo"},
      {"\xFF" "a", false, "_a"},
      {"\xC3", false, "_"},
      {"", false, "_"},
  };
  for (const row& each : rows) {
    EXPECT_EQ(is_xml_name(each.name), each.is_name) << each.name;
    EXPECT_EQ(nearest_xml_name(each.name), each.nearest) << each.name;
  }
  // Entity names have no colon.
  EXPECT_TRUE(is_xml_entity_name("a.b"));
  EXPECT_FALSE(is_xml_entity_name("a:b"));
  EXPECT_FALSE(is_xml_entity_name("1st"));
  EXPECT_EQ(nearest_xml_entity_name("a:b"), "a_b");
  // Both repairs apply: the leading digit gets an underscore in front and the colon is replaced by
  // one.
  EXPECT_EQ(nearest_xml_entity_name("1:st"), "_1_st");
  // A name token has no special first character, so what fails as a name above passes here; a
  // blank still ends it.
  EXPECT_TRUE(is_xml_name_token("1st"));
  EXPECT_TRUE(is_xml_name_token("-x"));
  EXPECT_FALSE(is_xml_name_token("a b"));
}

// The entities declared before the literals of the rows: a general entity co and a parameter
// entity inline.
bool known_general(std::string_view name) { return name == "co"; }
// Stands in for the DTD's parameter entities in makes_entity_values: %inline; stays a reference,
// while the percent sign of %ghost; is written as &#37;.
bool known_parameter(std::string_view name) { return name == "inline"; }

// Shared by the tables of declared values and entity values; finding says whether a message is
// expected, not which.
struct value_row {
  const char* sgml;
  const char* xml;
  bool finding;
};

// Keywords match in any case, and a change of case or blanks alone gives no finding. SGML types
// that XML lacks become NMTOKEN, or NMTOKENS for the plural ones, and what cannot be read as a
// type or a group becomes CDATA. In groups, other connectors turn into | and repeated tokens are
// dropped, both with a finding.
TEST(xml_values, maps_declared_values) {
  const value_row rows[] = {
      {"CDATA", "CDATA", false},
      {"cdata", "CDATA", false},
      {"ID", "ID", false},
      {"IDREFS", "IDREFS", false},
      {"ENTITIES", "ENTITIES", false},
      {"NMTOKEN", "NMTOKEN", false},
      {"NAME", "NMTOKEN", true},
      {"NUMBER", "NMTOKEN", true},
      {"NUTOKEN", "NMTOKEN", true},
      {"NAMES", "NMTOKENS", true},
      {"numbers", "NMTOKENS", true},
      {"NUTOKENS", "NMTOKENS", true},
      {"(draft|final)", "(draft|final)", false},
      {"(a | b)", "(a|b)", false},
      {"(1|2|3)", "(1|2|3)", false},
      {"(a,b)", "(a|b)", true},
      {"(a&b)", "(a|b)", true},
      {"(a|a)", "(a)", true},
      {"(a/b|c)", "(a_b|c)", true},
      {"(a|b", "(a|b)", true},
      {"()", "CDATA", true},
      {"FOO", "CDATA", true},
      {"#REQUIRED", "CDATA", true},
      {"NOTATION", "CDATA", true},
      {"NOTATION (gif|png)", "NOTATION (gif|png)", false},
      {"notation (gif | png)", "NOTATION (gif|png)", false},
      {"NOTATION (gif,png)", "NOTATION (gif|png)", true},
      {"NOTATION ()", "CDATA", true},
  };
  for (const value_row& row : rows) {
    const xml_value out = xml_declared_value(row.sgml);
    EXPECT_EQ(out.text, row.xml) << row.sgml;
    EXPECT_EQ(!out.finding.empty(), row.finding) << row.sgml << ": " << out.finding;
  }
  EXPECT_EQ(xml_declared_value("NUMBER").finding, "XML has no NUMBER attributes: declared NMTOKEN");
}

// The declared type takes part in the result: "a b" is kept for NMTOKENS but not for NMTOKEN, and
// an ID may have no default value at all. A value that doesn't fit gives way to #IMPLIED. Tokens
// are compared with their case, so c is no member of (C|F). The quote mark is chosen from the
// content: a"b is put in single quotes, and with both marks inside, the double one is written as
// &#34;.
TEST(xml_values, maps_defaults) {
  struct row {
    const char* sgml;
    const char* declared;
    const char* xml;
    bool finding;
  };
  const row rows[] = {
      {"#IMPLIED", "CDATA", "#IMPLIED", false},
      {"#required", "CDATA", "#REQUIRED", false},
      {"", "CDATA", "#IMPLIED", false},
      {"#CURRENT", "CDATA", "#IMPLIED", true},
      {"#conref", "CDATA", "#IMPLIED", true},
      {"#FIXED \"q\"", "CDATA", "#FIXED \"q\"", false},
      {"#FIXED q", "CDATA", "#FIXED \"q\"", true},
      {"#FIXED", "CDATA", "#IMPLIED", true},
      {"#FIXED \"c\"", "(a|b)", "#IMPLIED", true},
      {"#DEFAULT", "CDATA", "#IMPLIED", true},
      {"\"1.0\"", "CDATA", "\"1.0\"", false},
      {"'it\"s'", "CDATA", "'it\"s'", false},
      {"draft", "(draft|final)", "\"draft\"", true},
      {"\"draft\"", "(draft|final)", "\"draft\"", false},
      {"c", "(C|F)", "#IMPLIED", true},
      {"3", "NMTOKEN", "\"3\"", true},
      {"\"a b\"", "NMTOKEN", "#IMPLIED", true},
      {"\"a b\"", "NMTOKENS", "\"a b\"", false},
      {"\"1x\"", "IDREF", "#IMPLIED", true},
      {"\"x\"", "ID", "#IMPLIED", true},
      {"#REQUIRED", "ID", "#REQUIRED", false},
      {"#FIXED \"x\"", "ID", "#IMPLIED", true},
      {"\"a<b\"", "CDATA", "\"a&#60;b\"", true},
      {"\"a & b\"", "CDATA", "\"a &#38; b\"", true},
      {"\"&co;\"", "CDATA", "\"&co;\"", false},
      {"\"&#169;\"", "CDATA", "\"&#169;\"", false},
      {"\"&lt;&amp;\"", "CDATA", "\"&lt;&amp;\"", false},
      {"\"&ghost;\"", "CDATA", "\"&#38;ghost;\"", true},
      {"\"gif\"", "NOTATION (gif|png)", "\"gif\"", false},
      {"\"a&#RS;&#RE;b\"", "CDATA", "\"a&#10;b\"", true},
      {"\"&#0;\"", "CDATA", "\"&#38;#0;\"", true},
      {"\"50%\"", "CDATA", "\"50%\"", false},
      {"\"unclosed", "CDATA", "\"unclosed\"", true},
      {"\"v\" more", "CDATA", "\"v\"", true},
      {"a\"b", "CDATA", "'a\"b'", true},
      {"a\"b'c", "CDATA", "\"a&#34;b'c\"", true},
  };
  for (const row& each : rows) {
    // known_general decides whether an ampersand begins a reference: &co; is kept, and &ghost; has
    // its ampersand written as &#38;.
    const xml_value out = xml_default_value(each.sgml, each.declared, known_general);
    EXPECT_EQ(out.text, each.xml) << each.sgml << " " << each.declared;
    EXPECT_EQ(!out.finding.empty(), each.finding) << each.sgml << ": " << out.finding;
  }
  EXPECT_EQ(xml_default_value("#CURRENT", "CDATA", known_general).finding,
            "XML has no #CURRENT default: declared #IMPLIED");
  EXPECT_EQ(xml_default_value("draft", "(draft|final)", known_general).finding,
            "XML needs a quoted value: written as \"draft\"");
}

// The rules differ from those for defaults, because XML reads an entity's literal differently. A
// percent sign begins a parameter reference there, so "50% off" needs &#37;. An undeclared &ghost;
// passes, since general references are not expanded at that point, and < may stand as it is.
// Control characters and bytes that are no UTF-8 become U+FFFD, the bytes EF BF BD.
TEST(xml_values, makes_entity_values) {
  const value_row rows[] = {
      {"\"x\"", "\"x\"", false},
      {"'a \"b\"'", "'a \"b\"'", false},
      {"\"(para|%inline;)\"", "\"(para|%inline;)\"", false},
      {"\"(para|%ghost;)\"", "\"(para|&#37;ghost;)\"", true},
      {"\"&ghost;\"", "\"&ghost;\"", false},
      {"\"&co; &#38; &#x26;\"", "\"&co; &#38; &#x26;\"", false},
      {"\"50% off\"", "\"50&#37; off\"", true},
      {"'a & b'", "'a &#38; b'", true},
      {"\"a&#RE;b\"", "\"a&#10;b\"", true},
      {"\"&#RS;\"", "\"\"", true},
      {"\"&#tab;x&#SPACE;\"", "\"&#9;x \"", true},
      {"\"&#REX;\"", "\"&#38;#REX;\"", true},
      {"\"<b>\"", "\"<b>\"", false},
      {"\"open", "\"open\"", true},
      {"\"nul\x01\"", "\"nul\xEF\xBF\xBD\"", true},
      {"\"bad \xFF byte\"", "\"bad \xEF\xBF\xBD byte\"", true},
  };
  for (const value_row& row : rows) {
    const xml_value out = xml_entity_value(row.sgml, known_parameter);
    EXPECT_EQ(out.text, row.xml) << row.sgml;
    EXPECT_EQ(!out.finding.empty(), row.finding) << row.sgml << ": " << out.finding;
  }
}

}  // namespace
