// The DTD as it is written, beside dtd_model (which holds what it means, every reference
// followed): its markup in the order the parser read it, each declaration as its tokens with the
// parameter entity references it holds, the marked sections around the declarations, the
// comments between them and the text of the sections the parser did not read. The reader fills
// it when it is asked to (reader_request::source); the modular writer reads it. Nothing here
// depends on the SGML parser; source_reader.h says what the parser gives for each item.
#ifndef DTD2SKM_DTD_SOURCE_H
#define DTD2SKM_DTD_SOURCE_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "char_text.h"

// Where markup starts: the file (as storage_file names it; empty for a literal or the held
// text's own name) and its line, from 1.
struct source_place {
  std::string file;
  unsigned long line = 0;
};

// A piece of a literal as written: characters (character references already replaced, codes of
// the document character set as in dtd_model's texts), or a parameter entity reference, which
// the parser replaced by its text when it read the literal.
struct literal_piece {
  char_text chars;        // when `reference` is empty
  std::string reference;  // the entity name of a "%name;" that stood here
};

// The pieces of a literal token, used as a vector of them. Most tokens are no literal: for them
// the list is one pointer and no vector, which keeps the many tokens of a DTD small (a token
// takes 48 bytes, not 64). A copy copies the pieces.
class piece_list {
 public:
  piece_list() = default;
  piece_list(const piece_list& other) { *this = other; }
  piece_list(piece_list&&) noexcept = default;
  piece_list& operator=(const piece_list& other) {
    if (this != &other) pieces_ = other.empty() ? nullptr : std::make_unique<std::vector<literal_piece>>(*other.pieces_);
    return *this;
  }
  piece_list& operator=(piece_list&&) noexcept = default;
  piece_list& operator=(const std::vector<literal_piece>& pieces) {
    pieces_ = pieces.empty() ? nullptr : std::make_unique<std::vector<literal_piece>>(pieces);
    return *this;
  }
  operator const std::vector<literal_piece>&() const { return pieces_ ? *pieces_ : none(); }

  bool empty() const { return !pieces_ || pieces_->empty(); }
  std::size_t size() const { return pieces_ ? pieces_->size() : 0; }
  const literal_piece* begin() const { return empty() ? nullptr : pieces_->data(); }
  const literal_piece* end() const { return empty() ? nullptr : pieces_->data() + pieces_->size(); }
  literal_piece* begin() { return empty() ? nullptr : pieces_->data(); }
  literal_piece* end() { return empty() ? nullptr : pieces_->data() + pieces_->size(); }
  const literal_piece& operator[](std::size_t i) const { return (*pieces_)[i]; }
  literal_piece& operator[](std::size_t i) { return (*pieces_)[i]; }
  const literal_piece& back() const { return pieces_->back(); }
  literal_piece& back() { return pieces_->back(); }
  void push_back(const literal_piece& piece) { list().push_back(piece); }
  void push_back(literal_piece&& piece) { list().push_back(std::move(piece)); }
  literal_piece& emplace_back() { return list().emplace_back(); }
  // The vector itself, made when there is none yet.
  std::vector<literal_piece>& list() {
    if (!pieces_) pieces_ = std::make_unique<std::vector<literal_piece>>();
    return *pieces_;
  }

 private:
  static const std::vector<literal_piece>& none() {
    static const std::vector<literal_piece> no_pieces;
    return no_pieces;
  }
  std::unique_ptr<std::vector<literal_piece>> pieces_;
};

// One token of markup, after the parser followed the references it holds: a reference shows as a
// reference_start token, the tokens of the entity's text, and a reference_end token. Blanks and
// comments inside a declaration are no tokens (the comments are the item's `comments`).
struct source_token {
  enum token_kind {
    name,             // a name, name token, number or unquoted default value: "para", "left"
    reserved,         // a reserved name, with its "#" when it has one: "CDATA", "ID", "O", "#PCDATA"
    delimiter,        // "(", ")", "|", ",", "&", "?", "*", "+", "-(", "+(", "-" (minimization), "%"...
    literal,          // a quoted literal: `pieces`
    reference_start,  // `text`: the entity name
    reference_end,    // `text`: the entity name
  };
  token_kind kind = name;
  std::string text;                   // name (folded as the DTD's names are), reserved name, delimiter
  piece_list pieces;                  // literal
};

// One thing the parser read, in the order it read it.
struct source_item {
  enum item_kind {
    element,          // <!ELEMENT: `tokens` from the element name on
    attlist,          // <!ATTLIST
    entity,           // <!ENTITY
    notation,         // <!NOTATION
    shortref,         // <!SHORTREF
    usemap,           // <!USEMAP
    section_start,    // <![ : `tokens` are the status keywords, with their references
    section_end,      // ]]>
    ignored_text,     // what an ignored section holds, as written (line ends '\n'; one item, maybe empty): `text`
    comment,          // a comment declaration: `comments`, one text per comment it holds (line ends '\n')
    reference_start,  // a parameter entity reference between declarations (a module file): `name`
    reference_end,    // its end: `name`, and the place of the reference
  };
  item_kind kind = element;
  source_place place;
  std::vector<source_token> tokens;
  bool ignored = false;         // section_start: the section's status, all its keywords counted, is IGNORE
  char_text text;               // ignored_text
  std::vector<char_text> comments;  // comment; element, attlist, entity...: those among its parameters
  // element, attlist, entity...: for each of `comments`, the number of tokens before it (one inside
  // a reference's text stands between that reference's reference_start and reference_end).
  std::vector<std::size_t> comment_tokens;
  std::string name;             // reference_start, reference_end
  // element, attlist, entity...: false when the parser did not take the declaration (an entity
  // declared again: the first declaration counts)
  bool effective = true;
};

struct dtd_source {
  std::vector<source_item> items;
};

#endif
