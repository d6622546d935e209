// write_fuzz_corpus CASES_DIR EXAMPLES_DIR CORPUS_DIR: rebuilds the seed corpora of the two fuzz
// targets from the golden cases and the bundled examples (scripts/rebuild-fuzz-corpus runs it).
//
// skelmar (CORPUS_DIR/skelmar): a seed is one byte choosing an option set of fuzz/skelmar_fuzz.cpp
// and the description file after it. Each skelmar case whose input file is one of its files gives
// the seed "<case>-NN" behind the set of its output type (NN its number), and a second one behind
// the set that shares most option letters with its command line, when one shares any; both among
// the sets with the same long options as the command line (of those the sets have: --xml,
// --tree and --html; the others, such as --check, count for nothing). Each example
// gives "example_<name>-NN" behind every option set, so that no set is without seeds.
//
// dtdmerge (CORPUS_DIR/dtdmerge): a seed is the four-byte header of fuzz/dtdmerge_fuzz.cpp, the
// entity file and the input. Each dtdmerge case gives "<case>": the FS, RS and ORS assignments on
// its command line that the target can choose, "entity.ent" when the case has that file, and as
// input its file operands and standard input joined in the order of the command line. A seed of 40
// bytes or more (after the header) also gives "<case>-short-reads", read 7 bytes at a time. The
// seeds no case can make (kept_dtdmerge_seeds) are left as they are; every other file in the two
// folders is removed first. The kept seed of lines at the limit also gives
// "line_limit_edges-byte-reads", read one byte at a time as from a pipe that is written slowly.
//
// The cases of dtd2skm, which reads DTDs with the SGML parser, give no seeds.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "case_file.h"

namespace fs = std::filesystem;

namespace {

using case_file::golden_case;

// The option sets of fuzz/skelmar_fuzz.cpp, in its order (the first byte of a seed, modulo their
// number, is the index). The target splits a set at its blanks into arguments.
const std::vector<std::string> skelmar_option_sets = {
    "-D",    "-DC",   "-DP",   "-DM",       "-DGN",    "-DG",   "-S'|'O'?'", "-DVL",
    "-X",    "-A",    "-K",    "-Y",        "-YM",     "-YVG",  "-W",        "-Z",
    "-T'0'", "-T'30'", "-S''", "-O'+'NG",   "-ST'-4'", "-QE",   "-DCPMV",    "-KV",
    "--xml",    "--xml -X", "--xml -G",  "--xml -YM",        "--xml -NM",  "--xml -C",
    "--xml -P", "--xml -Q", "--xml -XV", "--xml -S'|'O'?'", "--tree",     "--tree -S'|'O'?'",
    "--html",   "--html --xml",
};

// The long options that some option set has; a command line's other long options are left out.
const std::set<std::string> fuzzed_long_options = {"--xml", "--tree", "--html"};

// The FS, RS and ORS choices of fuzz/dtdmerge_fuzz.cpp, in its order.
const std::vector<std::string> fs_choices = {"",     "FS=,",  "FS=\\t",     "FS=",
                                             "FS=i", "FS= ", "FS=[,;] *", "FS=("};
const std::vector<std::string> rs_choices = {"", "RS=;", "RS=\\0", "RS="};
const std::vector<std::string> ors_choices = {"", "ORS=", "ORS=\\r\\n", "ORS=;"};

// Made by hand, not from a case: inputs at the field and line limits, and a DTD that skelmar
// wrote from a generated description of 150 elements (also with CR LF line ends and in two files).
const std::set<std::string> kept_dtdmerge_seeds = {
    "field_limit_edges",
    "field_limit_edges_commas",
    "line_limit_edges",
    "generated_dtd_with_attributes",
    "generated_dtd_with_attributes-crlf",
    "generated_dtd_with_attributes-two_files",
};

constexpr std::size_t short_reads_from = 40;  // bytes after the header
constexpr unsigned char short_read_size = 7;

// Lines of up to 19000 bytes that arrive a byte at a time: the reader must go on from where it
// stopped in an unfinished line, not look at the line again after every read.
const std::string byte_reads_from = "line_limit_edges";

bool is_type_letter(char c) { return std::string("ADKWXYZ").find(c) != std::string::npos; }

// The option letters of a skelmar command line, upper case, with the values of O, S and T left
// out; type is the output-type letter that counts (the last one; D when there is none); and its
// long options that an option set can have.
struct option_letters {
  char type = 'D';
  std::set<char> others;
  std::set<std::string> long_options;
};

// The arguments of an option set: its parts between blanks.
std::vector<std::string> split_at_blanks(const std::string& options) {
  std::vector<std::string> args;
  for (std::size_t from = 0; from < options.size();) {
    const std::size_t blank = std::min(options.find(' ', from), options.size());
    args.push_back(options.substr(from, blank - from));
    from = blank + 1;
  }
  return args;
}

option_letters read_option_letters(const std::vector<std::string>& args) {
  option_letters letters;
  for (const std::string& arg : args) {
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {  // skelmar's test for a long option
      if (fuzzed_long_options.count(arg)) letters.long_options.insert(arg);
      continue;
    }
    if (arg.size() < 2 || arg[0] != '-') continue;
    for (std::size_t at = 1; at < arg.size(); ++at) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[at])));
      if (is_type_letter(c)) {
        letters.type = c;
        continue;
      }
      letters.others.insert(c);
      if (c == 'O' || c == 'S' || c == 'T') {
        if (at + 1 >= arg.size()) break;
        const std::size_t close = arg.find(arg[at + 1], at + 2);
        if (close == std::string::npos) break;
        at = close;
      }
    }
  }
  return letters;
}

