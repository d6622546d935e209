// The modular writer (dtd2skm --modular): a description that keeps the DTD's structure, read from
// the DTD as written (dtd_source) beside what it means (dtd_model). Its steps, one file each:
// the tokens of the entity texts (modular_text_tokens.cpp), the choice of the entities kept and
// their forms (modular_choice.cpp), the element definitions (modular_outline.cpp), the shared
// groups (modular_groups.cpp), attribute lists and sets (modular_attributes.cpp), entity lines,
// switches and copied declarations (modular_entities.cpp), comments (modular_comments.cpp), and the
// walk that lays them out in sections and switches (modular_layout.cpp).
#ifndef DTD2SKM_MODULAR_H
#define DTD2SKM_MODULAR_H

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "description.h"
#include "dtd_model.h"
#include "dtd_source.h"

using token_list = std::vector<source_token>;

// ---- tokens (modular_text_tokens.cpp) ----------------------------------------------------------

// The tokens of an entity text as the parser would read them in a declaration: names (folded
// when `fold`), reserved names with "#" in upper case, delimiters, literals; comments and blanks
// are no tokens; a literal's text is its quote character. A reference piece becomes reference_start, the tokens of `texts` for that name
// (the entity's own text, already split) and reference_end.
token_list tokens_of_text(const std::vector<literal_piece>& pieces, bool fold,
                          const std::unordered_map<std::string, token_list>& texts,
                          std::vector<std::pair<std::size_t, std::string>>* comments = nullptr);
std::string utf8_of(const char_text& text);
std::string upper_of(const std::string& text);
// The index of the reference_end that closes the reference_start at `start`.
std::size_t reference_close(const token_list& tokens, std::size_t start);
// The tokens of [begin, end) without the reference markers.
std::vector<const source_token*> plain_tokens(const token_list& tokens, std::size_t begin, std::size_t end);
bool is_delimiter(const source_token* token, const char* text);
bool is_connector(const source_token* token);
bool is_occurrence(const source_token* token);
// Names parted by "|", one at least: "a|b|c".
bool is_name_list(const std::vector<const source_token*>& tokens);
// Tokens that make whole members of a model group: balanced parentheses, a member first and the
// end of one last, no exception delimiter and no reserved name but #PCDATA.
bool is_member_sequence(const std::vector<const source_token*>& tokens);
// Attribute definitions: the state of the walk through a definition list (a name next, a
// declared value, a default, the value after #FIXED, the group after NOTATION).
enum class definition_state { name, declared_value, notation_group, default_value, fixed_value, broken };
// Walks `tokens` from `state`, groups counted whole; returns the state after them.
definition_state walk_definitions(const std::vector<const source_token*>& tokens, definition_state state);
bool is_declared_value(const std::vector<const source_token*>& tokens);
bool is_minimization(const std::vector<const source_token*>& tokens);
// Exception groups, "-(a|b) +(c)", names and bars inside.
bool is_exception_groups(const std::vector<const source_token*>& tokens);
// The text of an entity kept for exception groups, a kept group's reference in it as "%name;".
struct modular_plan;
std::string exception_entity_text(const std::string& name, const modular_plan& plan);
// "INCLUDE", "IGNORE", "TEMP" in any letter case.
bool is_status_keyword(const std::string& text);

// ---- the plan: what is kept, and how (modular_choice.cpp) --------------------------------------

enum class entity_form { expanded, switch_line, group, attribute_set, declared_value, minimization, exceptions };

// Where a reference stands, as far as a form can say it.
// (whole_model: a reference that gives an element's whole content, `<!ELEMENT p %Inline;>`.)
enum class use_context {
  none,
  model,
  definitions,
  declared_value,
  minimization,
  status,
  exceptions,
  whole_model
};

