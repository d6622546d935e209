// The command line, the start and end of a run, and the run's sequence of steps.
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "check/check.h"
#include "description_limits.h"
#include "diagnostics.h"
#include "functions.h"
#include "modular.h"
#include "generators/html_reference.h"
#include "places.h"
#include "sections.h"
#include "skelmar.h"

std::int16_t verbose = 0;
std::int16_t quiet = 0;
std::int16_t list_elem = 0;
std::int16_t long_names = 0;
std::int16_t short_ref = 0;
std::int16_t entity_file = 0;
std::int16_t entity_elements = 0;
std::int16_t minimize = 0;
std::int16_t SGML_declaration = 0;
std::int16_t tag_width = default_tag_width;
std::int16_t type_output = type_dtd;
std::string minimization = " - - ";
std::string default_separator = ",";
std::string default_occurrance;
const std::string file_entity = "entity.ent";
std::vector<delimited_option> delimited_options;
const std::string ptitle = "SKELMAR V2.3";
const std::string pdate = "Mar 07 1995";
std::string file_in;
std::string file_out;

namespace {

// Parts of the input name, kept from the first file argument until the output name is derived.
std::string in_drive;
std::string in_dir;
std::string in_name;
std::string in_ext;
std::int16_t input_seen = 0;

void write_dtd_run() {
  write_skeleton_dtd();
  exit_skelmar();
}

// One row per output type: the option letter that chooses it, the code it stores, whether it
// also sets quiet, the extension of a derived output name, the generator that writes it, and the
// one that writes it with --xml (null: the output has no XML form); and what --check adds for it
// to the warnings about the description, without and with --xml (null: nothing).
struct output_type {
  char letter;
  std::int16_t code;
  bool quiet;
  const char* extension;
  void (*generator)();
  void (*xml_generator)();
  output_checker checker;
  output_checker xml_checker;
};

constexpr output_type output_types[] = {
    {'A', type_app, false, ".app", write_app_file, nullptr, nullptr, nullptr},
    {'D', type_dtd, false, ".dtd", write_dtd_run, write_xml_dtd, add_sgml_dtd_findings, add_xml_dtd_findings},
    {'X', type_entities, false, ".dtd", write_entities, write_xml_entities, nullptr, nullptr},
    {'K', type_omni, false, ".xom", write_omni_program, nullptr, nullptr, nullptr},
    {'Y', type_dd, false, ".sgm", write_dd, nullptr, nullptr, nullptr},
    {'W', type_awk_refs, true, ".awk", write_awk_program, nullptr, add_awk_findings, nullptr},
    {'Z', type_awk_names, true, ".awk", write_awk_program, nullptr, add_awk_findings, nullptr},
    {'\0', type_html, false, ".html", write_html_reference, write_html_reference, add_sgml_dtd_findings,
     add_xml_dtd_findings},  // --html, no letter: checked as the DTD it describes
};

const output_type& lookup_output_type(std::int16_t code) {
  for (const output_type& type : output_types)
    if (type.code == code) return type;
  return output_types[1];  // only the option letters store codes, all of them listed above
}

// The output type that an option letter chooses, or null for a letter of another kind.
const output_type* find_output_letter(char letter) {
  for (const output_type& type : output_types)
    if (type.letter == letter) return &type;
  return nullptr;
}

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

namespace {

// The rule under the usage screen: the horizontal line of code page 437 (code 0xC4), shown as
// U+2500 on a UTF-8 console.
std::string usage_rule() {
  constexpr int rule_width = 76;
  const char* piece = console_is_utf8() ? "\u2500" : "\xC4";
  std::string rule;
  for (int i = 0; i < rule_width; ++i) rule += piece;
  return rule + "\n";
}

// Waits for one keystroke, unechoed and without Enter, when a person sits at the console.
void wait_for_key() {
  if (!isatty(STDIN_FILENO)) return;
  termios saved {};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    char key = 0;
    if (read(STDIN_FILENO, &key, 1) < 0) key = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
}

constexpr const char* usage_flags[] = {
    "-A\t Output .APP file instead of DTD \n",
    "-C\t Default SGML Decl.\n",
    "-E\t Show elements.\n",
    "-G\t Gen. Entity content models\n",
    "-K\t Gen. OmniMark Program\n",
    "-L\t Flag long names\n",
    "-M\t End tag minimization\n",
    "-N\t Gen. Entity Elements\n",
    "-O'cc'\t Set default occurs to cc \n",
    "-P\t Include <p> short ref\n",
    "-Q\t Quiet mode.\n",
    "-S'cc'\t Set default separator to cc \n",
    "-T'nn'\t Set max tag len to n\n",
    "-V\t Verbose mode.\n",
    "-W\t Gen. AWK Entity Replacement Prog.\n",
    "-Y       Gen. Data Dictionary\n",
    "-X       Write Entity entries only\n",
    "-Z\t Gen. AWK Replacement Prog.\n",
};

constexpr const char* usage_notice =
    "  skelmar turns a description file (an indented outline of element\n"
    "  names, then optional <ATTRIBUTES> and <ENTITIES> sections) into a\n"
    "  skeleton DTD or one of its companion files.\n"
    "  Exit status: 0 after a completed run, 1 after any error.\n";

// After the help screen: the sections of a description file, each by its marker.
constexpr const char* help_sections =
    "\n"
    "  A description file has five sections, each after a marker line that\n"
    "  starts in the first column: the outline first (or after <ELEMENTS>),\n"
    "  then in any order <ATTRIBUTES>, <ENTITIES>, <MINIMIZATION> and\n"
    "  <DECLARATIONS> (lines copied into the DTD as they stand).\n";

void usage() { write_usage(true); }

}  // namespace

// The usage screen. With pause it is the classic screen of a bad command line, which waits for a
// key after the flags; without, it is the help screen, which lists the long options there.
void write_usage(bool pause) {
  put_text(stdout, "\n" + ptitle + "\t" + pdate + "\n");
  put_text(stdout, "\n");
  put_text(stdout, "Usage:   skelmar [-flags] file_in file_out\n\n");
  put_text(stdout, "Where:\n");
  put_text(stdout, "flags are:\n");
  for (const char* line : usage_flags) put_text(stdout, line);
  if (pause) {
    put_text(stdout, "Press <Enter> to continue...");
    std::fflush(stdout);
    wait_for_key();
    put_text(stdout, "\n");
  } else {
    write_long_options();
  }
  put_text(stdout, "file_in  is the input filename\n");
  put_text(stdout, "file_out is the output filename\n\n");
  put_text(stdout, "\n\n\n\n\n\n\n\n\n\n");
  put_text(stdout, usage_rule());
  put_text(stdout, usage_notice);
  if (!pause) put_text(stdout, help_sections);
}

namespace {

std::size_t extract_string(char delimiter, const std::string& source, std::size_t from,
                           std::string& destination) {
  destination.clear();
  for (std::size_t i = from; i < source.size() && source[i] != delimiter; ++i)
    destination += source[i];
  return destination.size();
}

void process_1char_options(const std::string& letters) {
  std::size_t i = 0;
  while (i < letters.size()) {
    char letter = upper_ascii(letters[i++]);
    if (const output_type* type = find_output_letter(letter)) {
      type_output = type->code;
      if (type->quiet) quiet = 1;
      continue;
    }
    switch (letter) {
      case 'C': SGML_declaration = 1; break;
      case 'E': list_elem = 1; break;
      case 'G': entity_file = 1; break;
      case 'L': long_names = 1; break;
      case 'M': minimization = " - o "; minimize = 1; break;
      case 'N': entity_elements = 1; break;
      case 'P': short_ref = 1; break;
      case 'Q': quiet = 1; break;
      case 'V': verbose = 1; break;
      case 'O':
      case 'S':
      case 'T': {
        std::string value;
        char delimiter = 0;
        bool closed = false;
        if (i < letters.size()) {
          delimiter = letters[i];
          i += 1 + extract_string(delimiter, letters, i + 1, value) + 1;
          closed = i <= letters.size();
        }
        delimited_options.push_back(delimited_option{letter, delimiter, value, closed});
        if (letter == 'O') default_occurrance = value;
        if (letter == 'S') default_separator = value;
        if (letter == 'T') tag_width = read_tag_width(value);
        break;
      }
      default:
        usage();
        fatal(stdout, 1, "");
    }
  }
}

void process_file_args(const char* argument) {
  if (!argument) {
    file_out = in_drive + in_dir + in_name + lookup_output_type(type_output).extension;
    return;
  }
  if (input_seen) {
    file_out = argument;
    return;
  }
  fnsplit(argument, in_drive, in_dir, in_name, in_ext);
  if (in_ext.empty()) in_ext = ".skm";
  file_in = in_drive + in_dir + in_name + in_ext;
  input_seen = 1;
}

void parse_cmd_line_options(int argc, char** argv) {
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.size() > 2 && argument.compare(0, 2, "--") == 0) {
      if (const int taken = process_long_option(argument, i + 1 < argc ? argv[i + 1] : nullptr)) {
        i += taken - 1;
        continue;
      }
    }
    if (!argument.empty() && argument[0] == '-') {
      process_1char_options(argument.substr(1));
      continue;
    }
    process_file_args(argv[i]);
    ++files;
  }
  if (files == 0) {
    put_text(stdout, "parse_cmd_line_options: No files specified!\n");
    usage();
    fatal(stdout, 1, "");
  }
  if (files > 2) fatal(stdout, 1, "parse_cmd_line_options: Too many files!\n");
  if (files == 1) process_file_args(nullptr);
  const output_type& type = lookup_output_type(type_output);
  settle_xml_options(type.letter, type.xml_generator != nullptr);
}