// Among the sets with the command line's long options: the set of the output type with the fewest
// other letters (the output type alone, where there is such a set; ties: the first), and the set
// that shares most option letters with the command line (ties: the one of the same output type,
// then the one with fewer letters of its own, then the first), when it shares any and is another
// set.
std::vector<int> choose_option_sets(const std::vector<std::string>& args) {
  const option_letters wanted = read_option_letters(args);
  std::vector<int> chosen;
  std::size_t type_extra = 0;
  int best = -1;
  int best_shared = 0, best_same_type = 0, best_extra = 0;
  for (int index = 0; index < static_cast<int>(skelmar_option_sets.size()); ++index) {
    const option_letters set = read_option_letters(split_at_blanks(skelmar_option_sets[index]));
    if (set.long_options != wanted.long_options) continue;
    if (set.type == wanted.type && (chosen.empty() || set.others.size() < type_extra)) {
      chosen.assign(1, index);
      type_extra = set.others.size();
    }
    int shared = 0;
    for (char c : set.others) shared += static_cast<int>(wanted.others.count(c));
    const int same_type = set.type == wanted.type;
    const int extra = static_cast<int>(set.others.size()) - shared;
    if (shared == 0) continue;
    if (best < 0 || shared > best_shared || (shared == best_shared && same_type > best_same_type) ||
        (shared == best_shared && same_type == best_same_type && extra < best_extra)) {
      best = index;
      best_shared = shared;
      best_same_type = same_type;
      best_extra = extra;
    }
  }
  if (best >= 0 && (chosen.empty() || best != chosen.front())) chosen.push_back(best);
  return chosen;
}

// The input file of a skelmar command line: its first file argument, with ".skm" when its last
// part has no extension.
std::string input_name(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (!arg.empty() && arg[0] == '-') continue;
    const std::size_t part = arg.find_last_of("/\\[]:");
    const std::string last = part == std::string::npos ? arg : arg.substr(part + 1);
    return last.find('.') == std::string::npos ? arg + ".skm" : arg;
  }
  return "";
}

const std::string* find_file(const golden_case& c, const std::string& name) {
  for (const auto& [file_name, text] : c.files)
    if (file_name == name) return &text;
  return nullptr;
}

void write_seed(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out.flush()) {
    std::cerr << "write_fuzz_corpus: cannot write " << path << "\n";
    std::exit(1);
  }
}

std::string two_digits(int number) {
  return std::string(number < 10 ? "0" : "") + std::to_string(number);
}

void write_skelmar_seeds(const fs::path& folder, const std::string& name, const std::string& description,
                         const std::vector<int>& option_sets) {
  for (int index : option_sets) {
    const std::string option_byte(1, static_cast<char>(index));
    write_seed(folder / (name + "-" + two_digits(index)), option_byte + description);
  }
}

std::size_t choice_of(const std::vector<std::string>& choices, const std::vector<std::string>& args) {
  std::size_t chosen = 0;
  for (const std::string& arg : args)
    for (std::size_t index = 1; index < choices.size(); ++index)
      if (arg == choices[index]) chosen = index;
  return chosen;
}

bool is_assignment(const std::string& arg) {
  const std::size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  for (std::size_t at = 0; at < eq; ++at)
    if (!(std::isalnum(static_cast<unsigned char>(arg[at])) || arg[at] == '_')) return false;
  return !std::isdigit(static_cast<unsigned char>(arg[0]));
}

