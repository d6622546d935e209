// A comment at the end of an element line or an attribute row, "tt (%inline)* <!-- teletype -->",
// "charset %Charset #IMPLIED <!-- char encoding -->": a comment for the DTD among the parameters
// of the declaration the line makes (declaration_line_comments.cpp).
#ifndef SKELMAR_DECLARATION_LINE_COMMENTS_H
#define SKELMAR_DECLARATION_LINE_COMMENTS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct element_node;
struct attribute_node;
struct attribute_row;
struct attribute_set;

// Before a line of the outline, of <GROUPS> or of <ATTRIBUTES> is loaded: a comment for the DTD
// that ends it after a blank, "<!-- ... -->", is taken off in_buff and kept for the line.
void take_declaration_line_comment(std::int16_t section);
// After an attribute line is loaded: its comment goes with the last row that the line made.
void attach_row_line_comment();
// The comment of the line that declares element, and its description offset; null when none.
const std::string* element_line_comment(const element_node* element, std::size_t& source);
// The comment of a row, by the row's record.
const std::string* attribute_line_comment(const attribute_node* attribute, std::size_t& source);
// The field that an SGML declaration gets for the comment: "-- text --", or empty when none.
std::string element_comment_field(const element_node* element);
std::string row_comment_field(const attribute_row& row);
// With --xml: the comments of a row kept until its attribute-list declaration ends, then given
// after its ">" as XML comments, " <!-- text -->" each; a set's after its declaration.
void keep_xml_row_comment(const attribute_row& row);
std::string take_xml_row_comments(const std::string& element);
std::string xml_set_comments(const attribute_set& set);  // " <!-- text -->" each
std::string xml_element_comment(const element_node* element);
bool has_declaration_line_comments();
// The end of what the line that holds offset says: its end, or where its comment begins (the
// blanks before it left out), for the places that are counted from the end of a line.
std::size_t said_line_end(std::size_t offset);
// For --check: the description bytes [first, second) of the comments that the DTD just written
// holds (a comment on a line that declares nothing reaches no part of it).
std::vector<std::pair<std::size_t, std::size_t>> written_declaration_line_comments();
// The last record of the attribute list (attributes.cpp), null before the first.
const attribute_node* last_attribute_record();
void reset_declaration_line_comments();

#endif
