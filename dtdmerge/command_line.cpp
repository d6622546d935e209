// The command line: the leading arguments, and the assignment operands that change FS, RS and ORS.
#include "dtdmerge.h"

#include <cstring>

field_separator FS;
record_separator RS;
std::string ORS = "\n";

namespace {

bool is_octal_digit(unsigned char c) {
  return c >= '0' && c <= '7';
}

// The character a backslash and the letter c stand for, or 0 when c makes no escape.
char escaped_char(unsigned char c) {
  struct escape {
    char letter;
    char meaning;
  };
  constexpr escape escapes[] = {
      {'"', '"'},  {'/', '/'},  {'\\', '\\'}, {'a', '\a'}, {'b', '\b'},
      {'f', '\f'}, {'n', '\n'}, {'r', '\r'},  {'t', '\t'}, {'v', '\v'},
  };
  for (const escape& e : escapes)
    if (static_cast<unsigned char>(e.letter) == c) return e.meaning;
  return 0;
}

}  // namespace

void regex_deleter::operator()(regex_t* pattern) const {
  regfree(pattern);
  delete pattern;
}

// Arguments that begin with "-" (but are not "-") come before the operands; "--" ends them and
// any other is an option, which this program does not have.
leading_arguments scan_leading_arguments(int argc, char* const* argv) {
  int at = argc > 0 ? 1 : 0;
  for (; at < argc; ++at) {
    const char* argument = argv[at];
    if (argument[0] != '-' || argument[1] == '\0') break;
    if (std::strcmp(argument, "--") == 0) return {at + 1, -1};
    return {at, at};
  }
  return {at, -1};
}

// Turns backslash escapes into the characters they stand for: \" \/ \\ \a \b \f \n \r \t \v and
// one to three octal digits. A backslash before anything else stays, with what follows it, so
// that a regular expression such as \. keeps its meaning.
std::string decode_escapes(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\' || at + 1 == text.size()) {
      result += text[at];
      continue;
    }
    unsigned char next = static_cast<unsigned char>(text[at + 1]);
    if (is_octal_digit(next)) {
      int value = 0;
      std::size_t digits = 0;
      while (digits < 3 && at + 1 < text.size() && is_octal_digit(static_cast<unsigned char>(text[at + 1]))) {
        value = value * 8 + (text[at + 1] - '0');
        ++at;
        ++digits;
      }
      result += static_cast<char>(value & 0xFF);
      continue;
    }
    char meaning = escaped_char(next);
    if (meaning != 0) {
      result += meaning;
      ++at;
      continue;
    }
    result += '\\';
  }
  return result;
}

// FS: the single blank splits at runs of white space, another single character splits at that
// character, the empty text makes every character a field, a longer text is an extended regular
// expression. Returns false with the compiler's words in problem when the expression is bad.
bool choose_field_separator(std::string_view value, field_separator& result, std::string& problem) {
  field_separator chosen;
  if (value == " ") {
    result = chosen;
    return true;
  }
  if (value.empty()) {
    chosen.mode = split_mode::every_char;
    result = chosen;
    return true;
  }
  if (value.size() == 1) {
    chosen.mode = split_mode::single_char;
    chosen.literal = value[0];
    result = chosen;
    return true;
  }
  std::unique_ptr<regex_t, regex_deleter> pattern(new regex_t);
  std::string source(value);
  int failure = regcomp(pattern.get(), source.c_str(), REG_EXTENDED);
  if (failure != 0) {
    char words[256];
    regerror(failure, pattern.get(), words, sizeof words);
    delete pattern.release();  // regcomp failed: there is nothing to regfree
    problem = words;
    return false;
  }
  chosen.mode = split_mode::regex;
  chosen.pattern = std::shared_ptr<regex_t>(pattern.release(), regex_deleter{});
  result = chosen;
  return true;
}

// RS: the empty text means paragraph mode; otherwise its first character ends a record.
record_separator choose_record_separator(std::string_view value) {
  record_separator result;
  if (value.empty()) {
    result.paragraph = true;
    return result;
  }
  result.terminator = value[0];
  return result;
}

// An operand NAME=VALUE; it takes effect where it stands among the operands. Names other than
// FS, RS and ORS are accepted and change nothing.
void apply_assignment(std::string_view operand) {
  std::size_t equals = operand.find('=');
  std::string_view name = operand.substr(0, equals);
  std::string value = decode_escapes(operand.substr(equals + 1));
  if (name == "FS") {
    std::string problem;
    if (!choose_field_separator(value, FS, problem))
      stop_run(stop_reason::bad_field_separator, value, problem);
    return;
  }
  if (name == "RS") {
    RS = choose_record_separator(value);
    return;
  }
  if (name == "ORS") ORS = value;
}

void reset_settings() {
  FS = field_separator{};
  RS = record_separator{};
  ORS = "\n";
}
