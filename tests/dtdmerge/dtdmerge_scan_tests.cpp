// The copy of plain lines scans 64 bytes at a time, in one of several ways (one byte at a time,
// AVX2, AVX-512); each way that this processor has is run here in-process, with whole blocks
// read at once and with short reads, on inputs made to put every kind of line at every place of
// a window and across the end of the reader's block: id and idref rows, lines that begin with i
// but are not such rows, leading blanks across windows, the ends of "doctype" with and without
// the word between them, doctype lines, lines around the longest the copy takes, and NUL bytes;
// and lines of the longest length the filter takes, read one byte at a time as from a pipe that
// is written slowly. The expected output is made from the filter's rules, line by line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "dtdmerge.h"
#include "run_program.h"

namespace {

using run_program_test::read_file;
using run_program_test::scratch_folder;
using run_program_test::write_file;

const std::string id_row = "                         id           ID        #IMPLIED\n";
const std::string idref_row = "                         idref        IDREF     #IMPLIED\n";
const std::string entity_text = "<!ENTITY % e1 \"(a)\" >\n<!ENTITY % e2 \"(b)\" >\n";

struct scan_choice {
  const char* name;
  window_scan scan;
};

const scan_choice scans[] = {
    {"portable", window_scan::portable}, {"avx2", window_scan::avx2}, {"avx512", window_scan::avx512}};

struct outcome {
  std::string out;
  std::string err;
  int status = 0;
};

// A test input: its lines, each ended by end (RS and ORS are both end), and an optional last
// line without an end.
struct input_lines {
  std::vector<std::string> lines;
  char end = '\n';
  std::string unended;  // written after the last end when not empty
};

std::string text_of(const input_lines& input) {
  std::string text;
  for (const std::string& line : input.lines) text += line + input.end;
  return text + input.unended;
}

// Fields 1 and 3 at the default FS: a line end that is not end splits fields too.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : line + ' ') {
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  return fields;
}

// What the rules give for the input read from "in.dtd" with entity.ent present.
outcome expected_run(const input_lines& input) {
  std::vector<std::string> lines;
  const std::string text = text_of(input);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t stop = text.find(input.end, start);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  outcome result;
  bool entity_copied = false;
  std::size_t read = 0;
  for (const std::string& line : lines) {
    const char* problem = nullptr;
    if (line.size() > max_line_chars)
      problem = "line too long: limit 19000";
    else if (input.end != '\0' && line.find('\0') != std::string::npos)
      problem = "file is binary";
    if (problem != nullptr) {
      result.err = "dtdmerge: input lines read: " + std::to_string(read) + ", file \"in.dtd\": " + problem + "\n";
      result.status = 1;
      return result;
    }
    ++read;
    const std::vector<std::string> fields = fields_of(line);
    if (fields.size() >= 3 && fields[2] == "doctype") {
      result.out += line + input.end;
      if (!entity_copied) {
        std::string entity = entity_text;
        for (char& c : entity)
          if (c == '\n') c = input.end;
        result.out += entity;
      }
      entity_copied = true;
    } else if (!fields.empty() && fields[0] == "id") {
      result.out += id_row;
    } else if (!fields.empty() && fields[0] == "idref") {
      result.out += idref_row;
    } else {
      result.out += line + input.end;
    }
  }
  return result;
}

