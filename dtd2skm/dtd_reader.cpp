// The file that runs the SGML parser library. It runs the parser the way its own validating
// front end does (catalogs from -c and SGML_CATALOG_FILES, the SGML declaration that the catalogs
// name, parameter entities and marked sections resolved), stops at the end of the prolog, and
// copies what the DTD declares into a dtd_model; when asked, its handler also records the DTD as
// written (source_reader.cpp).
#include "dtd_reader.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <config.h>  // first: the library headers depend on its settings
#include <ParserApp.h>
#include <Dtd.h>
#include <ElementType.h>
#include <ContentToken.h>
#include <Attribute.h>
#include <Entity.h>
#include <Notation.h>
#include <ShortReferenceMap.h>
#include <Syntax.h>
#include <Event.h>
#include <Text.h>
#include <Location.h>
#include <ExtendEntityManager.h>
#include <LiteralStorage.h>
#include <Message.h>
#include <SOEntityCatalog.h>
#include <EventsWanted.h>

#include <fcntl.h>
#include <unistd.h>

#include "check/parse_child.h"
#include "entity_storage.h"
#include "utf8_encode.h"

#include "catalog_bridge.h"
#include "entity_resolver.h"
#include "source_reader.h"
#include "xml_declaration.h"

using namespace OpenSP;

