// The forms that let a description say what a modular DTD says with parameter entities, grouped
// by the file that defines each: switches around declarations (switches.cpp), comments for the
// DTD (comments.cpp), shared content groups (groups.cpp), shared attribute sets
// (attribute_sets.cpp), elements defined away from their first use (defined_away.cpp), and the
// entity part that declares them all, each before its first use (dtd/parameter_entities.cpp).
//
// None of them costs a description without them more than a test of an empty table.
#ifndef SKELMAR_MODULAR_H
#define SKELMAR_MODULAR_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dtd/dtd_layout.h"
#include "dtd/line_writer.h"
#include "skelmar.h"

struct element_node;
struct attribute_node;
struct entity_node;

// ---- switches (switches.cpp) ----------------------------------------------------------------

// The switches around a place of the description: an index into the table of <IF> blocks, 0 for
// none. Each block knows the block it stands in.
using switch_path = std::uint32_t;
constexpr switch_path no_switches = 0;

// Takes the line in in_buff when it is a switch line, <IF %name> or <ENDIF>: true when it was one.
bool read_switch_line();
bool is_switch_line(std::string_view line);
// Once the whole file is read: a warning for each <IF> that no <ENDIF> closed.
void finish_switches();
bool has_switches();
switch_path switches_at(std::size_t source);  // the switches around a description offset
// The two places stand under the same switch names (blocks of one name count as one switch).
bool same_switches(std::size_t one, std::size_t other);
// The names of the switches around a place, outermost first.
std::vector<std::string> switch_names(switch_path path);
// The two paths name the same switches in the same order: their declarations share sections.
bool same_switch_chain(switch_path one, switch_path other);

// The marked sections open in one part of a DTD while its declarations are written.
struct marked_sections {
  std::vector<switch_path> open;  // outermost first
};
// Closes the open sections that do not hold a declaration under path and opens those that hold
// it, each on a line of its own: "<![ %name; [" and "]]>".
void enter_switches(marked_sections& sections, switch_path path, std::FILE* stream);
void leave_switches(marked_sections& sections, std::FILE* stream);  // closes them all
void reset_switches();

// A declaration at source is in effect: every switch around it is INCLUDE, as the first of the
// switch's entity lines in effect says (switch_states.cpp).
bool is_switched_in(std::size_t source);
// An entity line's text without its quotes and the blanks inside them (switch_states.cpp).
std::string_view unquoted(std::string_view text);
void reset_switch_states();

// ---- located warnings of the reading ---------------------------------------------------------

// Warnings about lines of the description that come once the whole file is read: held, then
// printed in line order (with those of <MINIMIZATION>) by print_reading_warnings.
void queue_reading_warning(unsigned long line, unsigned long column, std::string text);
void print_reading_warnings();

// ---- the names of the entities (entity_names.cpp) ---------------------------------------------

// Entity lines, groups and attribute sets share one set of names. A declaration at source is
// declared again when an earlier one of the name stands under the same switches.
bool declared_again(std::string_view name, std::size_t source);
bool names_group_or_set(std::string_view name);  // a group or an attribute set has the name
void note_group_or_set(std::string_view name, std::size_t source);
void reset_entity_names();

// ---- comments for the DTD (comments.cpp) ------------------------------------------------------

// Takes the line in in_buff when it is a comment for the DTD, "<!-- ... -->": true when it was one.
bool read_comment_line();
bool is_comment_line(std::string_view line);
bool has_comments();
// Once the whole file is read: each comment goes with the declaration that the first line after
// it which makes one makes; the writers say which lines those are by their description offsets.
void attach_comments(std::vector<std::size_t> declaring_sources);
// The comments that go with the declaration made by the line at source, written on lines of their
// own, each inside the marked sections of its own switches.
void write_comments_before(std::size_t source, marked_sections& sections, std::FILE* stream);
void write_head_comments(std::FILE* stream);      // those before every other line of the file
void write_trailing_comments(marked_sections& sections, std::FILE* stream);  // no declaration after them
// The line that an output writes for a comment's line at source, where the line as it stands
// does not fit it (set by the XML DTD writer while it runs; null: the lines as they stand).
using comment_rewrite = std::string (*)(const std::string& line, std::size_t source);
void set_comment_rewrite(comment_rewrite how);
void reset_comments();

