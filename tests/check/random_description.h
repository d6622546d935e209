// Random description files for the soundness test of --check: outlines with nesting and skipped
// levels, marks, content keywords, repeated names, "%" elements, attribute and entity sections,
// <MINIMIZATION> and <DECLARATIONS> sections, markers right and wrong, and a random set of
// option letters. One seed always gives one case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct random_case {
  std::string description;           // the text of the description file
  std::vector<std::string> options;  // option arguments of the run, "-G" among them or not
  bool merged = false;               // -G is among the options: the DTD is merged with dtdmerge
  bool valid = false;                // made to give a DTD that a parser accepts (not always does)
};

random_case make_random_case(std::uint32_t seed);
