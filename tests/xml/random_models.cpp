// xml_random_models: random content models for xmllint to judge.
//
//   xml_random_models SEED COUNT DIR
//
// writes into DIR two DTDs, each with a probe document (probe-NAME.xml) whose root, declared in
// its internal subset with content ANY, holds one empty element of every type, so that xmllint
// builds (and tests for determinism) every content model:
//
//   converted.dtd  COUNT random SGML models, & groups, #PCDATA, repeated names and malformed
//                  groups among them, each as convert_element_content writes it in XML;
//   decided.dtd    random models in XML syntax that is_deterministic calls deterministic.
//
// The same seed always gives the same files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "dice.h"
#include "dtd/xml_content.h"

namespace {

const char* const names[] = {"a", "b", "c", "d", "e", "f", "g"};
const char occurrences[] = {0, 0, 0, '?', '*', '+'};

// A model in the marks of the outline: groups of one connector (now and then two), names that
// repeat, #PCDATA, and with sgml set the & connector and the slips of a hand-written outline.
std::string random_group(dice& d, int depth, bool sgml) {
  const char connectors[] = {',', '|', '&'};
  const char connector = connectors[d.below(sgml ? 3 : 2)];
  const std::size_t members = 1 + d.below(depth == 0 ? 5 : 4);
  std::string text = "(";
  for (std::size_t i = 0; i < members; ++i) {
    if (i) text += sgml && d.chance(3) ? connectors[d.below(3)] : connector;
    if (depth < 3 && d.chance(25))
      text += random_group(d, depth + 1, sgml);
    else if (sgml && d.chance(5))
      text += "#PCDATA";
    else
      text += names[d.below(sizeof names / sizeof names[0])];
    if (char o = occurrences[d.below(sizeof occurrences)]) text += o;
  }
  if (!(sgml && d.chance(2))) text += ")";
  if (depth > 0)
    if (char o = occurrences[d.below(sizeof occurrences)]) text += o;
  if (sgml && d.chance(2)) text += ")";
  return text;
}

model_names plain_names() {
  model_names n;
  n.element = [](const std::string& name) { return name; };
  n.reference = [](const std::string&) { return reference_target{}; };
  return n;
}

void write_dtd(const std::string& dir, const std::string& name, const std::vector<std::string>& models) {
  std::ofstream dtd(dir + "/" + name + ".dtd");
  for (const char* each : names) dtd << "<!ELEMENT " << each << " EMPTY>\n";
  for (std::size_t i = 0; i < models.size(); ++i) dtd << "<!ELEMENT m" << i << " " << models[i] << ">\n";
  std::ofstream probe(dir + "/probe-" + name + ".xml");
  probe << "<!DOCTYPE skelmar-probe SYSTEM \"" << name << ".dtd\" [<!ELEMENT skelmar-probe ANY>]>\n";
  probe << "<skelmar-probe>";
  for (std::size_t i = 0; i < models.size(); ++i) probe << "<m" << i << "/>";
  probe << "</skelmar-probe>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: xml_random_models SEED COUNT DIR\n";
    return 2;
  }
  dice d(std::strtoull(argv[1], nullptr, 10));
  const std::size_t count = std::strtoull(argv[2], nullptr, 10);
  const model_names n = plain_names();
  std::vector<std::string> converted;
  std::vector<std::string> decided;
  std::size_t ambiguous = 0;
  while (converted.size() < count || decided.size() < count) {
    if (converted.size() < count) converted.push_back(convert_element_content("m", random_group(d, 0, true), n).text);
    std::vector<model_finding> findings;
    const std::string model = random_group(d, 0, false);
    const particle tree = parse_model(model, findings);
    if (findings.empty() && is_deterministic(tree)) {
      if (decided.size() < count) decided.push_back(model);
    } else {
      ++ambiguous;
    }
  }
  write_dtd(argv[3], "converted", converted);
  write_dtd(argv[3], "decided", decided);
  std::cout << count << " converted models, " << count << " decided deterministic (" << ambiguous
            << " others passed over)\n";
  return 0;
}
