// libFuzzer target: whole dtdmerge runs in-process on arbitrary bytes. The first four bytes
// choose the run:
//
//   byte 0, bits 0-2   FS: default, ",", TAB, "" (every character), "i", " ", "[,;] *", "(" (bad)
//           bits 3-4   RS: default, ";", NUL, "" (paragraphs)
//           bits 5-6   ORS: default, "", CR LF, ";"
//           bit 7      "entity.ent" exists
//   byte 1, bits 0-5   the most bytes one read asks for (0: as many as fit), so that lines
//                      cross the ends of reads anywhere even in short inputs
//           bits 6-7   the operands: the input file; the input cut in two files at its middle;
//                      "--" and the file; a file that does not exist, then the file
//   bytes 2-3          the length of "entity.ent" (low byte first), taken from the bytes after
//                      the header when the file exists; the rest is the input
//
// The input's size modulo 3 chooses how the copy of plain lines scans 64 bytes at once: one
// byte at a time, with AVX2, or with AVX-512 (where the processor has them).
//
// The seed corpus in fuzz/corpus/dtdmerge holds the inputs and entity files of the golden cases
// behind the header nearest to each case's operands (the larger ones also with short reads), and
// a few inputs at the line and field limits (one of them also read a byte at a time) and from a
// generated DTD.
//
// Where the settings are simple enough (FS neither a regular expression nor bad, RS not
// paragraph mode), the run's standard output, standard error and status are also compared
// with what a plain line-by-line reading of the filter's rules gives, so that a fault in the
// block reader or in the copying of whole runs of lines shows as a crash.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "dtdmerge.h"

namespace {

constexpr const char* fs_choices[] = {nullptr, "FS=,", "FS=\\t", "FS=", "FS=i", "FS= ", "FS=[,;] *", "FS=("};
constexpr const char* rs_choices[] = {nullptr, "RS=;", "RS=\\0", "RS="};
constexpr const char* ors_choices[] = {nullptr, "ORS=", "ORS=\\r\\n", "ORS=;"};

// The settings as plain values, for the reference reading.
constexpr char fs_chars[] = {' ', ',', '\t', 0, 'i', ' '};  // 0: every character a field
constexpr char rs_chars[] = {'\n', ';', '\0'};
constexpr std::string_view ors_texts[] = {"\n", "", "\r\n", ";"};

constexpr std::string_view id_row = "                         id           ID        #IMPLIED\n";
constexpr std::string_view idref_row = "                         idref        IDREF     #IMPLIED\n";

struct outcome {
  std::string out;
  std::string err;
  int status = 0;
};

std::vector<std::string_view> split_lines(std::string_view text, char rs) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find(rs, start);
    if (stop == std::string_view::npos) stop = text.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return lines;
}

struct line_fields {
  std::size_t count = 0;
  std::string_view field1;
  std::string_view field3;
};

line_fields split_fields(std::string_view line, char fs) {
  std::vector<std::string_view> fields;
  if (fs == ' ') {
    std::size_t at = 0;
    for (;;) {
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\n')) ++at;
      if (at == line.size()) break;
      std::size_t start = at;
      while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\n') ++at;
      fields.push_back(line.substr(start, at - start));
    }
  } else if (fs == 0) {
    for (std::size_t at = 0; at < line.size(); ++at) fields.push_back(line.substr(at, 1));
  } else if (!line.empty()) {
    std::size_t start = 0;
    for (;;) {
      std::size_t stop = line.find(fs, start);
      if (stop == std::string_view::npos) stop = line.size();
      fields.push_back(line.substr(start, stop - start));
      if (stop == line.size()) break;
      start = stop + 1;
    }
  }
  line_fields result;
  result.count = fields.size();
  if (fields.size() >= 1) result.field1 = fields[0];
  if (fields.size() >= 3) result.field3 = fields[2];
  return result;
}

// The run-stopping problem of a line of the input or of "entity.ent", or nothing.
const char* line_problem(std::string_view line, char rs) {
  if (line.size() > 18998) return "line too long: limit 19000";
  if (rs != '\0' && line.find('\0') != std::string_view::npos) return "file is binary";
  return nullptr;
}

outcome stopped(outcome result, std::size_t lines_read, const char* file, const char* text) {
  result.err += "dtdmerge: input lines read: " + std::to_string(lines_read) + ", file \"" + file + "\": " + text + "\n";
  result.status = 1;
  return result;
}

struct input_file {
  std::string name;
  std::string_view text;
};

// The filter's rules, one line at a time, over the input files in turn.
outcome expected_run(const std::vector<input_file>& inputs, bool entity_exists, std::string_view entity, char fs,
                     char rs, std::string_view ors) {
  outcome result;
  bool entity_copied = false;
  std::size_t lines_read = 0;
  for (const input_file& input : inputs) {
    for (std::string_view line : split_lines(input.text, rs)) {
      if (const char* problem = line_problem(line, rs)) return stopped(result, lines_read, input.name.c_str(), problem);
      ++lines_read;
      line_fields fields = split_fields(line, fs);
      if (fields.count > 4000)
        return stopped(result, lines_read, input.name.c_str(), "Too many fields (LIMIT: 4000)");
      if (fields.field3 == "doctype") {
        result.out.append(line).append(ors);
        if (!entity_exists || entity_copied) continue;
        for (std::string_view entity_line : split_lines(entity, rs)) {
          if (const char* problem = line_problem(entity_line, rs))
            return stopped(result, lines_read, "entity.ent", problem);
          result.out.append(entity_line).append(ors);
        }
        entity_copied = true;
      } else if (fields.field1 == "id") {
        result.out += id_row;
      } else if (fields.field1 == "idref") {
        result.out += idref_row;
      } else {
        result.out.append(line).append(ors);
      }
    }
  }
  return result;
}

