// xml_random_descriptions: random description files for the XML DTD check.
//
//   xml_random_descriptions SEED COUNT DIR
//
// writes DIR/case-N.skm for N from 1 to COUNT, and DIR/case-N.options, the option arguments of
// its run, one to a line. The descriptions are those of the XML profile of random_description.h,
// which favours what XML cannot say. The same seed always gives the same files.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "random_description.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: xml_random_descriptions SEED COUNT DIR\n";
    return 2;
  }
  dice d(std::strtoull(argv[1], nullptr, 10));
  const std::size_t count = std::strtoull(argv[2], nullptr, 10);
  for (std::size_t n = 1; n <= count; ++n) {
    const std::string base = std::string(argv[3]) + "/case-" + std::to_string(n);
    const random_case made = random_xml_case(d);
    std::ofstream(base + ".skm") << made.description;
    std::ofstream opts(base + ".options");
    for (const std::string& option : made.options) opts << option << "\n";
  }
  return 0;
}