void init_skelmar() {
  put_text(stdout, "\n" + ptitle + "\n" + pdate + "\n\n");
  open_input();
  open_outputs();  // while the input is open, so that it can refuse the input file as an output
  load_whole_description();
}

// The run that writes the output of the chosen type.
void write_output() {
  init_skelmar();
  if (verbose) {
    dump_elements();
    dump_entities();
    dump_attributes();
  }
  const output_type& type = lookup_output_type(type_output);
  (xml_output ? type.xml_generator : type.generator)();
  close_outputs();
  put_text(stdout, "End of run.\n");
}

void reset_settings() {
  delimited_options.clear();
  verbose = quiet = list_elem = long_names = short_ref = 0;
  entity_file = entity_elements = minimize = SGML_declaration = 0;
  tag_width = default_tag_width;
  type_output = type_dtd;
  minimization = " - - ";
  default_separator = ",";
  default_occurrance.clear();
  file_in.clear();
  file_out.clear();
  in_drive.clear();
  in_dir.clear();
  in_name.clear();
  in_ext.clear();
  input_seen = 0;
}

}  // namespace

void reset_skelmar() {
  reset_settings();
  reset_outputs();
  reset_reader();
  reset_elements();
  reset_attributes();
  reset_entities();
  reset_content_models();
  reset_dtd_writer();
  reset_minimization();
  reset_declarations();
  reset_switches();
  reset_switch_states();
  reset_comments();
  reset_groups();
  reset_model_references();
  reset_name_groups();
  reset_declared_content_references();
  reset_attribute_sets();
  reset_entity_names();
  reset_line_loop();
  reset_places();
  reset_long_options();
  reset_xml_writer();
}