// The input of a dtdmerge case: its file operands and, for "-" or when no operand names a file or
// standard input, its standard input, joined in the order of the command line.
std::string dtdmerge_input(const golden_case& c) {
  std::string input;
  bool read_something = false;
  for (const std::string& arg : c.args) {
    if (arg == "-") {
      input += c.stdin_text;
      read_something = true;
    } else if (const std::string* text = is_assignment(arg) ? nullptr : find_file(c, arg)) {
      input += *text;
      read_something = true;
    }
  }
  if (!read_something) input += c.stdin_text;
  return input;
}

void write_dtdmerge_seeds(const fs::path& folder, const std::string& name, const golden_case& c) {
  const std::string* entity = find_file(c, "entity.ent");
  const std::size_t entity_size = entity ? entity->size() : 0;
  if (entity_size > 0xFFFF) return;
  unsigned char header[4] = {
      static_cast<unsigned char>(choice_of(fs_choices, c.args) | choice_of(rs_choices, c.args) << 3 |
                                 choice_of(ors_choices, c.args) << 5 | (entity ? 0x80 : 0)),
      0,
      static_cast<unsigned char>(entity_size & 0xFF),
      static_cast<unsigned char>(entity_size >> 8),
  };
  const std::string body = (entity ? *entity : "") + dtdmerge_input(c);
  write_seed(folder / name, std::string(reinterpret_cast<char*>(header), 4) + body);
  if (body.size() < short_reads_from) return;
  header[1] = short_read_size;
  write_seed(folder / (name + "-short-reads"), std::string(reinterpret_cast<char*>(header), 4) + body);
}

// The seed byte_reads_from (kept) with the same settings and operands, read one byte at a time.
void write_byte_reads_seed(const fs::path& folder) {
  std::string seed = run_program_test::read_file(folder / byte_reads_from);
  if (seed.size() < 4) {
    std::cerr << "write_fuzz_corpus: the kept seed " << byte_reads_from << " is missing\n";
    std::exit(1);
  }
  seed[1] = static_cast<char>((static_cast<unsigned char>(seed[1]) & 0xC0) | 1);
  write_seed(folder / (byte_reads_from + "-byte-reads"), seed);
}

void empty_folder(const fs::path& folder, const std::set<std::string>& kept) {
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(folder))
    if (!kept.count(entry.path().filename().string())) fs::remove_all(entry.path());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: write_fuzz_corpus CASES_DIR EXAMPLES_DIR CORPUS_DIR\n";
    return 2;
  }
  const fs::path cases_dir = argv[1];
  const fs::path examples_dir = argv[2];
  const fs::path skelmar_folder = fs::path(argv[3]) / "skelmar";
  const fs::path dtdmerge_folder = fs::path(argv[3]) / "dtdmerge";
  empty_folder(skelmar_folder, {});
  empty_folder(dtdmerge_folder, kept_dtdmerge_seeds);
  write_byte_reads_seed(dtdmerge_folder);

  std::vector<fs::path> case_paths;
  for (const auto& entry : fs::recursive_directory_iterator(cases_dir))
    if (entry.is_regular_file() && entry.path().extension() == ".case") case_paths.push_back(entry.path());
  std::sort(case_paths.begin(), case_paths.end());
  std::set<std::string> names;
  for (const fs::path& path : case_paths) {
    const std::string name = path.stem().string();
    if (!names.insert(name).second) {
      std::cerr << "write_fuzz_corpus: two cases are named " << name << "\n";
      return 1;
    }
    const golden_case c = case_file::parse_case(path, cases_dir);
    if (c.program == "dtdmerge") {
      write_dtdmerge_seeds(dtdmerge_folder, name, c);
    } else if (c.program == "skelmar") {
      if (const std::string* description = find_file(c, input_name(c.args)))
        write_skelmar_seeds(skelmar_folder, name, *description, choose_option_sets(c.args));
    }
  }

  std::vector<fs::path> examples;
  for (const auto& entry : fs::directory_iterator(examples_dir))
    if (entry.path().extension() == ".skm") examples.push_back(entry.path());
  std::sort(examples.begin(), examples.end());
  std::vector<int> every_option_set;
  for (int index = 0; index < static_cast<int>(skelmar_option_sets.size()); ++index)
    every_option_set.push_back(index);
  for (const fs::path& path : examples)
    write_skelmar_seeds(skelmar_folder, "example_" + path.stem().string(), run_program_test::read_file(path),
                        every_option_set);
  return 0;
}
