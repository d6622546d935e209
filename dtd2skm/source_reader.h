// The recorder of the DTD as written (dtd_source.h): an event handler of the SGML parser library
// that turns its prolog markup events into source items. The reader's handler derives from it;
// only dtd_reader.cpp and source_reader.cpp include this header, after the library's own.
//
// The parser sends these events only when its options ask for prolog markup
// (EventsWanted::addPrologMarkup), and the recorder keeps them only after record_source(): without
// both, each event is deleted as the library's default handler deletes it.
//
// What the parser gives, and so what the record holds:
// - A declaration's markup is "<!", its keyword, its parameters and ">"; the tokens start after
//   the keyword and leave out the two delimiters, blanks and comments (which go to the item's
//   comments: the ISO entity sets have one in a declaration of each entity). A parameter entity
//   reference in it is replaced by the entity's tokens, marked as a reference. "O" of a
//   minimization and the declared values and keywords (CDATA, ID, EMPTY, SYSTEM, NDATA...) are
//   reserved names, in the reference concrete syntax's spelling whatever their case in the file;
//   "#" and the reserved name after it are one token ("#PCDATA", "#IMPLIED", "#DEFAULT"). A
//   minimization's "-" is the delimiter "-"; the delimiters of an exception group, "-(" and "+(",
//   are one token each. An entity declaration starts with the delimiter "%" when it declares a
//   parameter entity.
// - Names are folded where dtd_model folds them: element, attribute and notation names and map
//   names (an ATTLIST's group of element types too) by NAMECASE GENERAL; the name that an entity
//   declaration declares, the entity names of a short reference map, references and literal
//   pieces by NAMECASE ENTITY. The name tokens and names inside an ATTLIST's groups of values and
//   an unquoted default value stay as written, as dtd_model's declared values and defaults keep
//   them.
// - A literal's pieces: its characters as the parser read them (character references replaced, a
//   general entity's text in place of its reference), and each parameter entity reference as a
//   piece of its own, the text it stood for left out.
// - An entity declared again comes with the parser's word that it did not take it: effective is
//   false. An empty comment declaration "<!>" comes as no event at all, and so as no item.
// - A marked section's status keywords are reserved names and references; the parser reads no
//   markup in an ignored section and hands its characters over one by one, nested "<![" and "]]>"
//   among them: they make one ignored_text item (an empty one for an empty section).
// - Comments and ignored text have the file's line ends as '\n' (the parser's record end and
//   record start of a line end are one line end).
// - A reference between declarations (a module file, or an entity whose text is declarations) is
//   a reference_start and a reference_end item, both at the place of the reference; the external
//   subset the DOCTYPE declaration names is no reference.
// - Places are those of the markup's start ("<!", "]]>", the first ignored character); in an
//   entity with no file of its own, those of the reference that led to it.
// - Link declarations (LPDs), processing instructions and ignored markup have no item.
#ifndef DTD2SKM_SOURCE_READER_H
#define DTD2SKM_SOURCE_READER_H

#include <string>
#include <vector>

#include <ErrorCountEventHandler.h>
#include <Event.h>
#include <Syntax.h>

#include "dtd_source.h"

class source_events : public OpenSP::ErrorCountEventHandler {
 public:
  // From now on the prolog markup events go into the record.
  void record_source();
  dtd_source& source() { return source_; }

  void elementDecl(OpenSP::ElementDeclEvent* event) override;
  void attlistDecl(OpenSP::AttlistDeclEvent* event) override;
  void attlistNotationDecl(OpenSP::AttlistNotationDeclEvent* event) override;
  void entityDecl(OpenSP::EntityDeclEvent* event) override;
  void notationDecl(OpenSP::NotationDeclEvent* event) override;
  void shortrefDecl(OpenSP::ShortrefDeclEvent* event) override;
  void usemap(OpenSP::UsemapEvent* event) override;
  void commentDecl(OpenSP::CommentDeclEvent* event) override;
  void markedSectionStart(OpenSP::MarkedSectionStartEvent* event) override;
  void markedSectionEnd(OpenSP::MarkedSectionEndEvent* event) override;
  void ignoredChars(OpenSP::IgnoredCharsEvent* event) override;
  void entityStart(OpenSP::EntityStartEvent* event) override;
  void entityEnd(OpenSP::EntityEndEvent* event) override;

 protected:
  // The syntax of the prolog, from the SGML declaration event: delimiters, reserved names, case
  // folding and the record end and start characters.
  void use_syntax(const OpenSP::ConstPtr<OpenSP::Syntax>& syntax);

 private:
  source_item& add_item(source_item::item_kind kind, const OpenSP::Location& location);
  void add_declaration(source_item::item_kind kind, const OpenSP::MarkupEvent& event, bool effective = true);
  static size_t count_tokens(const OpenSP::Markup& markup, bool section);
  void add_tokens(source_item::item_kind kind, const OpenSP::Markup& markup, std::vector<source_token>& out,
                  std::vector<char_text>* comments, std::vector<size_t>* comment_tokens = nullptr);
  void add_literal(const OpenSP::Text& text, std::vector<literal_piece>& out);
  void append_text(char_text& out, const OpenSP::Char* chars, size_t length);
  source_place place_of(const OpenSP::Location& location);
  std::string name_of(const OpenSP::Char* chars, size_t length, bool fold) const;

  bool recording_ = false;
  dtd_source source_;
  bool fold_general_ = true;
  bool fold_entities_ = false;
  OpenSP::Char record_end_ = 13, record_start_ = 10;
  bool after_record_end_ = false;           // the last character of a text was a record end
  std::vector<std::string> delimiters_;     // by Syntax::DelimGeneral
  std::vector<std::string> reserved_names_;  // by Syntax::ReservedName
  struct open_reference {
    bool recorded;
    std::string name;
    source_place place;
  };
  std::vector<open_reference> references_;  // the references between declarations now open
  const void* last_storage_object_ = nullptr;    // the storage object of the last place, and its name
  std::string last_file_;
};

#endif
