// Texts of skelmar's console and of the frame of every DTD it writes with the default tag width
// of 8, written out from the format rules, for the tests that build whole expected outputs.
#pragma once

#include <string>

namespace skelmar_texts {

inline const std::string banner = "\nSKELMAR V2.3\nMar 07 1995\n\n";
inline const std::string end_of_run = "End of run.\n";

// The DTD up to its first element declaration, for the document element doc.
inline std::string dtd_start(const std::string& doc) {
  return "<!DOCTYPE " + doc + "  [ \n"
         "<!-- \n"
         "     Skeleton DTD created by SKELMAR. \n"
         "\n"
         "     CAUTION: This DTD probably needs editing before use!!!\n"
         "-->\n"
         "\n"
         "                <!-- ENTITIES    -->\n"
         "<!ENTITY % doctype \"" + doc + "\"\t-- Document type GI -->\n"
         "\n"
         "\n"
         "                <!-- ELEMENTS    -->\n"
         "<!--      ELEMENTS       MIN  CONTENT -->\n";
}

// The DTD after the last element declaration, with no attributes.
inline const std::string dtd_end =
    "\n"
    "                <!-- ATTRIBUTES  -->\n"
    "<!--      ELEMENT        NAME         VALUE          DEFAULT -->\n"
    "]>\n";

}  // namespace skelmar_texts
