// Soundness of --check: random descriptions go through the check and through the real path (the
// run, dtdmerge with -G, then onsgmls -s -p on the DTD under LC_ALL=C). The check must find an
// error exactly when the run fails or onsgmls rejects the DTD (a message of type E, Q or X), and
// it must write no file.
//
// usage: soundness SKELMAR DTDMERGE COUNT [FIRST_SEED [tally|tally-valid]]
// With "tally" (of the cases meant to be valid alone: "tally-valid"), it also counts the numbers of the messages that rejected a DTD, with the first
// words of each, so that the checker can be taught to say each one in its own words.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../run_program.h"
#include "random_description.h"

namespace {

using namespace run_program_test;

random_case make_random_case(std::uint32_t seed) {
  dice d(seed);
  return random_sgml_case(d);
}

struct verdicts {
  bool check_error = false;
  bool real_error = false;
  std::string why;  // what each path said, for the report of a disagreement
  std::string parser_messages;  // onsgmls's standard error
};

struct tally_entry {
  unsigned long count = 0;
  std::uint32_t seed = 0;  // the first case that gave it
  std::string text;        // its words in the C locale
};

// Counts the rejecting messages of onsgmls -n ("onsgmls:FILE:LINE:COL:MODULE.NUMBER:T: TEXT").
void tally_messages(const std::string& messages, std::uint32_t seed, std::map<unsigned, tally_entry>& tally) {
  std::size_t at = 0;
  while (at < messages.size()) {
    std::size_t end = messages.find('\n', at);
    if (end == std::string::npos) end = messages.size();
    const std::string line = messages.substr(at, end - at);
    at = end + 1;
    for (const char* type : {":E: ", ":Q: ", ":X: "}) {
      const std::size_t mark = line.find(type);
      if (mark == std::string::npos) continue;
      const std::size_t field = line.rfind(':', mark - 1);
      const std::size_t dot = line.find('.', field);
      if (field == std::string::npos || dot == std::string::npos || dot > mark) continue;
      const unsigned number = static_cast<unsigned>(std::strtoul(line.c_str() + dot + 1, nullptr, 10));
      tally_entry& entry = tally[number];
      if (entry.count++ == 0) {
        entry.seed = seed;
        entry.text = line.substr(mark + 1);
      }
    }
  }
}

// True when onsgmls's messages hold one of type E, Q or X ("onsgmls:FILE:LINE:COL:T: ...").
bool onsgmls_rejects(const std::string& messages) {
  std::size_t at = 0;
  while (at < messages.size()) {
    std::size_t end = messages.find('\n', at);
    if (end == std::string::npos) end = messages.size();
    const std::string line = messages.substr(at, end - at);
    at = end + 1;
    for (const char* type : {":E: ", ":Q: ", ":X: "})
      if (line.find(type) != std::string::npos) return true;
  }
  return false;
}

run_request request_for(const std::string& program, const std::string& name, std::vector<std::string> args) {
  run_request request;
  request.program = program;
  request.name = name;
  request.args = std::move(args);
  return request;
}

bool only_description_left(const scratch_folder& folder) {
  for (const auto& entry : fs::directory_iterator(folder.work))
    if (entry.path().filename() != "d.skm") return false;
  return true;
}

bool run_case(const std::string& skelmar, const std::string& dtdmerge, std::uint32_t seed,
              verdicts& result) {
  const random_case made = make_random_case(seed);
  scratch_folder folder;
  write_file(folder.work / "d.skm", made.description);

  run_request check = request_for(skelmar, "skelmar", made.options);
  check.args.insert(check.args.begin(), "--check");
  check.args.push_back("d.skm");
  const run_result checked = run_program(folder, check);
  result.why = "--check status " + std::to_string(checked.status) + "\n" + checked.err;
  if (checked.status != 0 && checked.status != 1) return false;
  if (!only_description_left(folder)) {
    result.why += "--check left a file behind\n";
    return false;
  }
  result.check_error = checked.status == 1;

  run_request run = request_for(skelmar, "skelmar", made.options);
  run.args.push_back("d.skm");
  const run_result ran = run_program(folder, run);
  result.why += "run status " + std::to_string(ran.status) + "\n" + ran.out + ran.err;
  if (ran.status != 0) {
    result.real_error = true;
    return true;
  }
  std::string dtd = "d.dtd";
  if (made.merged) {
    run_request merge = request_for(dtdmerge, "dtdmerge", {"d.dtd"});
    const run_result merged = run_program(folder, merge);
    write_file(folder.work / "m.dtd", merged.out);
    dtd = "m.dtd";
  }
  run_request parse = request_for("onsgmls", "onsgmls", {"-s", "-p", "-n", dtd});
  parse.env.push_back("LC_ALL=C");
  parse.wrapped = false;
  const run_result parsed = run_program(folder, parse);
  result.why += "onsgmls:\n" + parsed.err;
  result.parser_messages = parsed.err;
  result.real_error = onsgmls_rejects(parsed.err);
  return true;
}

void show_case(std::uint32_t seed, const verdicts& result) {
  const random_case made = make_random_case(seed);
  std::printf("seed %u, options:", seed);
  for (const std::string& option : made.options) std::printf(" %s", option.c_str());
  std::printf("\n--- description\n%s--- check says %s, the real path says %s\n%s\n", made.description.c_str(),
              result.check_error ? "error" : "no error", result.real_error ? "error" : "no error",
              result.why.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: soundness SKELMAR DTDMERGE COUNT [FIRST_SEED [tally|tally-valid]]\n");
    return 2;
  }
  const std::string skelmar = fs::absolute(argv[1]).string();
  const std::string dtdmerge = fs::absolute(argv[2]).string();
  const unsigned long count = std::strtoul(argv[3], nullptr, 10);
  const std::uint32_t first = argc > 4 ? static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 1;
  const std::string tally_of = argc > 5 ? argv[5] : "";
  const bool tally_wanted = tally_of == "tally" || tally_of == "tally-valid";
  std::map<unsigned, tally_entry> tally;
  unsigned long rejected = 0;
  unsigned long valid_cases = 0;
  unsigned long valid_rejected = 0;
  unsigned long failed = 0;
  for (unsigned long i = 0; i < count; ++i) {
    const std::uint32_t seed = first + static_cast<std::uint32_t>(i);
    verdicts result;
    const bool ran = run_case(skelmar, dtdmerge, seed, result);
    if (tally_wanted && (tally_of == "tally" || make_random_case(seed).valid))
      tally_messages(result.parser_messages, seed, tally);
    if (ran && result.check_error == result.real_error) {
      rejected += result.real_error;
      if (make_random_case(seed).valid) {
        ++valid_cases;
        valid_rejected += result.real_error;
      }
      continue;
    }
    show_case(seed, result);
    if (++failed == 5) break;
  }
  for (const auto& [number, entry] : tally)
    std::printf("message %u: %lu times, first at seed %u: %s\n", number, entry.count, entry.seed, entry.text.c_str());
  std::printf("%lu cases from seed %u: %lu with an error, %lu clean (of %lu cases meant to be valid, %lu clean), "
              "%lu disagreements\n",
              count, first, rejected, count - rejected - failed, valid_cases, valid_cases - valid_rejected, failed);
  return failed ? 1 : 0;
}
