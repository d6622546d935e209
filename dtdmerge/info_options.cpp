// The two options the program answers: --help prints the usage on standard output and --version
// the program's name and the project's version. The run then ends without reading anything.
#include "dtdmerge.h"

#include "project_version.h"

namespace {

constexpr std::string_view help_option = "--help";
constexpr std::string_view version_option = "--version";

// The usage after its first line, which names the program as invoked.
constexpr std::string_view usage_body =
    " [--] [file | - | name=value]...\n"
    "Copies the files, or the standard input, to the standard output. After the first\n"
    "line whose third word is \"doctype\" it inserts the lines of entity.ent, and it\n"
    "replaces each line whose first word is \"id\" or \"idref\" by a row that declares\n"
    "the attribute ID or IDREF with the default #IMPLIED.\n"
    "\n"
    "  -           the standard input, at this place among the operands\n"
    "  name=value  sets FS, RS or ORS (as in awk) for the operands after it\n"
    "  --          ends the options: an operand after it may begin with \"-\"\n"
    "  --help      prints this text\n"
    "  --version   prints the program's name and version\n";

std::string info_text;  // what the answer writes; it stays until the output is finished

}  // namespace

// The answer to an option argument: --help and --version are written through the writer, so
// that a failed write is reported like every other, and the run ends with 0; any other option
// is refused. Returns the exit status.
int answer_option(const char* argument) {
  const std::string_view option = argument;
  if (option != help_option && option != version_option) return reject_option(argument);
  if (option == help_option) {
    info_text = "Usage: " + program_name;
    info_text += usage_body;
  } else {
    info_text = "dtdmerge ";
    info_text += project_version;
    info_text += "\n";
  }
  write_copied_lines(info_text);
  finish_output();
  return 0;
}
