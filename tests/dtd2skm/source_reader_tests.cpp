// The reader's record of the DTD as written (reader_request::source): a small fixture with what
// a modular DTD is made of, item by item, and large modular DTDs (DocBook 4.5 SGML and XML, HTML
// 4.01) for sanity, where they are installed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dtd_reader.h"
#include "source_lines.h"

namespace {

const std::string fixtures = SOURCE_FIXTURES;

dtd_model read_source(const std::string& file, bool source = true) {
  reader_request request;
  request.program_name = "source_reader_tests";
  request.file = file;
  request.source = source;
  dtd_model model;
  EXPECT_EQ(read_dtd(request, model), 0) << file;
  return model;
}

std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The fixture: doc.sgm's internal subset turns the tables module off; main.dtd has two switches,
// an IGNORE section with a section nested in it, a group entity used in a model and in another
// entity's literal, an attribute set, a comment declaration with two comments, two entities
// declared twice, exception groups, a minimization by an entity, names in capitals, a comment
// inside a declaration and a reference to a module file.
TEST(SourceReader, RecordsTheFixtureItemByItem) {
  dtd_model model = read_source(fixtures + "/doc.sgm");
  std::vector<std::string> lines;
  for (source_item item : model.source.items) {
    item.place.file = base_name(item.place.file);
    lines.push_back(source_line(item));
  }
  const std::vector<std::string> expected = {
      "entity doc.sgm:2 % tables.module \"IGNORE\"",
      "comment main.dtd:1 \" A customization layer's test \" \" two comments in one declaration \"",
      "entity main.dtd:2 % tables.module \"INCLUDE\" not taken",
      "entity main.dtd:3 % para.module \"INCLUDE\"",
      "entity main.dtd:4 % inline \"#PCDATA|em\"",
      "entity main.dtd:5 % para.mix \"%inline;|link\"",
      "entity main.dtd:6 % common.attrib \"id ID #IMPLIED\"",
      "entity main.dtd:7 % inline \"#PCDATA\" not taken",
      "entity main.dtd:8 % ho \"- O\" --\" start tag needed, end tag not \"--",
      "entity main.dtd:9 % extra.module SYSTEM \"module.dtd\"",
      "section_start main.dtd:10 [%tables.module IGNORE ] ignored",
      "ignored_text main.dtd:10 \"\\n<!ELEMENT table - - (row+)>\\n<![ INCLUDE [\\n<!ELEMENT row - O EMPTY>\\n]]>\\n\"",
      "section_end main.dtd:15",
      "element main.dtd:16 doc - - ( para | extra ) + -( doc ) +( em )",
      "section_start main.dtd:17 [%para.module INCLUDE ]",
      "element main.dtd:18 para [%ho - O ] ( [%inline #PCDATA | em ] ) *",
      "section_end main.dtd:19",
      "element main.dtd:20 ( em | link ) - - ( [%para.mix #PCDATA | em | link ] ) *",
      "attlist main.dtd:21 ( para | link ) [%common.attrib id ID #IMPLIED ] align ( Left | right ) Left",
      "reference_start main.dtd:23 %extra.module",
      "element module.dtd:1 extra - O ( #PCDATA )",
      "reference_end main.dtd:23 %extra.module",
  };
  EXPECT_EQ(lines, expected);
}

// What the line form does not show: the kind of each token, and a literal's pieces.
TEST(SourceReader, TellsTokenKindsAndLiteralPieces) {
  dtd_model model = read_source(fixtures + "/doc.sgm");
  const std::vector<source_item>& items = model.source.items;
  ASSERT_EQ(items.size(), 22u);

  const source_item& para = items[15];
  ASSERT_EQ(para.kind, source_item::element);
  using kind = source_token::token_kind;
  const std::vector<std::pair<kind, std::string>> expected = {
      {source_token::name, "para"},          {source_token::reference_start, "ho"},
      {source_token::delimiter, "-"},        {source_token::reserved, "O"},
      {source_token::reference_end, "ho"},   {source_token::delimiter, "("},
      {source_token::reference_start, "inline"}, {source_token::reserved, "#PCDATA"},
      {source_token::delimiter, "|"},        {source_token::name, "em"},
      {source_token::reference_end, "inline"}, {source_token::delimiter, ")"},
      {source_token::delimiter, "*"},
  };
  std::vector<std::pair<kind, std::string>> found;
  for (const source_token& token : para.tokens) found.push_back({token.kind, token.text});
  EXPECT_EQ(found, expected);

  const source_item& mix = items[5];
  ASSERT_EQ(mix.tokens.size(), 3u);
  EXPECT_EQ(mix.tokens[0].kind, source_token::delimiter);
  EXPECT_EQ(mix.tokens[1].kind, source_token::name);
  const source_token& text = mix.tokens[2];
  ASSERT_EQ(text.kind, source_token::literal);
  ASSERT_EQ(text.pieces.size(), 2u);
  EXPECT_EQ(text.pieces[0].reference, "inline");
  EXPECT_TRUE(text.pieces[0].chars.empty());
  EXPECT_EQ(text.pieces[1].reference, "");
  EXPECT_EQ(text.pieces[1].chars, U"|link");

  const source_item& doc = items[13];
  ASSERT_GE(doc.tokens.size(), 10u);
  EXPECT_EQ(doc.tokens[9].kind, source_token::delimiter);  // "-(" after "( para | extra ) +"
  EXPECT_EQ(doc.tokens[9].text, "-(");
}

TEST(SourceReader, RecordsNothingUnlessAsked) {
  dtd_model model = read_source(fixtures + "/doc.sgm", false);
  EXPECT_TRUE(model.source.items.empty());
  EXPECT_EQ(model.element_order.size(), 5u);  // the model itself is read as ever
}

// The names an element declaration declares: its first token, or the names of its name group.
size_t declared_names(const source_item& item) {
  if (item.tokens.empty()) return 0;
  size_t i = 0;
  while (i < item.tokens.size() && item.tokens[i].kind == source_token::reference_start) i++;
  if (i == item.tokens.size() || item.tokens[i].text != "(") return 1;
  size_t names = 0;
  for (i++; i < item.tokens.size() && item.tokens[i].text != ")"; i++)
    if (item.tokens[i].kind == source_token::name) names++;
  return names;
}

// Large modular DTDs, where they are installed: the record agrees with the model and is balanced.
struct installed_dtd {
  const char* name;
  const char* file;     // a file of the DTD, there when it is installed
  const char* prolog;   // a document that names it
  const char* package;
};

void PrintTo(const installed_dtd& dtd, std::ostream* out) { *out << dtd.name; }

class InstalledDtd : public testing::TestWithParam<installed_dtd> {};

TEST_P(InstalledDtd, RecordIsConsistent) {
  const installed_dtd& dtd = GetParam();
  struct stat status;
  if (stat(dtd.file, &status) != 0) GTEST_SKIP() << dtd.name << " is not installed (Debian package " << dtd.package << ")";
  const std::string prolog = testing::TempDir() + "/source_reader_" + dtd.name + ".sgm";
  FILE* out = std::fopen(prolog.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fputs(dtd.prolog, out);
  std::fclose(out);
  dtd_model model = read_source(prolog);
  std::remove(prolog.c_str());

  size_t elements = 0, entities = 0, notations = 0, comments = 0, ignored = 0;
  std::vector<std::string> references;  // the references between declarations now open
  int sections = 0;
  for (size_t n = 0; n < model.source.items.size(); n++) {
    const source_item& item = model.source.items[n];
    SCOPED_TRACE(source_line(item));
    EXPECT_FALSE(item.place.file.empty());
    EXPECT_GT(item.place.line, 0u);
    std::vector<std::string> open;
    for (const source_token& token : item.tokens) {
      if (token.kind == source_token::reference_start) open.push_back(token.text);
      if (token.kind == source_token::reference_end) {
        ASSERT_FALSE(open.empty());
        EXPECT_EQ(open.back(), token.text);
        open.pop_back();
      }
    }
    EXPECT_TRUE(open.empty());
    switch (item.kind) {
      case source_item::element: elements += declared_names(item); break;
      case source_item::entity: entities += item.effective; break;
      case source_item::notation: notations++; break;
      case source_item::comment: comments += item.comments.size(); break;
      case source_item::section_start:
        sections++;
        if (item.ignored) {
          // What an ignored section holds, then its end.
          ignored++;
          ASSERT_LT(n + 2, model.source.items.size());
          EXPECT_EQ(model.source.items[n + 1].kind, source_item::ignored_text);
          EXPECT_EQ(model.source.items[n + 2].kind, source_item::section_end);
        }
        break;
      case source_item::section_end:
        sections--;
        ASSERT_GE(sections, 0);
        break;
      case source_item::reference_start: references.push_back(item.name); break;
      case source_item::reference_end:
        ASSERT_FALSE(references.empty());
        EXPECT_EQ(references.back(), item.name);
        references.pop_back();
        break;
      default: break;
    }
  }
  EXPECT_EQ(sections, 0);
  EXPECT_TRUE(references.empty());
  EXPECT_EQ(elements, model.element_order.size());
  EXPECT_EQ(entities, model.entities.size());
  EXPECT_EQ(notations, model.notations.size());
  EXPECT_GT(comments, 100u);
  EXPECT_GT(ignored, 0u);

  // The literal of each text entity the parser took, its references replaced by the texts of
  // those entities, is the entity's text as the model has it.
  std::map<std::string, char_text> parameter_texts, general_texts;
  for (const entity_decl& entity : model.entities)
    if (entity.kind == entity_decl::text) (entity.parameter ? parameter_texts : general_texts)[entity.name] = entity.replacement;
  size_t compared = 0;
  for (const source_item& item : model.source.items) {
    if (item.kind != source_item::entity || !item.effective) continue;
    const std::vector<source_token>& tokens = item.tokens;
    const bool parameter = !tokens.empty() && tokens[0].kind == source_token::delimiter && tokens[0].text == "%";
    const size_t name = parameter ? 1 : 0;
    if (tokens.size() != name + 2 || tokens[name].kind != source_token::name || tokens[name + 1].kind != source_token::literal)
      continue;  // an external entity, or one with a keyword before its text
    char_text text;
    for (const literal_piece& piece : tokens[name + 1].pieces)
      text += piece.reference.empty() ? piece.chars : parameter_texts[piece.reference];
    const auto& texts = parameter ? parameter_texts : general_texts;
    const auto found = texts.find(tokens[name].text);
    ASSERT_NE(found, texts.end()) << source_line(item);
    EXPECT_TRUE(found->second == text) << source_line(item);
    compared++;
  }
  EXPECT_GT(compared, 50u);
}

INSTANTIATE_TEST_SUITE_P(
    SourceReader, InstalledDtd,
    testing::Values(
        installed_dtd{"docbook_4_5", "/usr/share/sgml/docbook/dtd/4.5/docbook.dtd",
                      "<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook V4.5//EN\">\n", "docbook"},
        installed_dtd{"docbook_xml_4_5", "/usr/share/xml/docbook/schema/dtd/4.5/docbookx.dtd",
                      "<?xml version=\"1.0\"?>\n<!DOCTYPE book PUBLIC \"-//OASIS//DTD DocBook XML V4.5//EN\" "
                      "\"http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd\">\n",
                      "docbook-xml"},
        installed_dtd{"html_4_01_transitional", "/usr/share/sgml/html/dtd/4.01/loose.dtd",
                      "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n", "sgml-data"}),
    [](const testing::TestParamInfo<installed_dtd>& info) { return std::string(info.param.name); });

}  // namespace
