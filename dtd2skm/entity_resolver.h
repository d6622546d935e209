// What an external identifier of a DTD resolves to: an SGML Open catalog's answer, an XML
// catalog's (libxml2's resolver; first for an XML DTD, as XML tools read those), a local file, or
// nothing, which is an error naming the identifier. The network is never used. resolve_identifier is the one
// place that decides; the parser library's entity manager asks it through catalog_bridge.h.
#ifndef DTD2SKM_ENTITY_RESOLVER_H
#define DTD2SKM_ENTITY_RESOLVER_H

#include <string>
#include <vector>

#include "check/entity_access.h"

struct entity_identifier {
  std::string entity;  // how a message names it: "%name", "name", "the DTD of doctype"
  bool has_public = false;
  std::string public_id;
  bool has_system = false;
  std::string system_id;
  std::string base_folder;   // the folder of the file whose declaration holds the identifier
  bool read_as_text = true;  // false for data entities and notations, which are never opened
  bool is_doctype = false;   // the external subset that a DOCTYPE declaration names
  bool xml = false;          // read as XML: the XML catalogs come before the SGML Open ones
  bool sgml_catalog_mapped = false;
  std::string sgml_catalog_answer;  // a system identifier for the entity manager
  const access_rule* rule = nullptr;  // which local files may be read; null: any
};

struct resolution {
  enum outcome {
    sgml_catalog,  // the SGML Open catalog's answer stands
    xml_catalog,   // an XML catalog mapped it to `storage`
    local_file,    // the system identifier names the local file `storage`
    passed_on,     // the entity manager resolves it as it always does (never over the network)
    unresolved,    // an error: `message` says which identifier
  };
  outcome how = passed_on;
  std::string storage;
  std::string message;
  bool in_xml_catalog = false;  // an XML catalog maps the identifier (asked for a DOCTYPE's DTD)
};

// Reads the XML catalogs among `files` (an XML catalog's first character is "<"; an SGML Open
// catalog's never is) before the XML catalogs of XML_CATALOG_FILES or /etc/xml/catalog, and
// returns the others, for the entity manager. Catalogs are read from files only.
std::vector<std::string> take_xml_catalogs(const std::vector<std::string>& files);

resolution resolve_identifier(const entity_identifier& id);

#endif