struct modular_plan {
  const dtd_model* model = nullptr;
  const dtd_source* source = nullptr;
  std::unordered_map<std::string, const source_item*> declarations;  // parameter entity: its effective declaration
  std::unordered_map<std::string, const entity_decl*> parameter_entities;
  std::unordered_map<std::string, const entity_decl*> general_entities;
  std::unordered_map<std::string, token_list> texts;        // parameter entity: the tokens of its text
  std::unordered_map<std::string, entity_form> forms;       // the kept ones
  std::unordered_map<std::string, std::string> set_owners;  // attribute set: an element whose list holds it
  std::unordered_map<std::string, std::string> overridden;  // entity ("%name" for parameter): where a declaration it beat stands
  // Element and attribute list declarations with the references inside the entities they
  // refer to shown: each reference's tokens are those of the entity's text (which mark the
  // references in it), where they are the same tokens.
  std::unordered_map<const source_item*, token_list> declaration_tokens;
  // The comments of an entity's own text, "-- text --" between its tokens: the number of tokens
  // before each, and its text on one line.
  std::unordered_map<std::string, std::vector<std::pair<std::size_t, std::string>>> text_comments;
  std::unordered_map<const source_item*, std::map<std::size_t, use_context>> declaration_contexts;  // of those tokens
  const token_list& tokens_of(const source_item& item) const;
  const std::map<std::size_t, use_context>& contexts_of(const source_item& item) const;
  entity_form form_of(const std::string& name) const;
  bool kept_as(const std::string& name, use_context context) const;
};

// The context of each reference_start of a declaration's tokens (by index); references inside a
// reference whose context is none are looked at too.
std::map<std::size_t, use_context> element_reference_contexts(const token_list& tokens, bool xml);
std::map<std::size_t, use_context> attlist_reference_contexts(const token_list& tokens);
// In the text of an entity kept as a group or a set.
std::map<std::size_t, use_context> group_reference_contexts(const token_list& tokens);
std::map<std::size_t, use_context> set_reference_contexts(const token_list& tokens, std::size_t begin);
std::map<std::size_t, use_context> exception_reference_contexts(const token_list& tokens);
// Exception tokens from `begin` on as the description writes them: a kept reference as "%name;"
// (after a blank where it gives whole exception groups), "-(" and "+(" after a blank.
std::string exception_text(const token_list& tokens, std::size_t begin,
                           const std::map<std::size_t, use_context>& contexts, const modular_plan& plan);
// The parts of an element declaration: [name_end, content_begin) is the minimization,
// [content_begin, content_end) the content, the rest the exceptions.
struct element_parts {
  std::size_t name_end = 0, content_begin = 0, content_end = 0;
};
element_parts split_element(const token_list& tokens, bool xml);
// Where an attribute list's definitions begin.
std::size_t attlist_definitions_begin(const token_list& tokens);
// The names of a declaration's name part: one name or a group of them.
std::vector<std::string> declared_names(const token_list& tokens, std::size_t end);

modular_plan make_modular_plan(const dtd_model& model, const dtd_source& source);

// ---- the lines ---------------------------------------------------------------------------------

enum class section_kind { elements, groups, attributes, entities, minimization, declarations };

// The description as it is written: the section it is in, and the comments waiting for the next
// declaration.
class modular_output {
 public:
  explicit modular_output(std::string& out) : out_(out) {}
  // Before the first line of a declaration of `kind`: the marker when the section must change,
  // then the comments that wait.
  void begin(section_kind kind);
  void line(const std::string& text);
  void text_lines(const std::string& line);  // an entity line, continued when long
  void declaration(const std::string& text, const std::string& subject);  // a <DECLARATIONS> line
  void comment(const std::string& text);     // waits for the next declaration
  // A comment for the end of the next entity line (after its closing quote), "<!-- text -->".
  void line_comment(const std::string& text);
  bool drop_line_comment();  // true when no entity line took it
  void flush_comments();
  section_kind section() const { return section_; }
  std::size_t lines() const { return lines_; }
  // The element names that lines of the description have named so far.
  std::set<std::string> named;
  // The comments among the parameters of the declaration being written, "text; text", for the
  // line that its part takes (an element's line, an entity line, a <DECLARATIONS> line); the
  // writer that puts it on a line clears it (modular_line_comments.cpp).
  std::string parameter_comment;

 private:
  std::string& out_;
  section_kind section_ = section_kind::elements;
  std::vector<std::string> comments_;
  std::string line_comment_;
  std::size_t lines_ = 0;
};

// modular_outline.cpp: the lines of a model's members from tokens [begin, end), at `level`, a kept
// group's reference as "%name"; `contexts` as element_reference_contexts gives them.
struct member_line {
  std::string before, text, after;
};
std::vector<member_line> member_lines(const token_list& tokens, std::size_t begin, std::size_t end,
                                      const std::map<std::size_t, use_context>& contexts,
                                      const modular_plan& plan);
