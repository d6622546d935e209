// The SGML parser behind the checker: OpenSP's parser run on a DTD held in memory, its events
// turned into the library's generic ones (as its event generator turns them). Built as a module
// of its own with the other files of this folder, which alone include OpenSP's headers, and
// loaded by parser_modules.cpp only when a check runs. The parser reads through our storage
// manager (entity_storage.h): the DTD from memory, external entities only from regular files
// that the access rule allows. The parser's messages are told apart by their numbers and
// severities (as its option for error numbers shows them), never by their words, which it
// translates by locale.
#include <OpenSP/config.h>  // first: it decides the width of the parser's characters
#include <OpenSP/ParserApp.h>
#include <OpenSP/GenericEventHandler.h>
#include <OpenSP/ExtendEntityManager.h>
#include <OpenSP/EntityCatalog.h>
#include <OpenSP/Dtd.h>
#include <OpenSP/Entity.h>
#include <OpenSP/EntityDecl.h>
#include <OpenSP/Event.h>
#include <OpenSP/SOEntityCatalog.h>
#include <OpenSP/SGMLApplication.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "../dtd_parser.h"
#include "../parse_child.h"
#include "entity_storage.h"
#include "utf8_encode.h"

using OpenSP::Char;
using OpenSP::StringC;

namespace {

// The parser's message numbers that the checker tells apart, and the kind each stands for.
struct number_kind {
  unsigned number;
  parser_kind kind;
};

constexpr number_kind number_kinds[] = {
    {5, parser_entity_end_in_group},  // an entity end in a token separator must end a group
    {6, parser_syntax},               // character invalid in a group
    {8, parser_syntax},               // character invalid in a parameter list
    {12, parser_reference_misplaced}, // parameter entity reference where no token may occur
    {15, parser_literal_entity_end},  // an entity end in a literal it did not open
    {22, parser_not_function},        // not a function name
    {24, parser_entity_undefined},    // parameter entity not defined
    {31, parser_not_reserved},        // not a reserved name
    {39, parser_syntax},              // delimiter or name start invalid in a declaration
    {40, parser_syntax},              // delimiter invalid where a token must start
    {41, parser_syntax},              // delimiter invalid after a token of a group
    {42, parser_declaration_unknown}, // unknown declaration type
    {44, parser_not_declaration},     // character not allowed in the declaration subset
    {45, parser_subset_end},          // end of document in the declaration subset
    {48, parser_subset_closed},       // declaration not allowed in the prolog
    {51, parser_element_twice},       // element type already defined
    {53, parser_comment_invalid},     // text outside the comments of a comment declaration
    {59, parser_attlist_twice},       // duplicate attribute definition list
    {97, parser_map_undefined},       // short reference map for an element not defined
    {98, parser_not_shortref},        // not a short reference delimiter
    {113, parser_attribute_twice},    // duplicate definition of an attribute
    {122, parser_default_unsuited},   // a character the declared value does not allow in the default
    {123, parser_default_unsuited},   // a default of several tokens for a single-token value
    {125, parser_default_unsuited},   // a default that does not start as a name must
    {131, parser_bad_default},        // default not among the group's values
    {133, parser_ambiguous},          // ambiguous content model, four ways of telling it
    {134, parser_ambiguous},
    {135, parser_ambiguous},
    {136, parser_ambiguous},
    {154, parser_cannot_continue},    // cannot continue because of previous errors
    {191, parser_entity_end_in_group},  // an entity in a token separator must end in its group
    {233, parser_id_default},         // ID attribute with a default value
    {234, parser_id_twice},           // second ID attribute
    {236, parser_token_twice},        // token in more than one group of an attribute list
    {238, parser_notation_undefined}, // notation of an NDATA entity not defined
    {239, parser_map_entity_undefined},  // entity of a short reference map not defined
    {259, parser_notation_twice},     // notation already defined
    {260, parser_map_twice},          // short reference map already defined
    {323, parser_doctype_undeclared}, // no declaration for the document type name
    {337, parser_public_unresolved},  // no system identifier for a public identifier
};

parser_kind kind_of(unsigned number, char severity) {
  for (const number_kind& each : number_kinds)
    if (each.number == number) return each.kind;
  return severity == severity_quantity ? parser_quantity : parser_other;
}

char severity_of(SGMLApplication::ErrorEvent::Type type) {
  switch (type) {
    case SGMLApplication::ErrorEvent::info: return severity_info;
    case SGMLApplication::ErrorEvent::warning: return severity_warning;
    case SGMLApplication::ErrorEvent::quantity: return severity_quantity;
    case SGMLApplication::ErrorEvent::idref: return severity_idref;
    default: return severity_error;
  }
}

bool is_digit(SGMLApplication::Char c) { return c >= '0' && c <= '9'; }

// The message number and severity letter in a message that carries its number: the first
// ":MODULE.NUMBER:L:" of the text, where the place (name, line, column) comes before it and the
// words after it, from words on. False when there is none.
bool read_number(const SGMLApplication::CharString& text, unsigned& number, char& severity, std::size_t& words) {
  const SGMLApplication::Char* c = text.ptr;
  const std::size_t size = text.len;
  for (std::size_t i = 0; i < size; ++i) {
    if (c[i] != ':') continue;
    std::size_t j = i + 1;
    while (j < size && is_digit(c[j])) ++j;
    if (j == i + 1 || j >= size || c[j] != '.') continue;
    std::size_t k = j + 1;
    unsigned value = 0;
    while (k < size && is_digit(c[k])) value = value * 10 + static_cast<unsigned>(c[k++] - '0');
    if (k == j + 1 || k + 2 >= size || c[k] != ':' || c[k + 2] != ':') continue;
    number = value;
    severity = static_cast<char>(c[k + 1]);
    words = k + 3 < size && c[k + 3] == ' ' ? k + 4 : k + 3;
    return true;
  }
  return false;
}

// The characters of text from from on, in UTF-8.
std::string utf8_of(const SGMLApplication::CharString& text, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < text.len; ++i) {
    const unsigned long c = text.ptr[i];
    append_utf8(out, c);
  }
  return out;
}

