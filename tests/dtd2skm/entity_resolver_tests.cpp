// The one decision on what an identifier resolves to: catalogs, local files, and the errors that
// keep dtd2skm off the network.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "entity_resolver.h"

namespace {

// A folder with a DTD, an entity file beside it and an XML catalog that maps one public
// identifier; the XML catalogs of the system are left out, so that only this one answers.
struct folder {
  std::string path;
  folder() {
    char name[] = "/tmp/resolver-XXXXXX";
    path = mkdtemp(name);
    write("main.dtd", "<!ELEMENT a (#PCDATA)>\n");
    write("part.ent", "<!ENTITY b \"c\">\n");
    write("empty.xml",
          "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\"/>\n");
    write("catalog.xml",
          "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
          "  <public publicId=\"-//Test//DTD Main//EN\" uri=\"file://" +
              path +
              "/main.dtd\"/>\n"
              "  <system systemId=\"http://example.invalid/main.dtd\" uri=\"main.dtd\"/>\n</catalog>\n");
    write("sgml.cat", "PUBLIC \"-//Test//DTD Main//EN\" \"main.dtd\"\n");
    setenv("XML_CATALOG_FILES", (path + "/empty.xml").c_str(), 1);
  }
  ~folder() { std::system(("rm -rf '" + path + "'").c_str()); }
  void write(const std::string& name, const std::string& text) { std::ofstream(path + "/" + name) << text; }
};

folder& files() {
  static folder kept;
  return kept;
}

entity_identifier system_id(const std::string& id) {
  entity_identifier out;
  out.entity = "the parameter entity %p";
  out.has_system = true;
  out.system_id = id;
  out.base_folder = files().path;
  return out;
}

// The catalogs as -c gives them: the XML one goes to the resolver, the SGML Open one back.
std::vector<std::string> take_catalogs() {
  static const std::vector<std::string> rest =
      take_xml_catalogs({files().path + "/sgml.cat", files().path + "/catalog.xml"});
  return rest;
}

TEST(entity_resolver, xml_catalogs_of_c_are_taken_and_answer) {
  ASSERT_EQ(take_catalogs(), std::vector<std::string>{files().path + "/sgml.cat"});

  entity_identifier id;
  id.entity = "the DTD of document type a";
  id.has_public = true;
  id.public_id = "-//Test//DTD Main//EN";
  id.is_doctype = true;
  resolution found = resolve_identifier(id);
  EXPECT_EQ(found.how, resolution::xml_catalog);
  EXPECT_EQ(found.storage, files().path + "/main.dtd");
  EXPECT_TRUE(found.in_xml_catalog);

  // A system identifier that the catalog maps, to a file relative to the catalog.
  found = resolve_identifier(system_id("http://example.invalid/main.dtd"));
  EXPECT_EQ(found.how, resolution::xml_catalog);
  EXPECT_EQ(found.storage, files().path + "/main.dtd");
}

TEST(entity_resolver, sgml_catalog_first_for_sgml_xml_catalog_first_for_xml) {
  take_catalogs();
  entity_identifier id;
  id.entity = "the DTD of document type a";
  id.has_public = true;
  id.public_id = "-//Test//DTD Main//EN";
  id.is_doctype = true;
  id.sgml_catalog_mapped = true;
  id.sgml_catalog_answer = "<OSFILE>/sgml/answer.dtd";
  resolution found = resolve_identifier(id);
  EXPECT_EQ(found.how, resolution::sgml_catalog);
  EXPECT_EQ(found.storage, "<OSFILE>/sgml/answer.dtd");
  EXPECT_TRUE(found.in_xml_catalog);  // the DTD is XML all the same
  id.xml = true;
  found = resolve_identifier(id);
  EXPECT_EQ(found.how, resolution::xml_catalog);
  EXPECT_EQ(found.storage, files().path + "/main.dtd");
}

TEST(entity_resolver, local_files_and_identifiers_that_resolve_to_nothing) {
  take_catalogs();
  struct row {
    std::string system;
    resolution::outcome how;
    std::string storage;
  };
  const std::string dir = files().path;
  const row rows[] = {
      {"part.ent", resolution::local_file, dir + "/part.ent"},
      {dir + "/part.ent", resolution::local_file, dir + "/part.ent"},
      {"file://" + dir + "/part.ent", resolution::local_file, dir + "/part.ent"},
      {"file://localhost" + dir + "/part.ent", resolution::local_file, dir + "/part.ent"},
      // Not beside the file: the entity manager searches its folders, or says it cannot open it.
      {"missing.ent", resolution::passed_on, ""},
      {"<OSFILE>" + dir + "/part.ent", resolution::passed_on, ""},
      {"http://example.invalid/part.ent", resolution::unresolved, ""},
      {"HTTPS://example.invalid/part.ent", resolution::unresolved, ""},
      {"urn:x-test:part", resolution::unresolved, ""},
      {"<url>http://example.invalid/part.ent", resolution::unresolved, ""},
  };
  for (const row& each : rows) {
    const resolution found = resolve_identifier(system_id(each.system));
    EXPECT_EQ(found.how, each.how) << each.system;
    EXPECT_EQ(found.storage, each.storage) << each.system;
  }
  const resolution remote = resolve_identifier(system_id("http://example.invalid/part.ent"));
  EXPECT_EQ(remote.message,
            "cannot resolve the parameter entity %p (SYSTEM \"http://example.invalid/part.ent\"): no catalog "
            "maps it "
            "and it names no local file (the network is not used)");

  entity_identifier public_only;
  public_only.entity = "the entity e";
  public_only.has_public = true;
  public_only.public_id = "-//Test//ENTITIES Nowhere//EN";
  EXPECT_EQ(resolve_identifier(public_only).how, resolution::unresolved);
  EXPECT_EQ(resolve_identifier(public_only).message,
            "cannot resolve the entity e (PUBLIC \"-//Test//ENTITIES Nowhere//EN\"): no catalog maps it and "
            "it names "
            "no local file (the network is not used)");

  // A data entity or a notation is never read: its identifier is only named.
  entity_identifier data = system_id("http://example.invalid/logo.png");
  data.read_as_text = false;
  EXPECT_EQ(resolve_identifier(data).how, resolution::passed_on);
}

}  // namespace
