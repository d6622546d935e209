// The entity manager's catalogs: the library's SGML Open catalog manager inside, and around it a
// catalog whose every lookup of an external identifier goes to resolve_identifier.
#include <config.h>  // first: the library headers depend on its settings

#include <CharsetInfo.h>
#include <EntityCatalog.h>
#include <EntityDecl.h>
#include <ExtendEntityManager.h>
#include <Location.h>
#include <Message.h>
#include <SOEntityCatalog.h>
#include <StorageManager.h>

#include "catalog_bridge.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "entity_resolver.h"
#include "utf8_encode.h"

using namespace OpenSP;

namespace {

std::string to_utf8(const StringC& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) append_utf8(out, s[i]);
  return out;
}

// A path for the entity manager: one code per byte, as it reads file names.
StringC to_storage(const std::string& path) {
  StringC out;
  for (unsigned char c : path) out += Char(c);
  return out;
}

std::string folder_of(const std::string& file) {
  size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

std::string entity_words(const EntityDecl& decl) {
  std::string name = to_utf8(decl.name());
  switch (decl.declType()) {
    case EntityDecl::parameterEntity: return "the parameter entity %" + name;
    case EntityDecl::doctype: return "the DTD of document type " + name;
    case EntityDecl::notation: return "the notation " + name;
    default: return "the entity " + name;
  }
}

// While a catalog is read or asked, its files, and those it names, are no entities of the DTD.
class reading_catalogs {
 public:
  explicit reading_catalogs(access_rule* rule) : rule_(rule), was_(rule && rule->reading_catalogs) {
    if (rule_) rule_->reading_catalogs = true;
  }
  ~reading_catalogs() {
    if (rule_) rule_->reading_catalogs = was_;
  }

 private:
  access_rule* rule_;
  bool was_;
};

// Passes messages on and notes that there were some.
class noting_messenger : public ForwardingMessenger {
 public:
  noting_messenger(Messenger& to, bool& spoke) : ForwardingMessenger(to), spoke_(spoke) {}
  void dispatchMessage(const Message& message) override {
    spoke_ = true;
    ForwardingMessenger::dispatchMessage(message);
  }
  void dispatchMessage(Message& message) override {
    spoke_ = true;
    ForwardingMessenger::dispatchMessage(message);
  }

 private:
  bool& spoke_;
};

class resolving_catalog : public EntityCatalog {
 public:
  resolving_catalog(ConstPtr<EntityCatalog> sgml, ExtendEntityManager* manager, resolver_log& log)
      : sgml_(sgml), manager_(manager), log_(log) {}

  // Whether the SGML Open catalogs said anything (their files read, or asked) since they were made.
  bool spoke() const { return spoke_; }

  Boolean sgmlDecl(const CharsetInfo& charset, Messenger& messenger, const StringC& system_id,
                   StringC& result) const override {
    reading_catalogs reading(log_.rule);
    noting_messenger noted(messenger, spoke_);
    if (sgml_.isNull() || !sgml_->sgmlDecl(charset, noted, system_id, result)) return false;
    let_in(result, charset, messenger);
    return true;
  }
  Boolean lookupPublic(const StringC& public_id, const CharsetInfo& charset, Messenger& messenger,
                       StringC& result) const override {
    reading_catalogs reading(log_.rule);
    noting_messenger noted(messenger, spoke_);
    if (sgml_.isNull() || !sgml_->lookupPublic(public_id, charset, noted, result)) return false;
    let_in(result, charset, messenger);
    return true;
  }
  Boolean lookupChar(const StringC& name, const CharsetInfo& charset, Messenger& messenger,
                     UnivChar& result) const override {
    reading_catalogs reading(log_.rule);
    noting_messenger noted(messenger, spoke_);
    return !sgml_.isNull() && sgml_->lookupChar(name, charset, noted, result);
  }

  Boolean lookup(const EntityDecl& decl, const Syntax& syntax, const CharsetInfo& charset,
                 Messenger& messenger, StringC& result) const override {
    entity_identifier id;
    id.entity = entity_words(decl);
    if (const StringC* p = decl.publicIdPointer()) {
      id.has_public = true;
      id.public_id = to_utf8(*p);
    }
    if (const StringC* s = decl.systemIdPointer()) {
      id.has_system = true;
      id.system_id = to_utf8(*s);
    }
    std::string file = storage_file(decl.defLocation());
    id.base_folder = file.empty() || file[0] == '<' ? "." : folder_of(file);
    id.read_as_text = decl.declType() != EntityDecl::notation && decl.dataType() != EntityDecl::ndata &&
                      decl.dataType() != EntityDecl::subdoc;
    id.is_doctype = decl.declType() == EntityDecl::doctype;
    id.xml = log_.reading_xml;
    // The SGML Open catalog answers with the entity's own system identifier, expanded, when no
    // entry maps it: only an answer that differs from that one comes from the catalog.
    id.rule = log_.rule;
    StringC answer, own;
    bool answered;
    {
      reading_catalogs reading(log_.rule);
      noting_messenger noted(messenger, spoke_);
      answered = !sgml_.isNull() && sgml_->lookup(decl, syntax, charset, noted, answer);
    }
    bool own_expanded =
        id.has_system && manager_ &&
        manager_->expandSystemId(*decl.systemIdPointer(), decl.defLocation(),
                                 decl.dataType() == EntityDecl::ndata, charset, nullptr, messenger, own);
    if (answered && !(own_expanded && answer == own)) {
      id.sgml_catalog_mapped = true;
      id.sgml_catalog_answer = to_utf8(answer);
    }
    resolution found = resolve_identifier(id);
    if (id.is_doctype && found.in_xml_catalog) {
      log_.doctype_in_xml_catalog = true;
      // Read as SGML so far: the run starts again with the XML declaration.
      if (!log_.reading_xml && log_.stop) {
        log_.stop();
        result = to_storage("<LITERAL>");
        return true;
      }
    }
    switch (found.how) {
      case resolution::sgml_catalog:
        let_in(answer, charset, messenger, id.is_doctype);
        result = answer;
        return true;
      case resolution::xml_catalog:
        let_in(to_storage(found.storage), charset, messenger, id.is_doctype);
        result = to_storage(found.storage);
        return true;
      case resolution::local_file:
        // The entity manager's own expansion names the same file, as its messages name it.
        result = own_expanded ? own : to_storage(found.storage);
        return true;
      case resolution::unresolved:
        log_.failures.push_back(found.message);
        if (log_.stop) log_.stop();
        result = to_storage("<LITERAL>");
        return true;
      case resolution::passed_on: break;
    }
    if (answered) result = answer;
    return answered;
  }

 private:
  // A file that a catalog named may be read wherever it lies; a DTD that it named brings its own
  // folder tree.
  void let_in(const StringC& answer, const CharsetInfo& charset, Messenger& messenger, bool dtd = false) const {
    ParsedSystemId parsed;
    if (!log_.rule || !manager_ || !manager_->parseSystemId(answer, charset, false, nullptr, messenger, parsed)) return;
    for (size_t i = 0; i < parsed.size(); i++) {
      const StorageObjectSpec& object = parsed[i];
      if (!object.storageManager || std::strcmp(object.storageManager->type(), "OSFILE") != 0) continue;
      StringC id = object.specId;
      object.storageManager->resolveRelative(object.baseId, id, false);
      const std::string file = to_utf8(id);
      allow_catalog_answer(*log_.rule, file);
      const std::string folder = dtd ? real_folder_of(file) : "";
      if (!folder.empty()) log_.rule->folders.push_back(folder);
    }
  }

  ConstPtr<EntityCatalog> sgml_;
  ExtendEntityManager* manager_;
  resolver_log& log_;
  mutable bool spoke_ = false;
};

// The catalogs of a run are made for each parser run over the file: the look at it as a
// document, and again when it turns out to be XML or a DTD file. They are read once: a run gets
// the catalogs that the run before it made, unless the catalogs beside its document are others
// (the library reads a "catalog" beside each file of the document's system identifier), or the
// catalogs had something to say (their messages count in each run's errors).
class resolving_catalog_manager : public ExtendEntityManager::CatalogManager {
 public:
  resolving_catalog_manager(ExtendEntityManager::CatalogManager* sgml, bool document_catalogs, resolver_log& log)
      : sgml_(sgml), document_catalogs_(document_catalogs), log_(log) {}

  ConstPtr<EntityCatalog> makeCatalog(StringC& system_id, const CharsetInfo& charset,
                                      ExtendEntityManager* manager, Messenger& messenger) const override {
    reading_catalogs reading(log_.rule);
    std::vector<std::string> beside;
    const bool known_beside = system_id.size() > 0 && catalogs_beside(system_id, charset, manager, beside);
    if (kept_ && known_beside && manager == kept_manager_ && beside == kept_beside_ && !kept_->spoke())
      return ConstPtr<EntityCatalog>(kept_);
    bool spoke = false;
    noting_messenger noted(messenger, spoke);
    auto* made = new resolving_catalog(sgml_->makeCatalog(system_id, charset, manager, noted), manager, log_);
    ConstPtr<EntityCatalog> out(made);
    kept_ = known_beside && !spoke ? made : nullptr;
    kept_manager_ = manager;
    kept_beside_ = beside;
    kept_hold_ = out;
    return out;
  }
  Boolean mapCatalog(ParsedSystemId& system_id, ExtendEntityManager* manager,
                     Messenger& messenger) const override {
    return sgml_->mapCatalog(system_id, manager, messenger);
  }

 private:
  // The catalogs beside the files of a system identifier that are there, in its order; false
  // when a file of it is no file of ours, whose neighbours cannot be told.
  bool catalogs_beside(const StringC& system_id, const CharsetInfo& charset, ExtendEntityManager* manager,
                       std::vector<std::string>& found) const {
    if (!document_catalogs_) return true;
    NullMessenger quiet;  // its faults are told when the parser reads it
    ParsedSystemId parsed;
    if (!manager || !manager->parseSystemId(system_id, charset, false, nullptr, quiet, parsed)) return false;
    for (size_t i = 0; i < parsed.size(); i++) {
      const StorageObjectSpec& object = parsed[i];
      if (!object.storageManager) return false;
      if (!object.storageManager->inheritable()) continue;
      if (std::strcmp(object.storageManager->type(), "OSFILE") != 0) return false;
      const CharsetInfo* ids = object.storageManager->idCharset();
      StringC catalog = ids ? ids->execToDesc("catalog") : to_storage("catalog");
      object.storageManager->resolveRelative(object.specId, catalog, false);
      const std::string path = to_utf8(catalog);
      struct stat status;
      if (stat(path.c_str(), &status) == 0) found.push_back(path);
    }
    return true;
  }

  std::unique_ptr<ExtendEntityManager::CatalogManager> sgml_;
  bool document_catalogs_;
  resolver_log& log_;
  // The catalogs made last, when the next run may have them too.
  mutable resolving_catalog* kept_ = nullptr;
  mutable ConstPtr<EntityCatalog> kept_hold_;
  mutable ExtendEntityManager* kept_manager_ = nullptr;
  mutable std::vector<std::string> kept_beside_;
};

}  // namespace

std::string storage_file(const Location& location) {
  const Location* at = &location;
  while (!at->origin().isNull()) {
    const Origin* origin = at->origin().pointer();
    if (const ExternalInfo* info = origin->externalInfo()) {
      StorageObjectLocation found;
      if (!ExtendEntityManager::externalize(info, origin->startOffset(at->index()), found)) return "";
      return to_utf8(found.actualStorageId);
    }
    at = &origin->parent();
  }
  return "";
}

ExtendEntityManager::CatalogManager* make_resolving_catalogs(const std::vector<std::string>& catalog_files,
                                                             size_t must_exist, const CharsetInfo& charset,
                                                             resolver_log& log) {
  Vector<StringC> files;
  for (const std::string& file : catalog_files) files.push_back(to_storage(file));
  // As the library's front end: the catalog beside the document unless SP_USE_DOCUMENT_CATALOG
  // says NO or 0.
  bool document_catalog = true;
  if (const char* use = std::getenv("SP_USE_DOCUMENT_CATALOG"))
    document_catalog = !(strcasecmp(use, "no") == 0 || std::strcmp(use, "0") == 0);
  return new resolving_catalog_manager(
      SOCatalogManager::make(files, must_exist, &charset, &charset, document_catalog), document_catalog, log);
}