// Where a message stands, from the parser's full place: inside an external entity, that entity's
// file and place, and the place in the parsed text of the reference that opened it.
struct message_place {
  bool known = false;
  unsigned long line = 0, column = 0;  // in the parsed text
  std::string file;                    // the external entity, or empty
  unsigned long file_line = 0, file_column = 0;
};

// The name under which the parser reads the text; relative identifiers in it start from the
// description's folder.
const char* const text_id = "skelmar check DTD";

bool place_in_storage(const OpenSP::Location& location, std::string& file, unsigned long& line,
                      unsigned long& column) {
  const OpenSP::Origin* origin = location.origin().pointer();
  if (!origin) return false;
  const OpenSP::ExternalInfo* info = origin->externalInfo();
  if (!info) return false;
  OpenSP::StorageObjectLocation found;
  if (!OpenSP::ExtendEntityManager::externalize(info, origin->startOffset(location.index()), found)) return false;
  file.clear();
  for (std::size_t i = 0; i < found.actualStorageId.size(); ++i)
    file += static_cast<char>(found.actualStorageId[i] & 0xFF);
  line = found.lineNumber;
  column = found.columnNumber == static_cast<unsigned long>(-1) ? 0 : found.columnNumber;
  return true;
}

// The innermost place in a file, then out through the references to the parsed text.
message_place place_of(const OpenSP::Location& location) {
  message_place out;
  const OpenSP::Location* at = &location;
  bool inner = true;
  while (!at->origin().isNull()) {
    std::string file;
    unsigned long line = 0, column = 0;
    if (place_in_storage(*at, file, line, column)) {
      if (file == text_id) {
        out.known = true;
        out.line = line;
        out.column = column;
        return out;
      }
      if (inner) {
        out.file = file;
        out.file_line = line;
        out.file_column = column;
        inner = false;
      }
    }
    at = &at->origin()->parent();
  }
  return out;
}

class message_collector : public SGMLApplication {
 public:
  message_collector(parser_message_sink sink, void* context) : sink(sink), context(context) {}

  void openEntityChange(const OpenEntityPtr& entity) override { open_entity = entity; }

  // The DTD is all there is to check: the parse ends with the prolog.
  void endProlog(const EndPrologEvent&) override {
    if (stop) stop();
  }

  void error(const ErrorEvent& event) override {
    parser_message message{0, 0, severity_of(event.type), 0, parser_other, nullptr, nullptr, 0, 0};
    char severity = message.severity;
    std::size_t words = 0;
    if (read_number(event.message, message.number, severity, words)) message.severity = severity;
    std::string text;
    try {
      text = utf8_of(event.message, words);
      message.text = text.c_str();
    } catch (...) {  // the words are a help only: the message goes without them
    }
    message.kind = kind_of(message.number, message.severity);
    if (place.known) {
      message.line = place.line;
      message.column = place.column;
      if (!place.file.empty()) {
        message.entity_file = place.file.c_str();
        message.entity_line = place.file_line;
        message.entity_column = place.file_column;
      }
    } else if (open_entity) {
      const Location at = open_entity->location(event.pos);
      message.line = at.lineNumber;
      message.column = at.columnNumber;
    }
    sink(&message, context);
  }

  message_place place;         // of the message being told, set just before it
  std::function<void()> stop;  // ends the parse

 private:
  parser_message_sink sink;
  void* context;
  OpenEntityPtr open_entity;
};