// modular_line_models.cpp: the model that the child lines of an element give, written as the DTD
// writes it on the element's line ("(%inline)*", "(#PCDATA)", "EMPTY"), where it is one model
// group of at most longest_model_on_line characters; empty where the lines must stay.
// `group_of_its_own`: the lines hold the model's own parentheses, since an indicator follows them.
constexpr std::size_t longest_model_on_line = 70;
std::string model_on_line(const std::vector<std::string>& lines, bool group_of_its_own);
// Each element of the declaration defined at level 0 (the root left out unless `root_only`); its
// minimization (a kept entity's "%name", or the letters) noted in `minimization`.
void write_element_definitions(const source_item& item, const modular_plan& plan, const std::string& root,
                               bool root_only, modular_output& out, std::map<std::string, std::string>& minimization,
                               std::vector<std::string>& order);

// modular_groups.cpp: a parameter entity kept as a group.
void write_group(const std::string& name, const modular_plan& plan, modular_output& out);

// modular_attributes.cpp: an attribute list, and a parameter entity kept as an attribute set.
void write_attribute_list(const source_item& item, const modular_plan& plan, modular_output& out);

// modular_line_comments.cpp: the comments among a declaration's parameters on the lines of its
// parts. The comments of a declaration, joined for one line ("a; b"), as a line's end
// " <!-- a; b -->", and where a comment at token `at` of `from` stands in `to` (the same
// declaration's tokens with other texts in its references).
std::string joined_parameter_comments(const source_item& item);
std::string comment_ending(const std::string& joined);
std::size_t token_in(const token_list& from, const token_list& to, std::size_t at);
// The comments that no line took, above the next declaration (each line within skelmar's).
void write_left_comment(modular_output& out);
// <DECLARATIONS>: the declaration with the waiting comment before its closing ">".
std::string with_parameter_comment(const std::string& declaration, modular_output& out);
void write_attribute_set(const std::string& name, const modular_plan& plan, modular_output& out);

// modular_entities.cpp: an entity declaration in its form; notations, short reference maps and
// USEMAP declarations as <DECLARATIONS> lines; the text of an ignored section.
void write_entity(const source_item& item, const modular_plan& plan, modular_output& out);
// The literal of a switch's entity line, `"INCLUDE"`, when the declaration is one that an <IF>
// line can make in its place (a switch declared once, on one line, that overrides nothing); else "".
std::string switch_literal(const source_item& item, const modular_plan& plan);
void write_other_declaration(const source_item& item, const modular_plan& plan, modular_output& out);
void write_ignored_text(const char_text& text, modular_output& out);
const std::string& parameter_entity_name(const source_item& item);  // "" for a general entity
const std::string& entity_name(const source_item& item);
// modular_repeated.cpp: the entity declarations the parser did not take (declared before) that a
// switch can bring into effect, and one of them written as it stands.
std::set<const source_item*> repeated_declarations_to_keep(const modular_plan& plan);
void write_repeated_entity(const source_item& item, const modular_plan& plan, modular_output& out);

// modular_comments.cpp: a comment declaration as comment lines; the comment of an override.
void write_comment(const source_item& item, modular_output& out);
// The comment declaration as one comment line, "<!-- text -->", where it holds one comment of one
// line; else empty.
std::string comment_line_text(const source_item& item);
void write_override_comment(const std::string& key, const modular_plan& plan, modular_output& out);
// A text for a comment line: TABs as blanks, "--" parted, no blank at either end.
std::string comment_text(std::string_view text);
std::string place_text(const source_place& place);

// modular_layout.cpp: the whole description after the header.
bool write_modular_description(const dtd_model& model, const dtd_source& source, const std::string& root,
                               std::string& out);

// Name groups given by references (modular_name_groups.cpp). The references of an SGML
// declaration's name group, "(%heading;)", that hold names: uses of a content group.
void name_group_contexts(const token_list& tokens, std::size_t name_end, std::map<std::size_t, use_context>& out);
// The first word of the declaration's line where its name group keeps a reference, "(%heading)"
// or "(%fontstyle|%phrase)"; empty where it keeps none (one line a name, as before).
std::string name_group_word(const token_list& tokens, std::size_t name_end,
                            const std::map<std::size_t, use_context>& contexts, const modular_plan& plan);
// The element whose declaration a line headed by that word writes (its first name); for any
// other head, the head itself.
void note_name_group(const std::string& word, const std::string& first);
const std::string& element_of_line(const std::string& head);
// An entity's text is a declared content keyword (CDATA, RCDATA, EMPTY, ANY; for XML EMPTY, ANY),
// which skelmar takes as a whole model given by a reference to an entity line.
bool is_declared_content_text(const token_list& tokens, bool xml);

#endif
