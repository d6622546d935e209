// Places in the description for the XML DTD's warnings: the warnings made while the DTD is
// written, kept with their lines and columns and printed once it is written, in line order; and
// the end of a description line and the place of a word on it.
#ifndef XML_PLACES_H
#define XML_PLACES_H

#include <cstddef>
#include <string>
#include <string_view>

struct attribute_node;

void warn_xml(std::size_t source, std::string text);  // at the description offset source
void warn_xml_line(unsigned long line, unsigned long column, std::string text);  // both from 1
// In line order, and within a line in column order; then the list is empty again.
void print_xml_warnings();

// The end of the description line that source lies in, without its line end.
std::size_t line_end(std::size_t source);

// The place of text on the line that starts at source, searched from offset from on; the place
// of from when the line does not hold it.
std::size_t find_on_line(std::size_t source, std::string_view text, std::size_t from = 0);

// The place of an attribute's declared value on its line, searched from offset from on.
std::size_t find_value_on_line(const attribute_node* attribute, std::size_t from);

void reset_xml_places();

#endif
