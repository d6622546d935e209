// The comment lines at the top of the description: where it came from, how to run skelmar on
// it, and the SGML declaration, which the description has no place for.
#include <string>

#include "description.h"

void write_header(const dtd_model& model, const std::string& file, const std::string& root, std::string& out) {
  out += "; Description of the DTD of " + file + ", written by " + program_name + ".\n";
  out += "; Document type " + model.doctype_name + ", outline from " + root + ".\n";
  out += "; Run skelmar -Q on it: elements used in several places are repeated names.\n";
  out += "; SGML declaration the DTD was read with: " + model.sgml_declaration + ".\n";
  out += "; A parser that reads skelmar's DTD needs the same declaration.\n";
}