// ---- element name groups (name_groups.cpp) ------------------------------------------------

// The line in in_buff, at level 0 of the outline, when its first word spells a name group
// ("%heading", "(%fontstyle|%phrase)": references to groups of <GROUPS> and element names) and
// it has a model: one record named as the DTD writes the group, "(%heading;)". True when taken.
bool take_name_group_line(std::string_view text, std::int16_t level, element_node*& tail);
bool has_name_groups();
bool is_name_group(const element_node* element);
// A first word of <ATTRIBUTES> or <MINIMIZATION> that spells a name group of the outline: the
// name of its record; else the word itself.
std::string_view name_group_key(std::string_view word);
// The same for the first word of an <ATTRIBUTES> line, which may name a name group that no line
// of the outline declares: its list is the name group's all the same.
std::string_view attribute_list_name_group(std::string_view word);
bool is_name_group_name(std::string_view name);  // "(%heading;)": the name of a name group
// The elements that the name group of that name names (once the file is read).
const std::vector<std::string>& name_group_elements_named(std::string_view name);
// The elements that a name group names, its groups read in, in order (once the file is read).
const std::vector<std::string>& name_group_elements(const element_node* element);
// The record of the name group that declares the element of that name; null when none does.
const element_node* name_group_declaring(std::string_view name);
// The names, "(%heading;)", of the name groups that name the element, under which their
// attribute lists are (those of the outline and those of attribute lists alone), in order.
std::vector<const std::string*> name_group_lists(std::string_view name);
// Once the whole file is read: the elements that name groups name, their lines made uses.
void finish_name_groups();
void reset_name_groups();

// ---- shared content groups (groups.cpp) -------------------------------------------------------

// A line of a <GROUPS> section: a group's head (a level-0 "%name"), a member, or a line of the
// outline (a level-0 line without "%", and the lines under it).
void load_group_line();
// Before the lines are read: the names of the groups, so that a reference to one, repeated
// before the group comes, is not a repeated element name.
void find_group_names();
bool names_group_line(std::string_view name);  // "%name" is the name of a group's line
extern element_node* group0;  // the first record of the groups' lines, in their order; groups.cpp
// The group of a name (without "%" and ";"), the first declared; null when there is none.
const element_node* lookup_group(std::string_view name);
bool is_group_head(const element_node* element);
// A leaf line "%name" that names a group: a reference to it, which declares nothing.
bool is_group_reference(const element_node* element);
// The text of a group: its members' parentheses, names and marks as written, a blank between two
// members where the first ends without a connector.
// Where each member's text begins goes to marks, when not null.
std::string group_text(const element_node* head, std::vector<source_mark>* marks = nullptr);
// The groups that are declared (a group named again under the same switches is not), in order.
const std::vector<const element_node*>& declared_groups();
std::string group_entity_name(const element_node* head);  // its name without "%" and ";"
// Every element line, the outline's and the groups', in the order of the description.
std::vector<element_node*> element_lines_in_order();
bool has_groups();
// Every element line for the outputs that list elements (-Y, -K, -A), the groups' members in
// their places; no group's head and no reference to a group.
template <typename visit_type>
void for_each_element_line(visit_type visit) {
  if (!has_groups()) {
    for (element_node* element = element0; element; element = element->next) visit(element);
    return;
  }
  for (element_node* element : element_lines_in_order()) {
    if (is_group_head(element) || is_group_reference(element)) continue;
    if (has_name_groups() && is_name_group(element)) {
      visit_name_group(element, visit);
      continue;
    }
    visit(element);
  }
}

// A name group's record visited once for each element it names, under that element's name.
template <typename visit_type>
void visit_name_group(element_node* element, visit_type& visit) {
  const std::string written = element->name;
  for (const std::string& name : name_group_elements(element)) {
    element->name = name;
    visit(element);
  }
  element->name = written;
}