namespace {

// Characters: names become UTF-8, letters folded to lower case when the declaration folds them.
std::string to_name(const StringC& s, bool fold) {
  // Names are ASCII but in rare DTDs: those are written byte by byte into place, the rest from
  // the first other character on as UTF-8.
  std::string out(s.size(), '\0');
  for (size_t i = 0; i < s.size(); i++) {
    unsigned long c = s[i];
    if (c >= 0x80) {
      out.resize(i);
      for (; i < s.size(); i++) {
        c = s[i];
        if (fold && c >= 'A' && c <= 'Z') c += 'a' - 'A';
        append_utf8(out, c);
      }
      break;
    }
    if (fold && c >= 'A' && c <= 'Z') c += 'a' - 'A';
    out[i] = static_cast<char>(c);
  }
  return out;
}

std::string to_plain(const StringC& s) { return to_name(s, false); }

char_text to_text(const StringC& s) {
  char_text out(s.size(), U'\0');
  for (size_t i = 0; i < s.size(); i++) out[i] = static_cast<char32_t>(s[i]);
  return out;
}

StringC to_stringc(const std::string& s) {
  StringC out;
  for (unsigned char c : s) out += Char(c);
  return out;
}

// A literal for a declaration: the quote that the text does not hold, the other one and the
// characters that would be read as markup or that a description line cannot hold as references.
std::string write_reference(unsigned long c) { return "&#" + std::to_string(c) + ";"; }

char choose_quote(const char_text& text) {
  bool has_double = text.find(U'"') != char_text::npos;
  bool has_single = text.find(U'\'') != char_text::npos;
  return has_double && !has_single ? '\'' : '"';
}

void append_literal_char(std::string& out, char32_t c, char quote) {
  if (c == static_cast<char32_t>(quote) || c == U'&' || c < 32 || c > 126) {
    out += write_reference(c);
    return;
  }
  out += static_cast<char>(c);
}

// An attribute value literal rebuilt from the parsed text: entity references stay references, the
// rest is written character by character.
std::string write_attribute_literal(const Text& text, bool fold_entities) {
  char_text plain = to_text(text.string());
  char quote = choose_quote(plain);
  std::string out(1, quote);
  TextIter iter(text);
  TextItem::Type type;
  const Char* chars;
  size_t length;
  const Location* location;
  int depth = 0;
  while (iter.next(type, chars, length, location)) {
    const StringC* entity_name =
        location && !location->origin().isNull() ? location->origin()->entityName() : nullptr;
    switch (type) {
      case TextItem::entityStart:
        if (depth++ == 0 && entity_name) out += "&" + to_name(*entity_name, fold_entities) + ";";
        break;
      case TextItem::entityEnd:
        depth--;
        break;
      case TextItem::cdata:
      case TextItem::sdata:
        if (depth == 0 && entity_name) out += "&" + to_name(*entity_name, fold_entities) + ";";
        break;
      case TextItem::data:
      case TextItem::nonSgml:
        if (depth == 0)
          for (size_t i = 0; i < length; i++) append_literal_char(out, chars[i], quote);
        break;
      default:
        break;
    }
  }
  out += quote;
  return out;
}

struct reader_state {
  dtd_model* model = nullptr;
  reader_outcome* outcome = nullptr;
  std::string document_id;  // the storage id of the file that is read as a document, when known
  resolver_log* log = nullptr;
  ConstPtr<Syntax> syntax;
  bool fold_entities = false;
};

// Where a declaration stands in the order the parser read the DTD: the offsets of the entity
// references that led to it, from the document entity down, and its offset in its own entity.
// The parser's tables are hashed; this order is the order of the declarations.
using read_position = std::vector<unsigned long>;

read_position position_of(const Location& location) {
  read_position out;
  const Location* at = &location;
  while (!at->origin().isNull()) {
    out.push_back(at->index());
    at = &at->origin()->parent();
  }
  std::reverse(out.begin(), out.end());
  return out;
}

template <typename T>
std::vector<T> in_read_order(std::vector<std::pair<read_position, T>>& found) {
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> out;
  for (const auto& entry : found) out.push_back(entry.second);
  return out;
}

// Element types with a declaration, in declaration order; the names of one name group in the
// order in which the parser first met them.
std::vector<const ElementType*> declared_elements(const Dtd& dtd) {
  std::vector<std::pair<read_position, const ElementType*>> found;
  Dtd::ConstElementTypeIter iter(dtd.elementTypeIter());
  while (const ElementType* type = iter.next()) {
    const ElementDefinition* def = type->definition();
    if (!def || def->undefined()) continue;
    read_position position = position_of(def->location());
    position.push_back(type->index());
    found.push_back({position, type});
  }
  return in_read_order(found);
}

std::vector<ConstPtr<Entity>> declared_entities(const Dtd& dtd) {
  std::vector<std::pair<read_position, ConstPtr<Entity>>> found;
  Dtd::ConstEntityIter general(dtd.generalEntityIter());
  for (ConstPtr<Entity> entity = general.next(); !entity.isNull(); entity = general.next())
    found.push_back({position_of(entity->defLocation()), entity});
  Dtd::ConstEntityIter parameter(dtd.parameterEntityIter());
  for (ConstPtr<Entity> entity = parameter.next(); !entity.isNull(); entity = parameter.next())
    found.push_back({position_of(entity->defLocation()), entity});
  ConstPtr<Entity> fallback = dtd.defaultEntity();
  if (!fallback.isNull()) found.push_back({position_of(fallback->defLocation()), fallback});
  return in_read_order(found);
}

std::vector<ConstPtr<Notation>> declared_notations(const Dtd& dtd) {
  std::vector<std::pair<read_position, ConstPtr<Notation>>> found;
  Dtd::ConstNotationIter iter(dtd.notationIter());
  for (ConstPtr<Notation> notation = iter.next(); !notation.isNull(); notation = iter.next())
    if (notation->defined()) found.push_back({position_of(notation->defLocation()), notation});
  return in_read_order(found);
}

// The library hands out the short reference maps only through a modifiable DTD; they are only read.
std::vector<const ShortReferenceMap*> declared_maps(const Dtd& dtd) {
  std::vector<std::pair<read_position, const ShortReferenceMap*>> found;
  Dtd::ShortReferenceMapIter iter(const_cast<Dtd&>(dtd).shortReferenceMapIter());
  while (const ShortReferenceMap* map = iter.next())
    if (map->defined()) found.push_back({position_of(map->defLocation()), map});
  return in_read_order(found);
}

// The keyword of a bracketed text entity (STARTTAG, ENDTAG, MS, MD), which the parser keeps as a
// text entity whose text begins with delimiters of its own making.
std::string find_bracket_keyword(const InternalEntity& entity, const Syntax* syntax) {
  const Text& text = entity.text();
  const Origin* origin = nullptr;
  Index index = 0;
  if (!syntax || text.size() == 0 || !text.charLocation(0, origin, index) || !origin ||
      !origin->inBracketedTextOpenDelim())
    return "";
  const StringC& chars = entity.string();
  auto starts_with = [&chars](const StringC& prefix) {
    if (prefix.size() > chars.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++)
      if (chars[i] != prefix[i]) return false;
    return true;
  };
  StringC ms = syntax->delimGeneral(Syntax::dMDO);
  ms += syntax->delimGeneral(Syntax::dDSO);
  if (starts_with(ms)) return "MS";
  if (starts_with(syntax->delimGeneral(Syntax::dETAGO))) return "ENDTAG";
  if (starts_with(syntax->delimGeneral(Syntax::dMDO))) return "MD";
  return "STARTTAG";
}

// The catalog parser's messages, numbered apart from the parser's own.
bool is_catalog_message(const Message& message) {
  const unsigned number = message.type->number();
  return message.type->module() == &libModule && number >= 2100 && number < 2200;
}

// Listens to the parser until the end of the prolog and remembers the order of the declarations.
// The parser's messages are reported as they come, held until the caller knows whether they
// concern the file as the user gave it, or dropped.
enum class message_mode { report, hold, drop };

class dtd_handler : public source_events {
 public:
  dtd_handler(Messenger* messenger, message_mode mode, reader_state& state)
      : messenger_(messenger), mode_(mode), state_(state) {
    setErrorLimit(parse_error_limit);
  }
  ~dtd_handler() override {
    for (MessageEvent* event : held_) delete event;
  }

  void report_held_messages() {
    for (MessageEvent* event : held_) {
      messenger_->dispatchMessage(event->message());
      delete event;
    }
    held_.clear();
  }

  bool saw_doctype() const { return saw_doctype_; }

