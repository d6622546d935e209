// One run of dtd2skm: the command line, then, in a child process kept within the parse limits,
// the DTD read, the document element chosen and the sections of the description made in their
// order; the child writes the description to standard output only when all of that went well.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "check/parse_child.h"
#include "description.h"
#include "dtd_reader.h"
#include "modular.h"
#include "project_version.h"
#include "run.h"

namespace {

constexpr std::size_t description_room = std::size_t{4} << 20;  // DocBook's description: 1.6 MB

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

// The whole description in one go, past the buffer of stdout (empty: the parent flushed it
// before the child was made).
int write_output(const std::string& text) {
  if (!write_whole(STDOUT_FILENO, text.data(), text.size())) {
    std::fprintf(stderr, "%s: cannot write the description: %s\n", program_name, std::strerror(errno));
    return status_parse_error;
  }
  return 0;
}

void tell(const std::string& text) { std::fprintf(stderr, "%s: %s\n", program_name, text.c_str()); }

// What the read ran into besides the parser's messages: a cap, the error limit.
void tell_outcome(const reader_outcome& outcome) {
  if (!outcome.long_entity.empty())
    tell("the text of entity " + outcome.long_entity + " is longer than the " +
         std::to_string(longest_entity_text >> 20) + " Mi characters that dtd2skm takes");
  if (outcome.stopped()) tell(too_large_text(reader_limits_text()));
  else if (outcome.error_limit) tell("the parser stopped after " + std::to_string(parse_error_limit) + " errors");
}

// The child's part: the DTD read and the description written.
int describe_dtd(int, void* context) {
  const command_line& line = *static_cast<const command_line*>(context);
  dtd_model& model = *new dtd_model;  // lives until the process ends
  reader_outcome& outcome = *new reader_outcome;
  if (read_dtd(line.request, model, outcome) != 0) {
    tell_outcome(outcome);
    return status_parse_error;
  }
  std::string root;
  if (!choose_root(model, line.request.root, root)) {
    tell(line.request.root.empty() ? "the DTD declares no element"
                                   : "-r " + line.request.root + ": the DTD declares no such element");
    return status_parse_error;
  }
  if (!check_description_texts(model)) {
    tell("the DTD has texts that a description cannot hold: no description written");
    return status_parse_error;
  }
  std::string out;
  // Room for the largest descriptions at the start, where doubling it would touch twice the
  // pages: room that the description does not fill costs address space only.
  out.reserve(description_room);
  write_header(model, line.request.file, root, out);
  if (line.modular) {
    note_doctype_entity(model, root);
    write_modular_description(model, model.source, root, out);
    return write_output(out);
  }
  if (!write_outline(model, root, out)) return status_parse_error;
  write_attribute_section(model, out);
  note_doctype_entity(model, root);
  write_entity_section(model, out);
  write_minimization_section(model, out);
  write_declaration_section(model, out);
  return write_output(out);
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
  std::string sent;  // stays empty: the child writes the description itself
  int status = 0;
  switch (run_parse_child(describe_dtd, &line, sent, status)) {
    case child_end::not_started:
      tell(std::string("cannot start the parser: ") + std::strerror(errno));
      return status_parse_error;
    case child_end::limit_reached:
      tell(too_large_text(reader_limits_text()));
      return status_parse_error;
    case child_end::output_closed:
      // Standard output is a pipe that nobody reads: the program ends as the child did.
      std::signal(SIGPIPE, SIG_DFL);
      std::raise(SIGPIPE);
      return status_parse_error;
    case child_end::finished:
      break;
  }
  return status;
}
