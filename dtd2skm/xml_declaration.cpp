// Where the SGML declaration for XML is, and whether a file starts with an XML declaration.
#include "xml_declaration.h"

#include <cstdio>
#include <cstring>
#include <string>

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

bool starts_with_xml_declaration(const std::string& file) {
  if (!file.empty() && file[0] == '<') return false;  // a formal system identifier
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return false;
  char head[9] = {0};
  size_t got = std::fread(head, 1, sizeof head - 1, in);
  std::fclose(in);
  const char* at = head;
  if (got >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0) {
    at += 3;
    got -= 3;
  }
  return got >= 6 && std::memcmp(at, "<?xml", 5) == 0 &&
         (at[5] == ' ' || at[5] == '\t' || at[5] == '\r' || at[5] == '\n');
}
