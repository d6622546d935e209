// The comment lines at the top of the description: where it came from, how to run skelmar on
// it, and the SGML declaration, which the description has no place for.
#include <algorithm>
#include <string>

#include "description.h"
#include "description_limits.h"

namespace {

// A name or a file name in a comment line: a line end or a TAB would end the comment.
std::string write_comment_text(const std::string& text) {
  std::string out;
  for (char c : text) out += static_cast<unsigned char>(c) < 32 ? '?' : c;
  return out;
}

size_t longest_entity_name(const dtd_model& model) {
  size_t longest = 0;
  for (const entity_decl& entity : model.entities)
    if (is_plain_text_entity(entity, model.functions) && !is_doctype_entity(entity))
      longest = std::max(longest, entity.name.size());
  return longest;
}

}  // namespace

void write_header(const dtd_model& model, const std::string& file, const std::string& root, std::string& out) {
  out += "; Description of the DTD of " + write_comment_text(file) + ", written by " + program_name + ".\n";
  out += "; Document type " + model.doctype_name + ", outline from " + root + ".\n";
  size_t width = longest_entity_name(model);
  std::string xml = model.xml ? " --xml" : "";
  if (width <= default_tag_width) {  // skelmar warns about longer entity names unless -T says more
    out += "; Run skelmar with -Q" + xml + ": elements used in several places are repeated names.\n";
  } else {
    std::string option = "-T/" + std::to_string(width) + "/";
    out += "; Run skelmar with -Q '" + option + "'" + xml + ": elements used in several places are repeated\n";
    out += "; names, and entity names run to " + std::to_string(width) + " characters, more than skelmar's tag width.\n";
  }
  out += "; SGML declaration the DTD was read with: " + write_comment_text(model.sgml_declaration) + ".\n";
  if (model.xml)
    out += "; An XML DTD: skelmar --xml writes it back, for any XML parser.\n";
  else
    out += "; A parser that reads skelmar's DTD needs the same declaration.\n";
}
