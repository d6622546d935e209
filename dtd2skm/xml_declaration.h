// XML DTDs: the SGML declaration for XML that Debian ships, with which the parser reads them, and
// the XML declaration by which a file says it is XML.
#ifndef DTD2SKM_XML_DECLARATION_H
#define DTD2SKM_XML_DECLARATION_H

#include <string>
#include <string_view>

// The installed SGML declaration for XML, or "" when none is.
std::string find_xml_declaration();
// The places find_xml_declaration looks at, for a message.
std::string xml_declaration_places();

// Whether the text of a file starts with an XML declaration ("<?xml" and a blank, after a byte
// order mark).
bool starts_with_xml_declaration(std::string_view text);

#endif