// For --tree: a group's head as "%name  "text"  (line N)", a reference to one as a reference to
// the group's line; empty for any other line.
std::string describe_group_line(const element_node* element, unsigned long (*line_of)(std::size_t source));
// The level-0 lines of the outline and of the groups, in the order of the description.
std::vector<const element_node*> tree_tops();
void reset_groups();

// ---- groups on one line (one_line_groups.cpp) ------------------------------------------------

// The head in in_buff, "%name TEXT" with no member lines below it: the pieces of TEXT become its
// members, linked after tail; reading warnings for a piece that holds no name.
void load_one_line_members(element_node* head, element_node*& tail);
// The pieces of in_buff's line from at to end, each a name with the open parentheses before it
// and the marks after it: member records at level, linked after tail, at their bytes of the line;
// a reading warning for a piece that holds no name, its place named by where ("a one-line group").
void load_line_pieces(std::size_t at, std::size_t end, std::int16_t level, const char* where, element_node*& tail);
bool reading_one_line_group();  // while those members are made: a name repeated is a use
bool is_one_line_member(const element_node* element);  // a member made from a line's pieces
void reset_one_line_groups();

// ---- shared attribute sets (attribute_sets.cpp) -----------------------------------------------

// A line in the first column of <ATTRIBUTES>, which came when records attribute records were made.
void note_attribute_list_line(std::size_t records);
// That line names "%name": true when it begins an attribute set (no line of the outline above
// it names "%name"), which then owns the records made up to the next line in the first column.
bool begin_attribute_set(const std::string& name, std::size_t source);
bool has_attribute_sets();
struct attribute_set {
  std::string name;      // without "%"
  std::size_t source;    // description offset of its head line
  std::size_t first;     // position of its first record in the attribute list
  std::size_t end;       // position after its last record
};
const std::vector<attribute_set>& attribute_sets();  // in their order, those declared again too
bool is_declared_attribute_set(std::size_t index);   // not named again under the same switches
std::vector<const attribute_node*> attribute_set_rows(const attribute_set& set);  // its records, in order
// The record is a row of an attribute set, not of an element's attribute list.
bool is_attribute_set_row(const attribute_node* attribute);
// The row or word "%name" names an attribute set: the name without "%" and ";", else empty.
std::string attribute_set_reference(const attribute_node* attribute);
// The rows of a set, or the attribute list of an element, with each reference to a set replaced
// by that set's attributes, for the outputs that list attributes one by one.
std::vector<const attribute_node*> expand_attribute_sets(const std::vector<const attribute_node*>& rows);
// The attributes of an element in their order, each set's in place of its reference, for the
// outputs that list them one by one.
std::vector<const attribute_node*> attributes_of(const std::string& element);
attribute_node* lookup_elem_attribute(const std::string& name, attribute_node* start);  // functions.h
template <typename visit_type>
void for_each_attribute_of(const std::string& element, visit_type visit) {
  if (has_name_groups())  // the list of the name group that declares it comes first
    for (const std::string* group : name_group_lists(element)) for_each_attribute_of(*group, visit);
  if (has_attribute_sets()) {
    for (const attribute_node* attribute : attributes_of(element)) visit(attribute);
    return;
  }
  for (const attribute_node* attribute = lookup_elem_attribute(element, attribute0); attribute;
       attribute = lookup_elem_attribute(element, attribute->next))
    visit(attribute);
}
// An attribute as --tree shows it: "name value default", a reference to a set as "%name;".
std::string attribute_row_text(const attribute_node* attribute);
// Of a row that refers to a set: the description offset of the set's line; else 0.
std::size_t attribute_set_line(const attribute_node* attribute);
// Where the attribute list that holds a record was begun: the line naming its element.
std::size_t attribute_list_source(const attribute_node* attribute);
void reset_attribute_sets();

// ---- elements defined away from their first use (defined_away.cpp) ----------------------------

// A level-0 line of the outline that names first (the first line of its name) defines the element
// when first had no children and the line has some.
bool defines_away(const element_node* first, std::int16_t level);
// The same for a level-0 line whose model is a reference (model_references.cpp): it has no children.
bool defines_away_by_reference(const element_node* first, std::int16_t level);