// One in-process run of dtdmerge on the input in a scratch folder that holds entity.ent.
outcome run_dtdmerge_on(const input_lines& input) {
  scratch_folder folder;
  write_file(folder.work / "in.dtd", text_of(input));
  std::string entity = entity_text;
  for (char& c : entity)
    if (c == '\n') c = input.end;
  write_file(folder.work / "entity.ent", entity);
  const std::string out_path = (folder.scratch / "out").string();
  const std::string err_path = (folder.scratch / "err").string();
  int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_EQ(chdir(folder.work.c_str()), 0);
  std::vector<std::string> args{"dtdmerge"};
  if (input.end != '\n') {
    const std::string end = input.end == '\0' ? std::string("\\0") : std::string(1, input.end);
    args.push_back("RS=" + end);
    args.push_back("ORS=" + end);
  }
  args.push_back("in.dtd");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  outcome result;
  result.status = run_dtdmerge(static_cast<int>(args.size()), argv.data(), out_fd, err_fd);
  if (fcntl(out_fd, F_GETFD) != -1) close(out_fd);  // the run closes it at its end
  close(err_fd);
  EXPECT_EQ(fchdir(home), 0);
  close(home);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

// Runs the input with each way of scanning and each read size (0: whole blocks); every run must
// give what the rules give.
void expect_rules_hold(const std::string& what, const input_lines& input,
                       const std::vector<std::size_t>& read_sizes = {0, 37}) {
  const outcome expected = expected_run(input);
  for (const scan_choice& scan : scans) {
    if (!choose_window_scan(scan.scan)) continue;
    for (std::size_t read_size : read_sizes) {
      SCOPED_TRACE(what + ", scan " + scan.name + ", read size " + std::to_string(read_size));
      set_read_size(read_size);
      const outcome got = run_dtdmerge_on(input);
      EXPECT_EQ(got.status, expected.status);
      EXPECT_EQ(got.err, expected.err);
      if (got.out != expected.out) {
        std::size_t at = 0;
        while (at < got.out.size() && at < expected.out.size() && got.out[at] == expected.out[at]) ++at;
        ADD_FAILURE() << "outputs differ at byte " << at << "; sizes " << got.out.size() << " and "
                      << expected.out.size();
      }
    }
  }
  set_read_size(0);
  choose_window_scan(window_scan::widest);
}

// Lines of every kind the scan tells apart, with the blank that stands for a line break when the
// line end is another character.
std::vector<std::string> kinds_of_lines(char end) {
  const std::string blank = end == '\n' ? " " : "\n";
  return {
      "                         id           CDATA          #REQUIRED",
      "                         idref        CDATA          #IMPLIED",
      "\tid more",
      blank + "idref" + blank,
      "   in the",
      "idrefs",
      "id",
      "idref",
      "id,",
      "xid",
      "i",
      "",
      "   \t ",
      std::string(70, ' ') + "id x",
      std::string(63, ' ') + "idref",
      std::string(64, ' ') + "ix",
      "dxxxxxe ddddddeeeeee d",
      "doxxxxe dooooeeeeeee d",
      "idref" + std::string(70, ' ') + "doxxxxe",
      "id" + std::string(60, ' ') + "id idref " + std::string(60, ' ') + "x",
      "\t \t \t \t \t    \t id",
      std::string(30, ' ') + "x id",
      "  idx",
      "ii id",
      "a doctype",
      "<!ENTITY % doctype \"memo\"\t-- Document type GI -->",
      "id x doctype",
      "id" + std::string(7990, ' ') + "x",
      "idref" + std::string(7995, ' '),
      "idref" + std::string(7996, ' '),
      "i" + std::string(8005, 'y'),
      std::string(7999, 'z') + " id",
  };
}

// The kinds of lines after a first line of each length from 0 to 130, so that each of them
// starts at every place of a window.
input_lines every_place(char end) {
  input_lines input;
  input.end = end;
  const std::vector<std::string> kinds = kinds_of_lines(end);
  for (std::size_t lead = 0; lead <= 130; ++lead) {
    input.lines.push_back(std::string(lead, 'x'));
    input.lines.insert(input.lines.end(), kinds.begin(), kinds.end());
  }
  return input;
}

TEST(plain_line_scan, every_kind_of_line_at_every_place_of_a_window) {
  expect_rules_hold("line break", every_place('\n'));
  input_lines unended = every_place('\n');
  unended.unended = "   id";
  expect_rules_hold("line break, a last line without one", unended);
  expect_rules_hold("RS and ORS ;", every_place(';'));
  expect_rules_hold("RS and ORS NUL", every_place('\0'));
}

// The reader reads 256 KiB at once: lines that make one line straddle the end of the first
// block, its text place bytes before the end.
input_lines across_block_end(const std::string& line, std::size_t place) {
  constexpr std::size_t block = 256 * 1024;
  input_lines input;
  std::size_t size = 0;
  const std::size_t wanted = block - place;  // where line is to start
  while (size + 100 < wanted) {
    input.lines.push_back(std::string(60, 'f') + " idx " + std::string(34, 'g'));
    size += 100;
  }
  input.lines.push_back(std::string(wanted - size - 1, 'h'));
  input.lines.push_back(line);
  input.lines.push_back("                         id           CDATA          #REQUIRED");
  input.lines.push_back("after");
  return input;
}

TEST(plain_line_scan, lines_across_the_end_of_a_block) {
  const std::string doctype_line = "<!ENTITY % doctype \"memo\"\t-- Document type GI -->";
  for (std::size_t place : {std::size_t{1}, std::size_t{11}, std::size_t{12}, std::size_t{13}, std::size_t{15},
                            std::size_t{17}, std::size_t{18}, std::size_t{30}, std::size_t{64}}) {
    const std::string where = std::to_string(place) + " bytes before the end";
    expect_rules_hold("doctype line " + where, across_block_end(doctype_line, place));
    expect_rules_hold("id row " + where, across_block_end(std::string(20, ' ') + "id x", place));
    expect_rules_hold("the ends of doctype " + where, across_block_end("a b dxxxxxe", place));
  }
}

// A NUL byte at column column of a line that comes after a line of lead bytes.
input_lines nul_at(std::size_t lead, std::size_t column, char end) {
  input_lines input;
  input.end = end;
  input.lines = {"plain", "  id x", std::string(lead, 'x'), "idref"};
  input.lines.push_back(std::string(column, ' ') + '\0' + " id");
  input.lines.push_back("never read");
  return input;
}

TEST(plain_line_scan, nul_bytes_at_every_place_of_a_window) {
  for (std::size_t lead : {std::size_t{0}, std::size_t{17}, std::size_t{63}, std::size_t{64}}) {
    for (std::size_t column : {0, 1, 2, 6, 7, 30, 63, 64, 65, 127, 128, 200}) {
      const std::string where = "lead " + std::to_string(lead) + ", column " + std::to_string(column);
      expect_rules_hold("NUL, " + where, nul_at(lead, column, '\n'));
      expect_rules_hold("NUL as the line end, " + where, nul_at(lead, column, '\0'));
    }
  }
}

// A line of the longest length the filter takes, text padded with fill before its last word.
std::string longest_line(const std::string& text, char fill, const std::string& last_word) {
  return text + std::string(max_line_chars - text.size() - last_word.size(), fill) + last_word;
}

// Each read brings one byte, so every long line stays unfinished for thousands of reads: the
// reader goes on where it stopped in it, and the copy of plain lines takes up the lines after it.
TEST(short_reads, lines_of_the_longest_length_arriving_a_byte_at_a_time) {
  input_lines input;
  input.lines = {
      "a",
      longest_line("", 'x', ""),
      longest_line("  id", ' ', "CDATA #IMPLIED"),
      "  idref x",
      longest_line("<!ENTITY % doctype \"", 'm', "\" >"),
      "  id y",
      longest_line("", 'i', " z"),
      "b",
  };
  expect_rules_hold("longest lines", input, {1});
  input.unended = longest_line("  idref", ' ', "x");
  expect_rules_hold("longest lines, the last without a line end", input, {1});
  input.unended.clear();
  input.lines.push_back(std::string(max_line_chars + 1, 'y'));
  input.lines.push_back("never read");
  expect_rules_hold("a line one byte too long after the longest lines", input, {1});
}

}  // namespace
