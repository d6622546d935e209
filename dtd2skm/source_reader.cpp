// The parser's prolog markup events as source items: see source_reader.h for what each holds.
#include <config.h>  // first: the library headers depend on its settings
#include <Entity.h>
#include <ExtendEntityManager.h>
#include <Location.h>
#include <Markup.h>
#include <StorageManager.h>
#include <Text.h>

#include <cstring>

#include "source_reader.h"
#include "utf8_encode.h"

using namespace OpenSP;

namespace {

std::string to_utf8(const StringC& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) append_utf8(out, s[i]);
  return out;
}

// A token made in its place at the end of the list.
void push_token(std::vector<source_token>& out, source_token::token_kind kind, std::string text) {
  out.emplace_back();
  out.back().kind = kind;
  out.back().text = std::move(text);
}

}  // namespace

void source_events::record_source() {
  recording_ = true;
  // DocBook's files make some nine thousand items: room for them at once, so that they are not
  // moved as the list grows. Room that a smaller DTD leaves unused is never touched, and takes no
  // memory but addresses.
  source_.items.reserve(16384);
}


void source_events::use_syntax(const ConstPtr<Syntax>& syntax) {
  if (syntax.isNull()) return;
  fold_general_ = syntax->namecaseGeneral();
  fold_entities_ = syntax->namecaseEntity();
  Char c;
  if (syntax->getStandardFunction(Syntax::fRE, c)) record_end_ = c;
  if (syntax->getStandardFunction(Syntax::fRS, c)) record_start_ = c;
  delimiters_.clear();
  for (int i = 0; i < Syntax::nDelimGeneral; i++) delimiters_.push_back(to_utf8(syntax->delimGeneral(i)));
  reserved_names_.clear();
  for (int i = 0; i < Syntax::nNames; i++)
    reserved_names_.push_back(to_utf8(syntax->reservedName(Syntax::ReservedName(i))));
}