// ---- a model given whole by a reference (model_references.cpp) --------------------------------

// The record just made, of a line without children whose text after the marks begins "%name"
// that names a group of <GROUPS>: the reference is the element's whole model, and is taken out of
// its exceptions. True when so.
bool take_model_reference(element_node* record);
bool has_model_references();
const std::string* model_reference(const element_node* element);  // "%name;", or null
std::size_t model_reference_source(const element_node* element);  // of "%name" on its line
void reset_model_references();
// "%name" is an entity line of <ENTITIES> whose text is a declared content keyword, CDATA,
// RCDATA, EMPTY or ANY: a whole model too (declared_content_references.cpp).
bool names_declared_content_entity(std::string_view reference);
bool names_empty_entity(std::string_view reference);  // of those, one whose text is EMPTY
void reset_declared_content_references();

// ---- a model on its element's line (line_models.cpp) ------------------------------------------

// The record just made, of a line without children whose text after the marks begins with a
// model group, "(%inline)*" or "(a,b)", or is a declared content, "EMPTY": the model's pieces
// become the record's children at their bytes, linked after tail, as lines one level deeper
// would give them (a group's outer parentheses left out when no indicator follows them), and
// what follows the model is the exceptions. True when so.
bool take_line_model(element_node* record, element_node*& tail);
// A line whose model stands on it, that names first (the first line of its name): it defines
// the element away from its first use, as a level-0 line with children does.
bool defines_away_by_line_model(const element_node* first, std::int16_t level);
// The description offsets of the parentheses of such models that are the model's own, which the
// DTD writes as those of the element's model and no piece holds.
const std::vector<std::size_t>& line_model_parentheses();
void reset_line_models();

// ---- a comment on an entity line (entity_line_comments.cpp) ------------------------------------

// The text after the closing quote of the entity declaration at declaration, which stands at
// rest_source: a blank, then a comment for the DTD, "<!-- ... -->", to the end of the line.
void note_entity_line_comment(std::size_t declaration, std::string_view rest, std::size_t rest_source);
// That comment of the declaration at declaration, and its offset in source; null when none.
const std::string* entity_line_comment(std::size_t declaration, std::size_t& source);
void reset_entity_line_comments();

// ---- the entity part (dtd/parameter_entities.cpp) ---------------------------------------------

// The declarations of the entity part of the skeleton DTD: the entity lines, the groups and the
// attribute sets, in the order of the description, each moved up before the first declaration
// whose text (or switch) refers to it, under their comments and switches.
void write_parameter_entities();
// The names of the parameter entities that a text refers to, "%name;" or "%name" before a
// character that ends a name, in their order.
std::vector<std::string> referenced_entities(std::string_view text);
// The text of an attribute set's declaration, its quotes included: its rows in the columns of the
// attribute lists, one line each, the opening quote ending a line before them. Where each piece
// of it came from goes to marks, when not null.
std::string attribute_set_text(const attribute_set& set, std::vector<source_mark>* marks);
// The declaration of an attribute set: its rows keep their columns.
void write_attribute_set(line_writer& writer, const attribute_set& set, std::FILE* stream);
// Rows in quotes, the opening one ending a line before them: double quotes, or single ones when
// a row holds a double quote (a single quote then written &#39;); "" for no rows. The marks of
// the rows, moved to count in the text, go to marks when not null.
std::string quoted_rows(const std::string& rows, const std::vector<source_mark>& row_marks,
                        std::vector<source_mark>* marks);
// The declaration of a set of rows under name, whose mark is name_source: on one line when it
// has none, else with the rows in their columns.
void write_set_declaration(line_writer& writer, std::string_view name, std::size_t name_source,
                           const std::string& text, const std::vector<source_mark>& marks, std::FILE* stream);
// The row that a record gives in the skeleton DTD, each field marked at its word of the line
// (dtd/dtd_writer.cpp); from walks the names of an element line, as attribute_field_places says.
attribute_row skeleton_row(const attribute_node* attribute, std::size_t& from);
void reset_parameter_entities_part();

#endif
