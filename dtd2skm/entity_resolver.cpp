// The resolution of external identifiers: the SGML Open catalogs (the parser library reads them
// and hands in its answer) and the XML catalogs through libxml2's resolver, the XML ones first for
// an XML DTD, then the system identifier as a local file. libxml2 is set to read files only, so neither a
// catalog nor an identifier ever reaches the network.
#include "entity_resolver.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>

namespace {

// The XML catalogs of -c, searched before the default ones.
struct xml_catalogs {
  std::vector<xmlCatalogPtr> given;
  bool ready = false;
};

xml_catalogs& catalogs() {
  static auto* kept = new xml_catalogs;  // lives until the process ends
  return *kept;
}

void prepare_libxml2() {
  xml_catalogs& all = catalogs();
  if (all.ready) return;
  all.ready = true;
  xmlInitParser();
  // Plain files only: no HTTP or FTP input for catalogs, and no network entity loader.
  xmlCleanupInputCallbacks();
  xmlRegisterInputCallbacks(xmlFileMatch, xmlFileOpen, xmlFileRead, xmlFileClose);
  xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
  xmlInitializeCatalog();  // XML_CATALOG_FILES, else /etc/xml/catalog
}

bool is_xml_catalog(const std::string& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return false;
  int c;
  do c = std::fgetc(in);
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xEF || c == 0xBB || c == 0xBF);
  std::fclose(in);
  return c == '<';
}

// "scheme:" in front, as a URI has it; a Windows-like "c:" is no scheme here either.
std::string uri_scheme(const std::string& id) {
  size_t i = 0;
  while (i < id.size() &&
         (std::isalnum(static_cast<unsigned char>(id[i])) || id[i] == '+' || id[i] == '-' || id[i] == '.'))
    i++;
  if (i < 2 || i >= id.size() || id[i] != ':' || !std::isalpha(static_cast<unsigned char>(id[0]))) return "";
  std::string scheme = id.substr(0, i);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

// The path of a file: URI, "" for any other URI.
std::string file_uri_path(const std::string& uri) {
  if (uri_scheme(uri) != "file") return "";
  xmlURIPtr parsed = xmlParseURI(uri.c_str());
  std::string path;
  if (parsed && parsed->path &&
      (!parsed->server || !*parsed->server || std::strcmp(parsed->server, "localhost") == 0))
    path = parsed->path;
  if (parsed) xmlFreeURI(parsed);
  return path;
}

bool is_regular_file(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// What an XML catalog maps the identifier to: a local path, or "" when no catalog maps it to one.
std::string ask_xml_catalogs(const entity_identifier& id, bool& mapped) {
  prepare_libxml2();
  const xmlChar* public_id = id.has_public ? reinterpret_cast<const xmlChar*>(id.public_id.c_str()) : nullptr;
  const xmlChar* system_id = id.has_system ? reinterpret_cast<const xmlChar*>(id.system_id.c_str()) : nullptr;
  xmlChar* found = nullptr;
  for (xmlCatalogPtr catalog : catalogs().given)
    if ((found = xmlACatalogResolve(catalog, public_id, system_id))) break;
  if (!found) found = xmlCatalogResolve(public_id, system_id);
  mapped = found != nullptr;
  if (!found) return "";
  std::string answer = reinterpret_cast<const char*>(found);
  xmlFree(found);
  if (!answer.empty() && answer[0] == '/') return answer;
  return file_uri_path(answer);
}

std::string describe(const entity_identifier& id) {
  std::string out;
  if (id.has_public) out += "PUBLIC \"" + id.public_id + "\"";
  if (id.has_system) out += std::string(out.empty() ? "SYSTEM" : "") + " \"" + id.system_id + "\"";
  return out;
}

// A local file that the access rule keeps out resolves to nothing, with the refusal naming it.
resolution judged_file(const entity_identifier& id, const std::string& path) {
  resolution out;
  std::string shown;
  if (id.rule && !rule_allows(*id.rule, path, shown)) {
    out.how = resolution::unresolved;
    out.message = "not allowed to read " + id.entity + " (" + describe(id) + "): " + shown + " " + refusal_words;
    return out;
  }
  out.how = resolution::local_file;
  out.storage = path;
  return out;
}

}  // namespace

std::vector<std::string> take_xml_catalogs(const std::vector<std::string>& files) {
  std::vector<std::string> sgml;
  for (const std::string& file : files) {
    if (!is_xml_catalog(file)) {
      sgml.push_back(file);
      continue;
    }
    prepare_libxml2();
    if (xmlCatalogPtr catalog = xmlLoadACatalog(file.c_str())) catalogs().given.push_back(catalog);
  }
  return sgml;
}

// The one decision on what an identifier resolves to.
resolution resolve_identifier(const entity_identifier& id) {
  resolution out;
  // The empty system identifier is the file of the command line, which the entity manager holds.
  if (id.has_system && id.system_id.empty() && !id.has_public) return out;
  // A DOCTYPE's DTD that an XML catalog knows is an XML DTD, whichever catalog supplies it.
  std::string xml_answer;
  bool xml_asked = false;
  if ((id.is_doctype || (id.xml && id.read_as_text)) && (id.has_public || id.has_system)) {
    xml_answer = ask_xml_catalogs(id, out.in_xml_catalog);
    xml_asked = true;
  }
  if (id.xml && !xml_answer.empty()) {
    out.how = resolution::xml_catalog;
    out.storage = xml_answer;
    return out;
  }
  if (id.sgml_catalog_mapped) {
    out.how = resolution::sgml_catalog;
    out.storage = id.sgml_catalog_answer;
    return out;
  }
  // Data entities and notations are only named, never read.
  if (!id.read_as_text || (!id.has_public && !id.has_system)) return out;
  if (!xml_asked) xml_answer = ask_xml_catalogs(id, out.in_xml_catalog);
  if (!xml_answer.empty()) {
    out.how = resolution::xml_catalog;
    out.storage = xml_answer;
    return out;
  }
  if (id.has_system) {
    const std::string& system_id = id.system_id;
    std::string scheme = uri_scheme(system_id);
    std::string path = scheme == "file" ? file_uri_path(system_id) : scheme.empty() ? system_id : "";
    bool storage_spec = !system_id.empty() && system_id[0] == '<';
    if (storage_spec) {
      // A formal system identifier: the entity manager reads it, unless it names a URL.
      std::string tag;
      for (size_t i = 1; i < system_id.size() && std::isalpha(static_cast<unsigned char>(system_id[i])); i++)
        tag += static_cast<char>(std::toupper(static_cast<unsigned char>(system_id[i])));
      if (tag != "URL") return out;
    } else if (!path.empty()) {
      if (path[0] != '/' && !id.base_folder.empty()) {
        std::string beside = id.base_folder + "/" + path;
        if (is_regular_file(beside)) return judged_file(id, beside);
      }
      if (path[0] == '/' && is_regular_file(path)) return judged_file(id, path);
      return out;  // the entity manager searches its folders, or says it cannot open the file
    }
  }
  out.how = resolution::unresolved;
  out.message = "cannot resolve " + id.entity + " (" + describe(id) +
                "): no catalog maps it and it names no local file (the network is not used)";
  return out;
}
