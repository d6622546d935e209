// The XML DTD: the description as an external DTD subset in XML 1.0 syntax, written through the
// DTD layout of the skeleton DTD in its columns. What XML cannot say is written as the nearest
// thing XML has, with a warning at the description line that said it. The names, the parameter
// entities and the three kinds of declaration have files of their own; this one runs them.
#include "dtd/xml_writer.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "dtd/dtd_layout.h"
#include "dtd/xml_places.h"
#include "dtd/xml_watch.h"
#include "sections.h"

const xml_declaration_watcher* xml_watcher = nullptr;
line_writer xml_declaration;
model_names xml_model_names;

namespace {

// A text that may stand in a comment: "--" may not, nor a "-" at its end.
bool fits_comment(std::string_view text) {
  return text.find("--") == std::string_view::npos && (text.empty() || text.back() != '-');
}

std::string output_file_name() {
  const std::size_t slash = file_out.find_last_of("/\\");
  return slash == std::string::npos ? file_out : file_out.substr(slash + 1);
}

bool is_plain_file_name(const std::string& name) {
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
          c == '-'))
      return false;
  return !name.empty() && fits_comment(name);
}

void write_xml_header() {
  put_text(fd_out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  if (!element0) return;
  const std::string root = element_xml_name(element0->name);
  const std::string file = output_file_name();
  std::string note;  // how a document names the DTD, where the names fit into a comment
  if (!root.empty() && fits_comment(root) && is_plain_file_name(file))
    note = "     A document names it with <!DOCTYPE " + root + " SYSTEM \"" + file + "\">\n";
  write_caution_comment(fd_out, "XML DTD", note);
  write_head_comments(fd_out);
}

void prepare_xml_names() {
  xml_model_names.element = element_xml_name;
  xml_model_names.reference = resolve_reference;
  give_element_names();
  collect_parameter_entities();
}

}  // namespace

void write_xml_dtd() {
  prepare_xml_names();
  warn_about_xml_minimization();
  set_comment_rewrite(xml_comment_line);
  if (has_comments()) attach_comments(xml_declaring_sources());
  write_xml_header();
  write_xml_entity_declarations();
  write_xml_elements();
  write_xml_attributes();
  set_comment_rewrite(nullptr);
  print_xml_warnings();
}

void write_xml_entities() {
  prepare_xml_names();
  set_comment_rewrite(xml_comment_line);
  if (has_comments()) {
    attach_comments(xml_declaring_sources());
    write_head_comments(fd_out);
  }
  write_xml_entity_declarations();
  write_trailing_comments(xml_sections, fd_out);
  set_comment_rewrite(nullptr);
  print_xml_warnings();
}

void reset_xml_writer() {
  xml_declaration = line_writer{};
  reset_xml_places();
  reset_xml_names();
  reset_parameter_entities();
  reset_entity_declarations();
  reset_xml_modular();
  xml_model_names = model_names{};
}