int run_skelmar(int argc, char** argv) {
  int status = 0;
  try {
    reset_skelmar();
    parse_cmd_line_options(argc, argv);
    const output_type& type = lookup_output_type(type_output);
    if (check_description)
      status = run_check(xml_output ? type.xml_checker : type.checker);
    else if (print_tree)
      run_tree();
    else
      write_output();
    const int console = check_console();
    if (status == 0) status = console;
  } catch (const run_end& end) {
    status = end.status;
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    put_text(stdout, "Could not malloc() - out of memory\n");
    status = 1;
  }
  close_input();
  close_unfinished_outputs();
  std::fflush(stderr);
  std::fflush(stdout);
  return status;
}

// Leading blanks, an optional sign, then digits up to the first other character; the low 16 bits
// of the number are kept. The number is clamped first, so a huge value cannot overflow.
std::int16_t read_tag_width(const std::string& value) {
  constexpr long long clamp = std::numeric_limits<std::int32_t>::max();
  std::size_t i = 0;
  while (i < value.size() && value[i] == ' ') ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  long long number = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    if (number <= clamp) number = number * 10 + (value[i] - '0');
  if (number > clamp) number = clamp;
  if (negative) number = -number;
  auto bits = static_cast<std::uint16_t>(static_cast<unsigned long long>(number) & 0xFFFFu);
  return static_cast<std::int16_t>(bits >= 0x8000u ? static_cast<int>(bits) - 0x10000 : bits);
}
