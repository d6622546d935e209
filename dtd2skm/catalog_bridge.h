// The parser library's side of the resolution: a catalog manager whose catalogs answer the entity
// manager through resolve_identifier (entity_resolver.h), with the SGML Open catalogs' answer as
// one of its inputs. Only dtd_reader.cpp includes this header, after the library's own.
#ifndef DTD2SKM_CATALOG_BRIDGE_H
#define DTD2SKM_CATALOG_BRIDGE_H

#include <functional>
#include <string>
#include <vector>

#include "check/entity_access.h"

// What the resolution of one parser run found, for the reader to act on.
struct resolver_log {
  std::vector<std::string> failures;  // one message per identifier that resolves to nothing
  bool doctype_in_xml_catalog = false;
  bool reading_xml = false;    // the run reads the DTD with the XML declaration
  std::function<void()> stop;  // ends the parser run: after a failure, or to read as XML
  access_rule* rule = nullptr;  // which files the run may read; the catalogs' answers join it
  void clear() {
    failures.clear();
    doctype_in_xml_catalog = false;
  }
};

// The file a location lies in, as the entity manager found it; "" inside no file.
std::string storage_file(const OpenSP::Location& location);

// The catalog manager for the entity manager: SGML Open catalogs from `catalog_files` (the first
// `must_exist` of them must exist) and, when SP_USE_DOCUMENT_CATALOG does not say no, the
// "catalog" beside the document, as the library's front end reads them; every lookup ends in
// resolve_identifier.
OpenSP::ExtendEntityManager::CatalogManager* make_resolving_catalogs(
    const std::vector<std::string>& catalog_files, size_t must_exist, const OpenSP::CharsetInfo& charset,
    resolver_log& log);

#endif