std::string source_events::name_of(const Char* chars, size_t length, bool fold) const {
  // Names are ASCII but in rare DTDs: those are written byte by byte into place.
  std::string out(length, '\0');
  for (size_t i = 0; i < length; i++) {
    unsigned long c = chars[i];
    if (c >= 0x80) {
      out.resize(i);
      for (; i < length; i++) {
        c = chars[i];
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

// A text as written: a line end of the file, which the parser hands over as a record end and the
// next record's start, is one '\n'; a lone record start (a file read without records) is one too.
void source_events::append_text(char_text& out, const Char* chars, size_t length) {
  out.reserve(out.size() + length);
  for (size_t i = 0; i < length; i++) {
    const Char c = chars[i];
    if (c == record_end_) {
      out += U'\n';
      after_record_end_ = true;
      continue;
    }
    if (c == record_start_) {
      if (!after_record_end_) out += U'\n';
    } else {
      out += static_cast<char32_t>(c);
    }
    after_record_end_ = false;
  }
}

source_place source_events::place_of(const Location& location) {
  source_place out;
  const Location* at = &location;
  while (!at->origin().isNull()) {
    const Origin* origin = at->origin().pointer();
    if (const ExternalInfo* info = origin->externalInfo()) {
      StorageObjectLocation found;
      if (!ExtendEntityManager::externalize(info, origin->startOffset(at->index()), found)) return out;
      // One entity may be read from several storage objects (the SGML declaration for XML, then
      // the document): the name is kept for the object.
      if (found.storageObjectSpec != last_storage_object_) {
        last_storage_object_ = found.storageObjectSpec;
        const StorageManager* manager = found.storageObjectSpec ? found.storageObjectSpec->storageManager : nullptr;
        last_file_ = manager && std::strcmp(manager->type(), "LITERAL") == 0 ? "" : to_utf8(found.actualStorageId);
      }
      out.file = last_file_;
      if (found.lineNumber != static_cast<unsigned long>(-1)) out.line = found.lineNumber;
      return out;
    }
    at = &origin->parent();
  }
  return out;
}

source_item& source_events::add_item(source_item::item_kind kind, const Location& location) {
  source_.items.emplace_back();
  source_item& item = source_.items.back();
  item.kind = kind;
  item.place = place_of(location);
  return item;
}

void source_events::add_declaration(source_item::item_kind kind, const MarkupEvent& event, bool effective) {
  source_item& item = add_item(kind, event.location());
  item.effective = effective;
  add_tokens(kind, event.markup(), item.tokens, &item.comments, &item.comment_tokens);
}

// The number of tokens that add_tokens makes of a markup, for the room they take, counted first:
// the markup holds as many blanks as tokens, and the delimiters around them.
size_t source_events::count_tokens(const Markup& markup, bool section) {
  size_t count = 0;
  int previous = -1;
  for (MarkupIter iter(markup); iter.valid(); iter.advance()) {
    const int before = previous;
    previous = -1;
    switch (iter.type()) {
      case Markup::delimiter: {
        const int delimiter = iter.delimGeneral();
        previous = delimiter;
        if (section || delimiter == Syntax::dMDO || delimiter == Syntax::dMDC || delimiter == Syntax::dRNI) break;
        if (delimiter == Syntax::dGRPO && (before == Syntax::dMINUS || before == Syntax::dPLUS)) break;
        count++;
        break;
      }
      case Markup::reservedName:
      case Markup::entityStart:
      case Markup::entityEnd: count++; break;
      case Markup::name:
      case Markup::nameToken:
      case Markup::number:
      case Markup::attributeValue:
      case Markup::literal:
        if (!section) count++;
        break;
      default: break;
    }
  }
  return count > 0 && !section ? count - 1 : count;  // the declaration's keyword
}

void source_events::add_tokens(source_item::item_kind kind, const Markup& markup, std::vector<source_token>& out,
                               std::vector<char_text>* comments, std::vector<size_t>* comment_tokens) {
  const bool section = kind == source_item::section_start;
  out.reserve(count_tokens(markup, section));
  bool keyword = !section;  // the declaration's keyword, which is no token, is still to come
  int attlist_groups = 0;   // open groups of an ATTLIST, whose names stay as written...
  bool element_group = false;  // ...but for the group of the element types it is for
  size_t names = 0;
  std::vector<size_t> open;  // the reference_start tokens of the references now open
  int previous = -1;         // the delimiter of the markup item just before, if it was one
  for (MarkupIter iter(markup); iter.valid(); iter.advance()) {
    const int before = previous;
    previous = -1;
    switch (iter.type()) {
      case Markup::delimiter: {
        const Syntax::DelimGeneral delimiter = iter.delimGeneral();
        if (section || delimiter == Syntax::dMDO || delimiter == Syntax::dMDC) break;
        if (static_cast<size_t>(delimiter) >= delimiters_.size()) break;
        if (kind == source_item::attlist) {
          if (delimiter == Syntax::dGRPO && attlist_groups++ == 0 && names == 0) element_group = true;
          if (delimiter == Syntax::dGRPC && attlist_groups > 0 && --attlist_groups == 0) element_group = false;
        }
        // "-(" and "+(" open an exception group: the parser read each as one delimiter.
        if (delimiter == Syntax::dGRPO && (before == Syntax::dMINUS || before == Syntax::dPLUS) && !out.empty()) {
          out.back().text += delimiters_[delimiter];
          break;
        }
        push_token(out, source_token::delimiter, delimiters_[delimiter]);
        previous = delimiter;
        break;
      }
      case Markup::reservedName: {
        if (keyword) {
          keyword = false;
          break;
        }
        const size_t index = iter.reservedName();
        if (index >= reserved_names_.size()) break;
        if (before == Syntax::dRNI && !out.empty()) {
          out.back().kind = source_token::reserved;
          out.back().text += reserved_names_[index];
          break;
        }
        push_token(out, source_token::reserved, reserved_names_[index]);
        break;
      }
      case Markup::name:
      case Markup::nameToken:
      case Markup::number:
      case Markup::attributeValue: {
        if (section) break;
        bool fold = false;
        if (iter.type() == Markup::name && (attlist_groups == 0 || element_group)) {
          const bool entity_name = (kind == source_item::entity && names == 0) || (kind == source_item::shortref && names > 0);
          fold = entity_name ? fold_entities_ : fold_general_;
          names++;
        }
        push_token(out, source_token::name, name_of(iter.charsPointer(), iter.charsLength(), fold));
        break;
      }
      case Markup::literal: {
        if (section) break;
        out.emplace_back();
        out.back().kind = source_token::literal;
        add_literal(iter.text(), out.back().pieces.list());
        break;
      }
      case Markup::entityStart: {
        const EntityOrigin* origin = iter.entityOrigin();
        const StringC* name = origin ? origin->entityName() : nullptr;
        open.push_back(out.size());
        push_token(out, source_token::reference_start, name ? name_of(name->data(), name->size(), fold_entities_) : "");
        break;
      }
      case Markup::entityEnd: {
        if (open.empty()) break;
        std::string name = out[open.back()].text;
        open.pop_back();
        push_token(out, source_token::reference_end, std::move(name));
        break;
      }
      case Markup::comment:
        if (!comments) break;
        comments->emplace_back();
        if (comment_tokens) comment_tokens->push_back(out.size());
        after_record_end_ = false;
        append_text(comments->back(), iter.charsPointer(), iter.charsLength());
        break;
      default:  // blanks, a reference's record end
        break;
    }
  }
}

void source_events::add_literal(const Text& text, std::vector<literal_piece>& out) {
  TextIter iter(text);
  TextItem::Type type;
  const Char* chars;
  size_t length;
  const Location* location;
  std::vector<bool> hiding;  // for each entity open in the literal: whether its text is left out
  size_t hidden = 0;
  while (iter.next(type, chars, length, location)) {
    switch (type) {
      case TextItem::data:
      case TextItem::cdata:
      case TextItem::sdata:
      case TextItem::nonSgml:
        if (hidden) break;
        if (out.empty() || !out.back().reference.empty()) out.emplace_back();
        out.back().chars.append(chars, chars + length);
        break;
      case TextItem::entityStart: {
        const Origin* origin = location && !location->origin().isNull() ? location->origin().pointer() : nullptr;
        const Entity* entity = origin ? origin->entity() : nullptr;
        const bool parameter = entity && entity->declType() == Entity::parameterEntity;
        if (!hidden && parameter) {
          out.emplace_back();
          const StringC& name = entity->name();
          out.back().reference = name_of(name.data(), name.size(), fold_entities_);
        }
        const bool hide = hidden > 0 || parameter;
        hiding.push_back(hide);
        if (hide) hidden++;
        break;
      }
      case TextItem::entityEnd:
        if (hiding.empty()) break;
        if (hiding.back()) hidden--;
        hiding.pop_back();
        break;
      default:  // the quotes, ignored characters
        break;
    }
  }
}

void source_events::elementDecl(ElementDeclEvent* event) {
  if (recording_) add_declaration(source_item::element, *event);
  delete event;
}

void source_events::attlistDecl(AttlistDeclEvent* event) {
  if (recording_) add_declaration(source_item::attlist, *event);
  delete event;
}

void source_events::attlistNotationDecl(AttlistNotationDeclEvent* event) {
  if (recording_) add_declaration(source_item::attlist, *event);
  delete event;
}

void source_events::entityDecl(EntityDeclEvent* event) {
  if (recording_) add_declaration(source_item::entity, *event, !event->ignored());
  delete event;
}

void source_events::notationDecl(NotationDeclEvent* event) {
  if (recording_) add_declaration(source_item::notation, *event);
  delete event;
}

void source_events::shortrefDecl(ShortrefDeclEvent* event) {
  if (recording_) add_declaration(source_item::shortref, *event);
  delete event;
}

void source_events::usemap(UsemapEvent* event) {
  if (recording_) add_declaration(source_item::usemap, *event);
  delete event;
}

void source_events::commentDecl(CommentDeclEvent* event) {
  if (recording_) {
    source_item& item = add_item(source_item::comment, event->location());
    for (MarkupIter iter(event->markup()); iter.valid(); iter.advance()) {
      if (iter.type() != Markup::comment) continue;
      item.comments.emplace_back();
      after_record_end_ = false;
      append_text(item.comments.back(), iter.charsPointer(), iter.charsLength());
    }
  }
  delete event;
}

void source_events::markedSectionStart(MarkedSectionStartEvent* event) {
  if (recording_) {
    source_item& item = add_item(source_item::section_start, event->location());
    item.ignored = event->status() == MarkedSectionEvent::ignore;
    add_tokens(source_item::section_start, event->markup(), item.tokens, nullptr);
  }
  delete event;
}

void source_events::markedSectionEnd(MarkedSectionEndEvent* event) {
  if (recording_) {
    // An ignored section holds one text, empty when nothing stood between its brackets.
    if (!source_.items.empty() && source_.items.back().kind == source_item::section_start && source_.items.back().ignored) {
      source_place place = source_.items.back().place;
      add_item(source_item::ignored_text, Location()).place = std::move(place);
    }
    add_item(source_item::section_end, event->location());
  }
  delete event;
}

void source_events::ignoredChars(IgnoredCharsEvent* event) {
  if (recording_) {
    if (source_.items.empty() || source_.items.back().kind != source_item::ignored_text) {
      add_item(source_item::ignored_text, event->location());
      after_record_end_ = false;
    }
    append_text(source_.items.back().text, event->data(), event->dataLength());
  }
  delete event;
}

void source_events::entityStart(EntityStartEvent* event) {
  if (recording_) {
    const Entity* entity = event->entity();
    open_reference reference;
    reference.recorded = entity && entity->declType() == Entity::parameterEntity;
    if (reference.recorded) {
      const StringC& name = entity->name();
      reference.name = name_of(name.data(), name.size(), fold_entities_);
      reference.place = place_of(event->entityOrigin()->parent());
      source_item& item = add_item(source_item::reference_start, Location());
      item.place = reference.place;
      item.name = reference.name;
    }
    references_.push_back(std::move(reference));
  }
  delete event;
}

void source_events::entityEnd(EntityEndEvent* event) {
  if (recording_ && !references_.empty()) {
    open_reference reference = std::move(references_.back());
    references_.pop_back();
    if (reference.recorded) {
      source_item& item = add_item(source_item::reference_end, Location());
      item.place = std::move(reference.place);
      item.name = std::move(reference.name);
    }
  }
  delete event;
}
