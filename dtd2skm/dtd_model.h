// The parsed DTD in dtd2skm's own terms: what the reader hands over and the writers read. Nothing
// here depends on the SGML parser; dtd_reader.cpp fills these records from it.
#ifndef DTD2SKM_DTD_MODEL_H
#define DTD2SKM_DTD_MODEL_H

#include <map>
#include <string>
#include <vector>

#include "char_text.h"
#include "dtd_source.h"

// One token of a content model: an element name, #PCDATA, or a group of tokens.
struct content_token {
  enum token_kind { element_token, pcdata_token, group_token };
  token_kind kind = element_token;
  std::string name;            // element_token: the element name
  char connector = ',';        // group_token: ',' '&' or '|'
  char occurrence = 0;         // 0, '?', '+' or '*'
  std::vector<content_token> members;  // group_token
};

// Declared content of an element.
enum class declared_content { model_group, any, cdata, rcdata, empty };

struct element_decl {
  std::string name;
  bool declared = false;       // false: the element is only named (in a model, an ATTLIST...)
  declared_content content = declared_content::model_group;
  content_token model;         // the model group when content is model_group
  bool omit_start = false;     // "O" for the start tag
  bool omit_end = false;       // "O" for the end tag
  bool omit_given = true;      // the declaration had a minimization field
  std::vector<std::string> inclusions;
  std::vector<std::string> exclusions;
  std::string usemap;          // the short reference map the DTD associates, or empty
  std::vector<std::string> unsupported;  // constructs of this declaration the reader cannot pass on
};

struct attribute_decl {
  std::string name;
  std::string declared_value;  // "CDATA", "NAMES", "(a|b)", "NOTATION (x|y)"...
  std::string default_value;   // "#IMPLIED", "#FIXED \"v\"", "\"text\"", "token"...
};

// Any entity declaration, the default entity included (empty name).
struct entity_decl {
  enum entity_kind { text, cdata, sdata, pi, starttag, endtag, ms, md, external };
  std::string name;
  bool parameter = false;
  entity_kind kind = text;
  char_text replacement;       // internal entities: the replacement text
  // External entities:
  bool has_public = false;
  std::string public_id;
  bool has_system = false;
  std::string system_id;
  std::string data_keyword;    // "", "CDATA", "SDATA", "NDATA", "SUBDOC"
  std::string notation;        // the notation of a data entity
  std::vector<std::string> unsupported;
};

struct notation_decl {
  std::string name;
  bool has_public = false;
  std::string public_id;
  bool has_system = false;
  std::string system_id;
};

struct short_reference_map {
  std::string name;
  std::vector<std::pair<char_text, std::string>> entries;  // delimiter, entity name
};

// The function characters of the syntax, so that texts can name them.
struct function_chars {
  char32_t re = 13, rs = 10, space = 32, tab = 9;
  // false for XML, which has no names for them: a record end and the next record start (a line
  // end of the file) are a line feed, a lone RS or RE the character it is.
  bool named = true;
};

struct dtd_model {
  std::string doctype_name;
  std::string sgml_declaration;          // where it came from, in words
  bool xml = false;                      // read with the SGML declaration for XML
  bool fold_general_names = true;        // NAMECASE GENERAL YES: names written in lower case
  function_chars functions;
  std::vector<std::string> element_order;              // declaration order, name groups expanded
  std::map<std::string, element_decl> elements;        // every element type the DTD names
  std::map<std::string, std::vector<attribute_decl>> attributes;  // by element name
  std::vector<std::string> attribute_order;            // elements with attributes, declared ones first
  std::vector<entity_decl> entities;                   // in declaration order, the effective ones
  std::vector<notation_decl> notations;                // in declaration order
  std::vector<short_reference_map> short_reference_maps;
  std::vector<std::string> unsupported;                // DTD-wide constructs the reader drops
  dtd_source source;                                   // the DTD as written, when the reader was asked for it
};

#endif