bool entity_texts_within_cap(const OpenSP::Dtd& dtd) {
  for (int parameter = 0; parameter < 2; ++parameter) {
    OpenSP::Dtd::ConstEntityIter iter(parameter ? dtd.parameterEntityIter() : dtd.generalEntityIter());
    for (OpenSP::ConstPtr<OpenSP::Entity> entity = iter.next(); !entity.isNull(); entity = iter.next()) {
      const OpenSP::InternalEntity* internal = entity->asInternalEntity();
      if (internal && internal->string().size() > longest_entity_text) return false;
    }
  }
  return true;
}

// The parser's events as the generic interface has them, with two things first: each message's
// full place, and the whole DTD's entity texts, held to their cap.
class check_handler : public OpenSP::MsgGenericEventHandler {
 public:
  check_handler(message_collector& collector, OpenSP::MessageReporter& reporter, const bool* inhibited)
      : MsgGenericEventHandler(collector, false, reporter, inhibited), collector_(collector) {
    setErrorLimit(parse_error_limit);
  }
  void message(OpenSP::MessageEvent* event) override {
    collector_.place = place_of(event->message().loc);
    MsgGenericEventHandler::message(event);
    collector_.place = message_place();
  }
  // Once the DTD is whole, each entity's text is held to its cap (the parse itself is held by
  // the child's memory limit).
  void endProlog(OpenSP::EndPrologEvent* event) override {
    if (!event->dtdPointer().isNull()) too_long = !entity_texts_within_cap(*event->dtdPointer());
    MsgGenericEventHandler::endProlog(event);
  }
  bool too_long = false;

 private:
  message_collector& collector_;
};

// The catalogs of SGML_CATALOG_FILES (else the system's), for the external identifiers of the
// DTD alone: an SGML declaration that a catalog names is not taken, so that the verdict on the
// DTD is the same in every environment. A file that a catalog names may be read wherever it lies.
class entity_catalog : public OpenSP::EntityCatalog {
 public:
  entity_catalog(OpenSP::ConstPtr<OpenSP::EntityCatalog> catalog, access_rule& rule,
                 OpenSP::ExtendEntityManager* manager)
      : catalog_(catalog), rule_(rule), manager_(manager) {}
  OpenSP::Boolean sgmlDecl(const OpenSP::CharsetInfo&, OpenSP::Messenger&, const StringC&, StringC&) const override {
    return 0;
  }
  OpenSP::Boolean lookup(const OpenSP::EntityDecl& decl, const Syntax& syntax,
                         const OpenSP::CharsetInfo& charset, OpenSP::Messenger& messenger,
                         StringC& result) const override {
    if (catalog_.isNull() || !catalog_->lookup(decl, syntax, charset, messenger, result)) return 0;
    // Without an entry, the catalog hands back the entity's own identifier, expanded: that one
    // is still judged by the rule.
    StringC own;
    const bool expanded = decl.systemIdPointer() &&
                          manager_->expandSystemId(*decl.systemIdPointer(), decl.defLocation(),
                                                   decl.dataType() == OpenSP::EntityDecl::ndata, charset, nullptr,
                                                   messenger, own);
    if (!(expanded && own == result)) let_in(result, charset, messenger);
    return 1;
  }
  OpenSP::Boolean lookupPublic(const StringC& id, const OpenSP::CharsetInfo& charset, OpenSP::Messenger& messenger,
                               StringC& result) const override {
    if (catalog_.isNull() || !catalog_->lookupPublic(id, charset, messenger, result)) return 0;
    let_in(result, charset, messenger);
    return 1;
  }
  OpenSP::Boolean lookupChar(const StringC& name, const OpenSP::CharsetInfo& charset, OpenSP::Messenger& messenger,
                             OpenSP::UnivChar& result) const override {
    return !catalog_.isNull() && catalog_->lookupChar(name, charset, messenger, result);
  }

 private:
  // The files that a catalog entry's answer names may be read wherever they lie.
  void let_in(const StringC& result, const OpenSP::CharsetInfo& charset, OpenSP::Messenger& messenger) const {
    OpenSP::ParsedSystemId parsed;
    if (!manager_->parseSystemId(result, charset, 0, nullptr, messenger, parsed)) return;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
      const OpenSP::StorageObjectSpec& object = parsed[i];
      if (!object.storageManager || std::string(object.storageManager->type()) != "OSFILE") continue;
      StringC id = object.specId;
      object.storageManager->resolveRelative(object.baseId, id, 0);
      std::string file;
      for (std::size_t j = 0; j < id.size(); ++j) file += static_cast<char>(id[j] & 0xFF);
      allow_catalog_answer(rule_, file);
    }
  }

  OpenSP::ConstPtr<OpenSP::EntityCatalog> catalog_;
  access_rule& rule_;
  OpenSP::ExtendEntityManager* manager_;
};

