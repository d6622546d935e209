// Random description files for the tests: outlines with nesting and skipped levels, marks,
// content keywords, repeated names, "%" elements, attribute and entity sections, <MINIMIZATION>
// and <DECLARATIONS> sections, markers right and wrong, and a random set of option letters.
// Two profiles draw from their own pools:
//
//   random_sgml_case  for the soundness test of --check: a third of the cases are meant to give
//                     a DTD that a parser accepts, a quarter more keep the outline clean, and
//                     the rest make every mistake an author makes;
//   random_xml_case   for the XML DTD check: it favours what XML cannot say (& groups, #PCDATA
//                     where XML does not allow it, names that are not XML names, SGML-only
//                     declared values and defaults, stray "%" and "&" in entity texts, SGML
//                     declarations).
//
// The same dice always give the same case, whatever the standard library.
#pragma once

#include <string>
#include <vector>

#include "dice.h"

struct random_case {
  std::string description;           // the text of the description file
  std::vector<std::string> options;  // option arguments of the run, "-G" among them or not
  bool merged = false;               // -G is among the options: the DTD is merged with dtdmerge
  bool valid = false;                // made to give a DTD that a parser accepts (not always does)
};

random_case random_sgml_case(dice& d);
random_case random_xml_case(dice& d);
