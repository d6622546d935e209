// Where the SGML declaration for XML is, and whether a file starts with an XML declaration.
#include "xml_declaration.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

// sgml-data installs it in both places; the first is the one DocBook XML's catalogs name.
const char* const declaration_places[] = {
    "/usr/share/xml/declaration/xml.dcl",
    "/usr/share/sgml/declaration/xml.dcl",
};

}  // namespace

std::string find_xml_declaration() {
  for (const char* place : declaration_places)
    if (access(place, R_OK) == 0) return place;
  return "";
}

std::string xml_declaration_places() {
  std::string out;
  for (const char* place : declaration_places) out += (out.empty() ? "" : ", ") + std::string(place);
  return out + "; Debian's sgml-data has it";
}

bool starts_with_xml_declaration(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text.size() >= 6 && text.substr(0, 5) == "<?xml" &&
         (text[5] == ' ' || text[5] == '\t' || text[5] == '\r' || text[5] == '\n');
}