void write_whole_file(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
}

std::string read_whole_file(const char* name) {
  std::string text;
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) std::abort();
  char chunk[65536];
  for (std::size_t count; (count = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, count);
  std::fclose(file);
  return text;
}

int open_for_output(const char* name) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  return fd;
}

// The run closes its output at a normal end only.
void close_if_open(int fd) {
  if (fcntl(fd, F_GETFD) != -1) close(fd);
}

// Each run happens in a folder of its own under /tmp; the fuzzer's current directory is given
// back after every run, so that corpus and artifact paths relative to it keep their meaning.
std::string work_folder;
int home_folder = -1;

void remove_work_folder() {
  for (const char* name : {"in.dtd", "a.dtd", "b.dtd", "entity.ent", "out", "err"}) std::remove((work_folder + "/" + name).c_str());
  rmdir(work_folder.c_str());
}

void report_difference(const char* what, const std::string& got, const std::string& wanted) {
  std::size_t at = 0;
  while (at < got.size() && at < wanted.size() && got[at] == wanted[at]) ++at;
  std::fprintf(stderr, "dtdmerge_fuzz: %s differs at byte %zu (%zu bytes, expected %zu)\n", what, at, got.size(),
               wanted.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/dtdmerge-fuzz.XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  work_folder = pattern;
  home_folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home_folder < 0) std::abort();
  std::atexit(remove_work_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const unsigned fs_choice = data[0] & 7;
  const unsigned rs_choice = (data[0] >> 3) & 3;
  const unsigned ors_choice = (data[0] >> 5) & 3;
  const bool entity_exists = (data[0] & 0x80) != 0;
  const unsigned read_size = data[1] & 0x3F;
  const unsigned operand_shape = data[1] >> 6;
  std::size_t entity_size = entity_exists ? std::size_t{data[2]} | std::size_t{data[3]} << 8 : 0;
  const std::uint8_t* rest = data + 4;
  std::size_t rest_size = size - 4;
  if (entity_size > rest_size) entity_size = rest_size;

  if (chdir(work_folder.c_str()) != 0) std::abort();
  if (entity_exists)
    write_whole_file("entity.ent", rest, entity_size);
  else
    unlink("entity.ent");
  std::string_view input(reinterpret_cast<const char*>(rest + entity_size), rest_size - entity_size);
  std::vector<input_file> inputs;
  if (operand_shape == 1) {
    inputs.push_back({"a.dtd", input.substr(0, input.size() / 2)});
    inputs.push_back({"b.dtd", input.substr(input.size() / 2)});
  } else {
    inputs.push_back({"in.dtd", input});
  }
  for (const input_file& file : inputs)
    write_whole_file(file.name.c_str(), reinterpret_cast<const std::uint8_t*>(file.text.data()), file.text.size());

  std::vector<std::string> args{"dtdmerge"};
  if (operand_shape == 2) args.emplace_back("--");
  for (const char* assignment : {fs_choices[fs_choice], rs_choices[rs_choice], ors_choices[ors_choice]})
    if (assignment != nullptr) args.emplace_back(assignment);
  if (operand_shape == 3) args.emplace_back("missing.dtd");
  for (const input_file& file : inputs) args.push_back(file.name);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  set_read_size(read_size);
  // Each way of scanning 64 bytes at once gets a share of the inputs (the widest one where the
  // processor lacks the chosen one).
  constexpr window_scan scans[] = {window_scan::portable, window_scan::avx2, window_scan::avx512};
  if (!choose_window_scan(scans[size % 3])) choose_window_scan(window_scan::widest);
  int out_fd = open_for_output("out");
  int err_fd = open_for_output("err");
  int status = run_dtdmerge(static_cast<int>(args.size()), argv.data(), out_fd, err_fd);
  close_if_open(out_fd);
  close(err_fd);

  std::string out = read_whole_file("out");
  std::string err = read_whole_file("err");
  if (fchdir(home_folder) != 0) std::abort();

  if (fs_choice >= 6 || rs_choice >= 3) return 0;
  std::string_view entity(reinterpret_cast<const char*>(rest), entity_size);
  outcome wanted;
  if (operand_shape == 3) {
    wanted.err = "dtdmerge: input file \"missing.dtd\": No such file or directory\n";
    wanted.status = 1;
  }
  outcome rules = expected_run(inputs, entity_exists, entity, fs_chars[fs_choice], rs_chars[rs_choice], ors_texts[ors_choice]);
  wanted.out = rules.out;
  wanted.err += rules.err;
  wanted.status = std::max(wanted.status, rules.status);
  if (status == wanted.status && out == wanted.out && err == wanted.err) return 0;
  std::fprintf(stderr, "dtdmerge_fuzz: status %d, expected %d\n", status, wanted.status);
  report_difference("standard output", out, wanted.out);
  report_difference("standard error", err, wanted.err);
  std::fprintf(stderr, "dtdmerge_fuzz: standard error was: %s\n", err.c_str());
  std::abort();
}