  void message(MessageEvent* event) override {
    // After an identifier that resolves to nothing, the parser's messages are only its
    // consequences: the resolver's own message says what is wrong.
    if (prolog_done_ || (state_.log && !state_.log->failures.empty())) {
      delete event;
      return;
    }
    // A catalog's messages are its own, whatever the file turns out to be: shown at once, the
    // first time the catalogs are read, and no sign that the file is no document.
    if (is_catalog_message(event->message())) {
      if (!state_.outcome->catalog_told) messenger_->dispatchMessage(event->message());
      if (event->message().isError()) catalog_errors_++;
      noteMessage(event->message());
      delete event;
      return;
    }
    if (mode_ == message_mode::hold) {
      if (event->message().isError() && in_document(event->message().loc)) document_errors_++;
      noteMessage(event->message());
      held_.push_back(event);
      return;
    }
    if (mode_ == message_mode::report) messenger_->dispatchMessage(event->message());
    ErrorCountEventHandler::message(event);
  }
  unsigned catalog_errors() const { return catalog_errors_; }
  // A place in the file itself, not in an entity it names (nor a message without a place);
  // when the file is no file of ours, any message counts.
  bool in_document(const Location& location) const {
    return state_.document_id.empty() || storage_file(location) == state_.document_id;
  }
  void sgmlDecl(SgmlDeclEvent* event) override {
    state_.syntax = event->prologSyntaxPointer();
    use_syntax(state_.syntax);
    describe_sgml_declaration(*event);
    delete event;
  }
  void startDtd(StartDtdEvent* event) override {
    // While the file is tried as a document, a DOCTYPE declaration that comes after an error is
    // no document's: a DTD file starts with declarations a prolog may not hold, and the parser,
    // recovering, takes the example DOCTYPE of a comment in it for one.
    saw_doctype_ = mode_ != message_mode::hold || document_errors_ == 0;
    doctype_ = event->name();
    delete event;
  }
  void endProlog(EndPrologEvent* event) override {
    prolog_done_ = true;
    dtd_ = event->dtdPointer();
    cancel();
    delete event;
  }
  void startElement(StartElementEvent* event) override {
    cancel();
    delete event;
  }
  void data(DataEvent* event) override {
    cancel();
    delete event;
  }

  ConstPtr<Dtd> dtd() const { return dtd_; }
  const StringC& doctype() const { return doctype_; }

 private:
  void describe_sgml_declaration(const SgmlDeclEvent& event) {
    if (!state_.model) return;
    std::string& text = state_.model->sgml_declaration;
    std::string where = storage_file(event.location());
    if (state_.model->xml) {
      text = where + " (the declaration for XML)";
      return;
    }
    if (event.implySystemId().size() > 0) {
      text = (where.empty() ? to_plain(event.implySystemId()) : where) + " (named by a catalog)";
      return;
    }
    if (!event.location().origin().isNull()) {
      text = "the one at the start of " + (where.empty() ? std::string("the document") : where);
      return;
    }
    text = "the parser's default, as none was given or named by a catalog";
  }