class entity_catalogs : public OpenSP::ExtendEntityManager::CatalogManager {
 public:
  entity_catalogs(OpenSP::ExtendEntityManager::CatalogManager* catalogs, access_rule& rule)
      : catalogs_(catalogs), rule_(rule) {}
  OpenSP::ConstPtr<OpenSP::EntityCatalog> makeCatalog(StringC& system_id, const OpenSP::CharsetInfo& charset,
                                                      OpenSP::ExtendEntityManager* manager,
                                                      OpenSP::Messenger& messenger) const override {
    rule_.reading_catalogs = true;
    OpenSP::ConstPtr<OpenSP::EntityCatalog> made = catalogs_->makeCatalog(system_id, charset, manager, messenger);
    rule_.reading_catalogs = false;
    return new entity_catalog(made, rule_, manager);
  }
  OpenSP::Boolean mapCatalog(OpenSP::ParsedSystemId& system_id, OpenSP::ExtendEntityManager* manager,
                             OpenSP::Messenger& messenger) const override {
    return catalogs_->mapCatalog(system_id, manager, messenger);
  }

 private:
  std::unique_ptr<OpenSP::ExtendEntityManager::CatalogManager> catalogs_;
  access_rule& rule_;
};

// The parser front end of the check: error numbers on, as the parser's own tool shows them with
// its option, and one run over the held text.
class check_app : public OpenSP::ParserApp {
 public:
  check_app(const held_text& held, access_rule& rule, message_collector& collector)
      : held_(held), rule_(rule), collector_(collector) {
    addOption(OpenSP::MessageReporter::messageNumbers);
  }
  OpenSP::ErrorCountEventHandler* makeEventHandler() override { return nullptr; }

  int processSysid(const StringC&) override {
    stop_when_memory_runs_out();
    entityManager() = make_entity_manager();
    bool inhibited = true;  // the messages come to us alone
    check_handler handler(collector_, *this, &inhibited);
    collector_.stop = [&handler] { handler.cancel(); };
    initParser(convertInput("<OSFILE>"));
    parseAll(parser_, handler, handler.cancelPtr());
    collector_.stop = nullptr;
    too_long = handler.too_long;
    error_limit = handler.errorCount() >= parse_error_limit;
    return 0;
  }

  bool too_long = false;
  bool error_limit = false;
  storage_report report;

 private:
  OpenSP::Ptr<OpenSP::ExtendEntityManager> make_entity_manager() {
    auto* storage = new entity_storage(&systemCharset(), held_, rule_, report);
    OpenSP::Ptr<OpenSP::ExtendEntityManager> manager(OpenSP::ExtendEntityManager::make(
        storage, codingSystem(), inputCodingSystemKit(), internalCharsetIsDocCharset_));
    OpenSP::Vector<StringC> catalogs;
    const char* listed = std::getenv("SGML_CATALOG_FILES");
    if (!listed) listed = SGML_CATALOG_FILES_DEFAULT;
    const std::string list = listed;
    for (std::size_t start = 0; start <= list.size();) {
      std::size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (end > start) catalogs.push_back(convertInput(list.substr(start, end - start).c_str()));
      start = end + 1;
    }
    manager->setCatalogManager(new entity_catalogs(
        OpenSP::SOCatalogManager::make(catalogs, 0, &systemCharset(), &systemCharset(), 0), rule_));
    return manager;
  }

  const held_text& held_;
  access_rule& rule_;
  message_collector& collector_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int skelmar_parse_dtd(
    int interface_version, const char* text, std::size_t size, const parser_access* access,
    parser_message_sink sink, void* context) {
  if (interface_version != parser_interface_version || !access) return -1;
  int result = 0;
  try {
    held_text held{std::string(text, size), text_id, access->folder ? access->folder : ""};
    access_rule rule;
    if (!held.folder.empty()) rule.folders.push_back(held.folder);
    for (const char* const* each = access->allowed; each && *each; ++each) rule.folders.push_back(*each);
    message_collector collector(sink, context);
    check_app app(held, rule, collector);
    std::string name = "skelmar";
    std::string sysid = "<OSFILE>";
    char* argv[] = {&name[0], &sysid[0], nullptr};
    app.run(2, argv);
    // A cap that ended the parse is one more message, the last.
    if (app.too_long || app.report.too_much || app.error_limit) {
      const std::string words = app.error_limit && !app.too_long && !app.report.too_much
                                    ? "the parser stopped after " + std::to_string(parse_error_limit) + " errors"
                                    : too_large_text(storage_limits_text());
      parser_message limit{0, 0, severity_error, parser_limit_number, parser_other, words.c_str(), nullptr, 0, 0};
      sink(&limit, context);
    }
  } catch (...) {
    result = -1;
  }
  return result;
}
