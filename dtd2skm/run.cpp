// One run of dtd2skm: the command line, the DTD read, the document element chosen, and the
// sections of the description written in their order.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "description.h"
#include "dtd_reader.h"
#include "project_version.h"
#include "run.h"

namespace {

std::string fold_name(const std::string& name, bool fold) {
  std::string out = name;
  if (fold)
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The document element of the outline: -r, else the document type name, else the first element.
bool choose_root(const dtd_model& model, const std::string& requested, std::string& root) {
  if (!requested.empty()) {
    root = fold_name(requested, model.fold_general_names);
    auto found = model.elements.find(root);
    return found != model.elements.end() && found->second.declared;
  }
  auto found = model.elements.find(model.doctype_name);
  if (found != model.elements.end() && found->second.declared) {
    root = model.doctype_name;
    return true;
  }
  if (model.element_order.empty()) return false;
  root = model.element_order.front();
  return true;
}

int write_output(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write the description: %s\n", program_name, std::strerror(errno));
    return status_parse_error;
  }
  return 0;
}

}  // namespace

int run_dtd2skm(int argc, char** argv) {
  command_line line;
  line.request.program_name = program_name;
  if (int status = parse_command_line(argc, argv, line)) return status;
  if (line.help) {
    write_usage(stdout);
    return 0;
  }
  if (line.version) {
    std::printf("dtd2skm %s\n", project_version);
    return 0;
  }
  dtd_model& model = *new dtd_model;  // lives until the process ends
  if (read_dtd(line.request, model) != 0) return status_parse_error;
  std::string root;
  if (!choose_root(model, line.request.root, root)) {
    std::fprintf(stderr, "%s: %s\n", program_name,
                 line.request.root.empty() ? "the DTD declares no element"
                                           : ("-r " + line.request.root + ": the DTD declares no such element").c_str());
    return status_parse_error;
  }
  std::string out;
  write_header(model, line.request.file, root, out);
  write_outline(model, root, out);
  write_attribute_section(model, out);
  note_doctype_entity(model, root);
  write_entity_section(model, out);
  write_minimization_section(model, out);
  write_declaration_section(model, out);
  return write_output(out);
}