  Messenger* messenger_;
  message_mode mode_;
  std::vector<MessageEvent*> held_;
  reader_state& state_;
  bool saw_doctype_ = false;
  bool prolog_done_ = false;
  unsigned catalog_errors_ = 0;
  unsigned document_errors_ = 0;  // errors in the file itself, not in an entity it names
  StringC doctype_;
  ConstPtr<Dtd> dtd_;
};

char occurrence_mark(ContentToken::OccurrenceIndicator occurrence) {
  switch (occurrence) {
    case ContentToken::opt: return '?';
    case ContentToken::plus: return '+';
    case ContentToken::rep: return '*';
    default: return 0;
  }
}

content_token convert_token(const ContentToken& token, bool fold) {
  content_token out;
  out.occurrence = occurrence_mark(token.occurrenceIndicator());
  if (const ModelGroup* group = token.asModelGroup()) {
    out.kind = content_token::group_token;
    switch (group->connector()) {
      case ModelGroup::andConnector: out.connector = '&'; break;
      case ModelGroup::orConnector: out.connector = '|'; break;
      default: out.connector = ','; break;
    }
    for (unsigned i = 0; i < group->nMembers(); i++) out.members.push_back(convert_token(group->member(i), fold));
    return out;
  }
  const LeafContentToken* leaf = token.asLeafContentToken();
  if (!leaf || !leaf->elementType()) {
    // #PCDATA: the parser gives it an implicit repetition that the declaration never writes.
    out.kind = content_token::pcdata_token;
    out.occurrence = 0;
    return out;
  }
  out.kind = content_token::element_token;
  out.name = to_name(leaf->elementType()->name(), fold);
  return out;
}

void fill_element(const ElementType& type, element_decl& decl, bool fold) {
  decl.name = to_name(type.name(), fold);
  const ShortReferenceMap* map = type.map();
  if (map) decl.usemap = map->name().size() ? to_name(map->name(), fold) : "#EMPTY";
  const ElementDefinition* def = type.definition();
  if (!def || def->undefined()) return;
  decl.declared = true;
  decl.omit_given = def->omittedTagSpec();
  decl.omit_start = def->canOmitStartTag();
  decl.omit_end = def->canOmitEndTag();
  switch (def->declaredContent()) {
    case ElementDefinition::any: decl.content = declared_content::any; break;
    case ElementDefinition::cdata: decl.content = declared_content::cdata; break;
    case ElementDefinition::rcdata: decl.content = declared_content::rcdata; break;
    case ElementDefinition::empty: decl.content = declared_content::empty; break;
    default:
      decl.content = declared_content::model_group;
      if (def->compiledModelGroup() && def->compiledModelGroup()->modelGroup())
        decl.model = convert_token(*def->compiledModelGroup()->modelGroup(), fold);
      break;
  }
  for (size_t i = 0; i < def->nInclusions(); i++) decl.inclusions.push_back(to_name(def->inclusion(i)->name(), fold));
  for (size_t i = 0; i < def->nExclusions(); i++) decl.exclusions.push_back(to_name(def->exclusion(i)->name(), fold));
  if (def->nRankStems() > 0 || type.isRankedElement()) decl.unsupported.push_back("a ranked element");
}

struct keyword_row {
  AttributeDefinitionDesc::DeclaredValue value;
  const char* keyword;
};

constexpr keyword_row declared_value_table[] = {
    {AttributeDefinitionDesc::cdata, "CDATA"},       {AttributeDefinitionDesc::name, "NAME"},
    {AttributeDefinitionDesc::number, "NUMBER"},     {AttributeDefinitionDesc::nmtoken, "NMTOKEN"},
    {AttributeDefinitionDesc::nutoken, "NUTOKEN"},   {AttributeDefinitionDesc::entity, "ENTITY"},
    {AttributeDefinitionDesc::idref, "IDREF"},       {AttributeDefinitionDesc::names, "NAMES"},
    {AttributeDefinitionDesc::numbers, "NUMBERS"},   {AttributeDefinitionDesc::nmtokens, "NMTOKENS"},
    {AttributeDefinitionDesc::nutokens, "NUTOKENS"}, {AttributeDefinitionDesc::entities, "ENTITIES"},
    {AttributeDefinitionDesc::idrefs, "IDREFS"},     {AttributeDefinitionDesc::id, "ID"},
};

std::string write_group(const AttributeDefinitionDesc& desc, bool fold) {
  bool use_orig = desc.origAllowedValues.size() == desc.allowedValues.size();
  std::string out = "(";
  for (size_t i = 0; i < desc.allowedValues.size(); i++) {
    if (i) out += "|";
    out += use_orig ? to_plain(desc.origAllowedValues[i]) : to_name(desc.allowedValues[i], fold);
  }
  return out + ")";
}

std::string write_declared_value(const AttributeDefinitionDesc& desc, bool fold) {
  if (desc.declaredValue == AttributeDefinitionDesc::nameTokenGroup) return write_group(desc, fold);
  if (desc.declaredValue == AttributeDefinitionDesc::notation) return "NOTATION " + write_group(desc, fold);
  for (const keyword_row& row : declared_value_table)
    if (row.value == desc.declaredValue) return row.keyword;
  return "CDATA";
}

// A tokenized default: a token of a group is written as the group declares it, anything else
// in lower case when names are folded. It is quoted, as skelmar expects a default that is no
// keyword to be, and the parser takes a quoted token as it takes a bare one.
std::string write_token_value(const StringC& value, const AttributeDefinitionDesc& desc, bool fold,
                              bool fold_entities) {
  std::string text;
  if (desc.origAllowedValues.size() == desc.allowedValues.size()) {
    for (size_t i = 0; i < desc.allowedValues.size(); i++)
      if (desc.allowedValues[i] == value) text = to_plain(desc.origAllowedValues[i]);
  }
  bool entity_names = desc.declaredValue == AttributeDefinitionDesc::entity ||
                      desc.declaredValue == AttributeDefinitionDesc::entities;
  if (text.empty()) text = to_name(value, entity_names ? fold_entities : fold);
  std::string out = "\"";
  for (unsigned char c : text) append_literal_char(out, c, '"');
  return out + "\"";
}

std::string write_default_value(const AttributeDefinitionDesc& desc, bool fold, bool fold_entities) {
  switch (desc.defaultValueType) {
    case AttributeDefinitionDesc::required: return "#REQUIRED";
    case AttributeDefinitionDesc::current: return "#CURRENT";
    case AttributeDefinitionDesc::implied: return "#IMPLIED";
    case AttributeDefinitionDesc::conref: return "#CONREF";
    default: break;
  }
  std::string value = "\"\"";
  if (!desc.defaultValue.isNull()) {
    const Text* text = nullptr;
    const StringC* string = nullptr;
    AttributeValue::Type type = desc.defaultValue->info(text, string);
    if (type == AttributeValue::cdata && text) value = write_attribute_literal(*text, fold_entities);
    if (type == AttributeValue::tokenized && string) value = write_token_value(*string, desc, fold, fold_entities);
  }
  if (desc.defaultValueType == AttributeDefinitionDesc::fixed) return "#FIXED " + value;
  return value;
}

void fill_attributes(const ElementType& type, dtd_model& model, bool fold_entities) {
  const AttributeDefinitionList* list = type.attributeDefTemp();
  if (!list || list->size() == 0) return;
  bool fold = model.fold_general_names;
  std::vector<attribute_decl>& out = model.attributes[to_name(type.name(), fold)];
  for (size_t i = 0; i < list->size(); i++) {
    const AttributeDefinition* def = list->def(i);
    AttributeDefinitionDesc desc;
    def->getDesc(desc);
    attribute_decl attribute;
    attribute.name = to_name(def->name(), fold);
    attribute.declared_value = write_declared_value(desc, fold);
    attribute.default_value = write_default_value(desc, fold, fold_entities);
    out.push_back(attribute);
  }
}

void fill_external_id(const ExternalId& id, bool& has_public, std::string& public_id, bool& has_system,
                      std::string& system_id) {
  if (const StringC* p = id.publicIdString()) {
    has_public = true;
    public_id = to_plain(*p);
  }
  if (const StringC* s = id.systemIdString()) {
    has_system = true;
    system_id = to_plain(*s);
  }
}

// The parser keeps a bracketed text with the delimiters it adds; the declaration has it without.
char_text strip_brackets(const char_text& text, const Syntax* syntax, int open1, int open2, int close1, int close2) {
  if (!syntax) return text;
  StringC open = syntax->delimGeneral(open1), close = syntax->delimGeneral(close1);
  if (open2 >= 0) open += syntax->delimGeneral(open2);
  if (close2 >= 0) close += syntax->delimGeneral(close2);
  char_text prefix = to_text(open), suffix = to_text(close);
  if (text.size() < prefix.size() + suffix.size() || text.compare(0, prefix.size(), prefix) != 0 ||
      text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
    return text;
  return text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
}

void strip_entity_brackets(entity_decl& entity, const Syntax* syntax) {
  switch (entity.kind) {
    case entity_decl::starttag:
      entity.replacement = strip_brackets(entity.replacement, syntax, Syntax::dSTAGO, -1, Syntax::dTAGC, -1);
      break;
    case entity_decl::endtag:
      entity.replacement = strip_brackets(entity.replacement, syntax, Syntax::dETAGO, -1, Syntax::dTAGC, -1);
      break;
    case entity_decl::ms:
      entity.replacement =
          strip_brackets(entity.replacement, syntax, Syntax::dMDO, Syntax::dDSO, Syntax::dMSC, Syntax::dMDC);
      break;
    case entity_decl::md:
      entity.replacement = strip_brackets(entity.replacement, syntax, Syntax::dMDO, -1, Syntax::dMDC, -1);
      break;
    default:
      break;
  }
}

entity_decl convert_entity(const Entity& entity, const reader_state& state) {
  entity_decl out;
  out.name = to_name(entity.name(), state.fold_entities);
  out.parameter = entity.declType() == Entity::parameterEntity;
  if (const InternalEntity* internal = entity.asInternalEntity()) {
    out.replacement = to_text(internal->string());
    switch (entity.dataType()) {
      case Entity::cdata: out.kind = entity_decl::cdata; break;
      case Entity::sdata: out.kind = entity_decl::sdata; break;
      case Entity::pi: out.kind = entity_decl::pi; break;
      default: {
        out.kind = entity_decl::text;
        std::string bracket_keyword = find_bracket_keyword(*internal, state.syntax.pointer());
        if (bracket_keyword == "STARTTAG") out.kind = entity_decl::starttag;
        if (bracket_keyword == "ENDTAG") out.kind = entity_decl::endtag;
        if (bracket_keyword == "MS") out.kind = entity_decl::ms;
        if (bracket_keyword == "MD") out.kind = entity_decl::md;
        strip_entity_brackets(out, state.syntax.pointer());
        break;
      }
    }
    return out;
  }
  out.kind = entity_decl::external;
  if (const ExternalEntity* external = entity.asExternalEntity())
    fill_external_id(external->externalId(), out.has_public, out.public_id, out.has_system, out.system_id);
  switch (entity.dataType()) {
    case Entity::cdata: out.data_keyword = "CDATA"; break;
    case Entity::sdata: out.data_keyword = "SDATA"; break;
    case Entity::ndata: out.data_keyword = "NDATA"; break;
    case Entity::subdoc: out.data_keyword = "SUBDOC"; break;
    default: break;
  }
  if (const ExternalDataEntity* data = entity.asExternalDataEntity()) {
    if (data->notation()) out.notation = to_name(data->notation()->name(), state.model->fold_general_names);
    if (data->attributes().size() > 0) {
      for (size_t i = 0; i < data->attributes().size(); i++)
        if (data->attributes().specified(i)) out.unsupported.push_back("its data attributes");
    }
  }
  return out;
}

bool is_xml_predefined(const StringC& name) {
  static const char* const names[] = {"amp", "lt", "gt", "quot", "apos"};
  for (const char* each : names)
    if (to_plain(name) == each) return true;
  return false;
}

void fill_functions(const Syntax* syntax, function_chars& functions) {
  if (!syntax) return;
  Char c;
  if (syntax->getStandardFunction(Syntax::fRE, c)) functions.re = c;
  if (syntax->getStandardFunction(Syntax::fRS, c)) functions.rs = c;
  if (syntax->getStandardFunction(Syntax::fSPACE, c)) functions.space = c;
}

void fill_model(const Dtd& dtd, reader_state& state, const StringC& doctype) {
  dtd_model& model = *state.model;
  const Syntax* syntax = state.syntax.pointer();
  model.fold_general_names = syntax ? syntax->namecaseGeneral() : true;
  state.fold_entities = syntax ? syntax->namecaseEntity() : false;
  fill_functions(syntax, model.functions);
  model.functions.named = !model.xml;
  bool fold = model.fold_general_names;
  model.doctype_name = to_name(doctype, fold);

  // Elements in the order of their declarations, then those the DTD only names.
  std::vector<const ElementType*> types;
  std::set<const ElementType*> listed;
  for (const ElementType* type : declared_elements(dtd))
    if (listed.insert(type).second) types.push_back(type);
  for (const ElementType* type : types) model.element_order.push_back(to_name(type->name(), fold));
  Dtd::ConstElementTypeIter iter(dtd.elementTypeIter());
  while (const ElementType* type = iter.next())
    if (listed.insert(type).second) types.push_back(type);
  for (const ElementType* type : types) {
    std::string name = to_name(type->name(), fold);
    fill_element(*type, model.elements[name], fold);
    const AttributeDefinitionList* list = type->attributeDefTemp();
    if (!list || list->size() == 0) continue;
    model.attribute_order.push_back(name);
    fill_attributes(*type, model, state.fold_entities);
  }

  for (const ConstPtr<Entity>& entity : declared_entities(dtd)) {
    // XML's five predefined entities come from the SGML declaration for XML; an XML DTD has
    // them without declaring them.
    if (model.xml && entity->declType() == Entity::generalEntity && is_xml_predefined(entity->name())) continue;
    model.entities.push_back(convert_entity(*entity, state));
  }
  for (const ConstPtr<Notation>& notation : declared_notations(dtd)) {
    notation_decl out;
    out.name = to_name(notation->name(), fold);
    fill_external_id(notation->externalId(), out.has_public, out.public_id, out.has_system, out.system_id);
    model.notations.push_back(out);
  }
  for (const ShortReferenceMap* map : declared_maps(dtd)) {
    short_reference_map out;
    out.name = to_name(map->name(), fold);
    for (size_t i = 0; i < dtd.nShortref(); i++) {
      const StringC* entity = map->entityName(i);
      if (entity) out.entries.push_back({to_text(dtd.shortref(i)), to_name(*entity, state.fold_entities)});
    }
    model.short_reference_maps.push_back(out);
  }
  if (dtd.nRankStem() > 0)
    model.unsupported.push_back("ranked elements");
}

// Whether every internal entity's text is within the cap; else the first one over it is named in
// the outcome. (The parse itself is held by the child's memory limit: the cap is what a
// description takes.)
bool entity_texts_within_cap(const Dtd& dtd, reader_outcome& outcome) {
  for (int parameter = 0; parameter < 2; parameter++) {
    Dtd::ConstEntityIter iter(parameter ? dtd.parameterEntityIter() : dtd.generalEntityIter());
    for (ConstPtr<Entity> entity = iter.next(); !entity.isNull(); entity = iter.next()) {
      const InternalEntity* internal = entity->asInternalEntity();
      if (!internal || internal->string().size() <= longest_entity_text) continue;
      outcome.long_entity = (parameter ? "%" : "") + to_plain(entity->name());
      return false;
    }
  }
  return true;
}

// The parser front end with dtd2skm's passes: find out whether the file is a document, and read
// the DTD from it, or from a prolog made up around it when it is a DTD file. The file is the
// text held in memory, which the entity manager hands out for the empty system identifier: its
// name never goes into markup. An XML DTD is read with the SGML declaration for XML put in front
// of the document.
class dtd_app : public ParserApp {
 public:
  dtd_app(const reader_request& request, dtd_model& model, reader_outcome& outcome)
      : request_(request), model_(model), outcome_(outcome) {}
  ErrorCountEventHandler* makeEventHandler() override { return nullptr; }

  int processSysid(const StringC& sysid) override {
    stop_when_memory_runs_out();
    log_.rule = &outcome_.rule;
    install_entity_manager();
    install_catalogs();
    xml_ = request_.xml || (held_ && starts_with_xml_declaration(held_->bytes));
    int status = 0;
    if (read_document(held_ ? convertInput("<OSFILE>") : sysid, status)) return status;
    if (!held_) {
      message_text(request_.file + " is a formal system identifier and holds no DOCTYPE declaration: a DTD file "
                   "is named as a file");
      return 1;
    }
    StringC doctype = to_stringc(request_.root);
    if (doctype.size() == 0) {
      bool clean = true;
      doctype = first_declared_element(clean);
      if (outcome_.stopped()) return 1;
      // Without errors to show, a file that declares no element is neither a document nor a DTD.
      if (doctype.size() == 0 && clean) {
        message_text(request_.file + " holds no DOCTYPE declaration and declares no element");
        return 1;
      }
      if (doctype.size() == 0) doctype = convertInput("dtd2skm");
    }
    StringC prolog = make_prolog(doctype);
    if (!with_declaration(prolog, status)) return status;
    return read_from(prolog);
  }

  void hold(const held_text* held) { held_ = held; }

 private:
  // The entity manager: files through entity_storage (the held text, regular files only, the
  // bytes counted) and literal storage for the made-up prolog; its catalogs come next. No other
  // kind of storage: an entity cannot name a descriptor, such as standard input, or a URL.
  void install_entity_manager() {
    static const held_text none;
    storage_ = new entity_storage(&systemCharset(), held_ ? *held_ : none, outcome_.rule, outcome_.storage);
    Ptr<ExtendEntityManager> manager(
        ExtendEntityManager::make(storage_, codingSystem(), inputCodingSystemKit(), internalCharsetIsDocCharset_));
    manager->registerStorageManager(new LiteralStorageManager("LITERAL"));
    entityManager() = manager;
  }

  // The entity manager's catalogs: the SGML Open catalogs of -c, then those of SGML_CATALOG_FILES
  // or the system's, as the front end names them; the XML catalogs of -c go to the resolver.
  void install_catalogs() {
    std::vector<std::string> files = take_xml_catalogs(request_.catalogs);
    size_t must_exist = files.size();
    const char* listed = std::getenv("SGML_CATALOG_FILES");
    if (!listed) listed = SGML_CATALOG_FILES_DEFAULT;
    std::string list = listed;
    for (size_t start = 0; start <= list.size();) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (end > start) files.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    entityManager()->setCatalogManager(make_resolving_catalogs(files, must_exist, systemCharset(), log_));
  }

  // In XML, the SGML declaration for XML, then the document. False, with a message and status 1,
  // when that declaration is not installed.
  bool with_declaration(StringC& sysid, int& status) {
    if (!xml_) return true;
    std::string declaration = find_xml_declaration();
    if (declaration.empty()) {
      message_text("cannot read an XML DTD: the SGML declaration for XML is not installed (" +
                   xml_declaration_places() + ")");
      status = 1;
      return false;
    }
    allow_catalog_answer(outcome_.rule, declaration);  // ours to name, as a catalog would
    StringC out = convertInput(("<OSFILE>" + declaration).c_str());
    if (sysid.size() == 0 || sysid[0] != '<') out += convertInput("<OSFILE>");
    out += sysid;
    sysid = out;
    return true;
  }

  // The made-up prolog of a DTD file: its external subset is the held text.
  StringC make_prolog(const StringC& doctype) {
    StringC out = convertInput("<LITERAL><!DOCTYPE ");
    out += doctype;
    out += convertInput(" SYSTEM \"\">");
    return out;
  }

  void message_text(const std::string& text) { std::fprintf(stderr, "%s: %s\n", request_.program_name.c_str(), text.c_str()); }

  // One parser run over `sysid` with the handler, the resolver's log cleared before. With
  // `source`, the run that may be the last one also records the DTD as written.
  void run_parser(const StringC& sysid, dtd_handler& handler, bool source = false) {
    options_.eventsWanted = EventsWanted();
    if (source) {
      options_.eventsWanted.addPrologMarkup();
      handler.record_source();
    }
    log_.clear();
    log_.reading_xml = xml_;
    model_.xml = xml_;
    log_.stop = [&handler] { handler.cancel(); };
    initParser(sysid);
    parseAll(parser_, handler, handler.cancelPtr());
    log_.stop = nullptr;
    outcome_.catalog_told = true;
  }

  // Reads the file as a document. When it holds no DOCTYPE declaration it is a DTD file, and the
  // parser's complaints about it as a document are dropped. A document whose DTD an XML catalog
  // knows is read again as XML.
  bool read_document(const StringC& sysid, int& status) {
    for (;;) {
      StringC document = sysid;
      if (!with_declaration(document, status)) return true;
      reader_state state;
      state.model = &model_;
      state.outcome = &outcome_;
      state.log = &log_;
      if (held_) state.document_id = held_->shown;
      dtd_handler handler(this, message_mode::hold, state);
      run_parser(document, handler, request_.source);
      if (!xml_ && log_.doctype_in_xml_catalog) {
        xml_ = true;
        continue;
      }
      if (!handler.saw_doctype() && !outcome_.stopped()) {
        log_.clear();
        return false;
      }
      handler.report_held_messages();
      status = finish(handler, state);
      return true;
    }
  }

  // A DTD file read for its first element declaration, the name of its made-up document type.
  // Empty when there is none; `clean` tells whether the parser found nothing else to complain of
  // than the made-up document type name.
  StringC first_declared_element(bool& clean) {
    reader_state state;
    state.outcome = &outcome_;
    state.log = &log_;
    dtd_handler handler(this, message_mode::drop, state);
    StringC prolog = make_prolog(convertInput("dtd2skm"));
    int status = 0;
    with_declaration(prolog, status);
    run_parser(prolog, handler);
    std::vector<const ElementType*> types;
    if (!handler.dtd().isNull()) types = declared_elements(*handler.dtd());
    clean = handler.errorCount() - handler.catalog_errors() <= 1 && log_.failures.empty();
    log_.clear();
    if (types.empty()) return StringC();
    return types.front()->name();
  }

  int read_from(const StringC& sysid) {
    reader_state state;
    state.model = &model_;
    state.outcome = &outcome_;
    state.log = &log_;
    dtd_handler handler(this, message_mode::report, state);
    run_parser(sysid, handler, request_.source);
    return finish(handler, state);
  }

  int finish(dtd_handler& handler, reader_state& state) {
    if (handler.errorCount() >= parse_error_limit) outcome_.error_limit = true;
    if (!log_.failures.empty()) {
      for (const std::string& failure : log_.failures) message_text(failure);
      return 1;
    }
    if (!handler.dtd().isNull() && !entity_texts_within_cap(*handler.dtd(), outcome_)) return 1;
    if (handler.errorCount() > 0 || outcome_.stopped()) return 1;
    if (handler.dtd().isNull() || !handler.saw_doctype()) {
      message_text("no document type declaration found in " + request_.file);
      return 1;
    }
    fill_model(*handler.dtd(), state, handler.doctype());
    if (request_.source) model_.source = std::move(handler.source());
    return 0;
  }

  const reader_request& request_;
  dtd_model& model_;
  reader_outcome& outcome_;
  const held_text* held_ = nullptr;
  entity_storage* storage_ = nullptr;  // owned by the entity manager
  resolver_log log_;
  bool xml_ = false;
};

// The text of the file named on the command line, read once: it may be a pipe. False, with the
// message given, when it cannot be read.
bool read_held_file(const reader_request& request, held_text& held, reader_outcome& outcome) {
  const int fd = open(request.file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  struct stat status;
  if (fd >= 0 && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) error = EISDIR;
  if (error) {
    if (fd >= 0) close(fd);
    std::fprintf(stderr, "%s: cannot open %s: %s\n", request.program_name.c_str(), request.file.c_str(),
                 std::strerror(error));
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      close(fd);
      std::fprintf(stderr, "%s: cannot read %s: %s\n", request.program_name.c_str(), request.file.c_str(),
                   std::strerror(error));
      return false;
    }
    if (got == 0) break;
    if (held.bytes.size() + static_cast<size_t>(got) > most_bytes_read) {
      close(fd);
      std::fprintf(stderr, "%s: %s holds more than the %zu MiB that dtd2skm reads\n", request.program_name.c_str(),
                   request.file.c_str(), most_bytes_read >> 20);
      outcome.storage.too_much = true;
      return false;
    }
    held.bytes.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  held.shown = request.file;
  // Relative identifiers start from the file's real folder; from a pipe, from the current one.
  held.folder = S_ISREG(status.st_mode) ? real_folder_of(request.file) : "";
  return true;
}

// The folders whose trees the parser may read: the DTD's own (that of the file, or the current
// one for a pipe or a formal system identifier) and those of --allow.
void set_access_rule(const reader_request& request, const held_text* held, access_rule& rule) {
  const std::string own = held && !held->folder.empty() ? held->folder : real_path_of(".");
  if (!own.empty()) rule.folders.push_back(own);
  for (const std::string& folder : request.allowed) rule.folders.push_back(folder);
}

}  // namespace

std::string reader_limits_text() { return storage_limits_text(); }

int read_dtd(const reader_request& request, dtd_model& model, reader_outcome& outcome) {
  // The parser, its DTD and its catalogs live until the process ends: handing their many small
  // pieces back to the heap one by one would take a good part of the run. They stay reachable
  // from here, so that a leak checker does not take them for lost.
  static auto* kept_apps = new std::vector<dtd_app*>;
  static auto* kept_texts = new std::vector<held_text*>;
  // A formal system identifier goes to the entity manager as it is; any other name is a file,
  // read here once.
  const bool formal = !request.file.empty() && request.file[0] == '<';
  if (!formal) {
    kept_texts->push_back(new held_text);
    if (!read_held_file(request, *kept_texts->back(), outcome)) return 1;
  }
  if (!outcome.rule.everywhere) set_access_rule(request, formal ? nullptr : kept_texts->back(), outcome.rule);
  kept_apps->push_back(new dtd_app(request, model, outcome));
  dtd_app& app = *kept_apps->back();
  if (!formal) app.hold(kept_texts->back());
  std::vector<std::string> args{request.program_name, formal ? request.file : "<OSFILE>"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  return app.run(static_cast<int>(argv.size() - 1), argv.data());
}

int read_dtd(const reader_request& request, dtd_model& model) {
  static auto* kept = new std::vector<reader_outcome*>;
  kept->push_back(new reader_outcome);
  kept->back()->rule.everywhere = true;
  return read_dtd(request, model, *kept->back());
}
