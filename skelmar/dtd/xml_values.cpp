// XML names, declared values, defaults and literals.
#include "dtd/xml_values.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Reads the UTF-8 sequence at text[at]; 0 when it is not a valid one (an overlong form, a
// surrogate, a code past U+10FFFF or a cut sequence).
std::size_t read_utf8(std::string_view text, std::size_t at, std::uint32_t& code) {
  // Plain char may be signed, so bytes go through unsigned char; otherwise 0x80 and up would
  // compare as negative and every range test below would fail.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  std::uint32_t least = 0;
  // C0 and C1 are left out because they could only begin overlong forms. They fall to the last
  // branch, as do stray continuation bytes (80 to BF) and F5 and above.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    least = 0x10000;
  } else {
    return 0;
  }
  // This must precede the loop, which reads the following bytes unchecked. From here on code may
  // hold a partial value when 0 is returned, so callers use it only with a nonzero length.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 2 * 64 + 2 = 130, then
    // 130 * 64 + 44 = 8364, which is U+20AC.
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  // The lead byte alone does not rule these out: E0 9F BF gives 0x7FF, below least; ED A0 80 gives
  // the surrogate 0xD800; F4 90 80 80 gives 0x110000.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool in(std::uint32_t code, std::uint32_t low, std::uint32_t high) { return code >= low && code <= high; }

// XML 1.0 fifth edition, production 4. A DTD knows no namespaces, so that a name with a colon
// (xml:lang, xlink:href) is one name, as XML 1.0 reads it.
bool is_name_start(std::uint32_t c) {
  return in(c, 'A', 'Z') || in(c, 'a', 'z') || c == '_' || c == ':' || in(c, 0xC0, 0xD6) || in(c, 0xD8, 0xF6) ||
         in(c, 0xF8, 0x2FF) || in(c, 0x370, 0x37D) || in(c, 0x37F, 0x1FFF) || in(c, 0x200C, 0x200D) ||
         in(c, 0x2070, 0x218F) || in(c, 0x2C00, 0x2FEF) || in(c, 0x3001, 0xD7FF) ||
         in(c, 0xF900, 0xFDCF) || in(c, 0xFDF0, 0xFFFD) || in(c, 0x10000, 0xEFFFF);
}

// Production 4a.
bool is_name_char(std::uint32_t c) {
  return is_name_start(c) || c == '-' || c == '.' || in(c, '0', '9') || c == 0xB7 ||
         in(c, 0x300, 0x36F) || in(c, 0x203F, 0x2040);
}

// Production 2: the characters a document may hold.
bool is_xml_char(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || in(c, 0x20, 0xD7FF) || in(c, 0xE000, 0xFFFD) ||
         in(c, 0x10000, 0x10FFFF);
}

// Shared test behind is_xml_name and is_xml_name_token; first_too holds the first character to the
// stricter name start set. Empty text and malformed UTF-8 fail either way.
bool is_name_text(std::string_view text, bool first_too) {
  if (text.empty()) return false;
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t code = 0;
    const std::size_t length = read_utf8(text, at, code);
    if (!length) return false;
    // The condition groups as (at == 0 && first_too) ? ... : ..., so "-a" passes as a token but
    // fails as a name.
    if (at == 0 && first_too ? !is_name_start(code) : !is_name_char(code)) return false;
    at += length;
  }
  return true;
}

// Every character that XML does not allow where it stands becomes "_"; a name gets a "_" in
// front when it starts with a character that only a later one may be.
std::string nearest_name_text(std::string_view name, bool first_too) {
  // The result passes is_name_text with the same first_too. With it set, "1a" becomes "_1a", while
  // "+a" becomes "_a", since the replaced "+" already supplies a valid start.
  std::string out;
  for (std::size_t at = 0; at < name.size();) {
    std::uint32_t code = 0;
    const std::size_t length = read_utf8(name, at, code);
    const bool start = out.empty() && first_too;
    if (length && (start ? is_name_start(code) : is_name_char(code)))
      out.append(name.substr(at, length));
    else if (length && start && is_name_char(code))
      out.append("_").append(name.substr(at, length));
    else
      out += '_';
    // A well-formed character that is not allowed gives one "_" however many bytes it has; in a
    // malformed sequence one byte is skipped at a time, so it can give several.
    at += length ? length : 1;
  }
  // An empty name would be no name at all, so it becomes "_" as well.
  return out.empty() ? "_" : out;
}

// Works on ASCII letters only, independent of locale, and changes byte for byte: offsets found in
// the original text hold in the result, which xml_declared_value relies on.
std::string upper_ascii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// Strips spaces only; tabs and line ends stay. The result is a view into the caller's characters
// and lives no longer than they do.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

struct keyword_mapping {
  const char* sgml;
  const char* xml;  // null: XML has the same keyword
};

// Keywords stand here in upper case because the lookup is exact and callers pass the word through
// upper_ascii first.
constexpr keyword_mapping declared_values[] = {
    {"CDATA", nullptr},      {"ID", nullptr},         {"IDREF", nullptr},    {"IDREFS", nullptr},
    {"ENTITY", nullptr},     {"ENTITIES", nullptr},   {"NMTOKEN", nullptr},  {"NMTOKENS", nullptr},
    {"NAME", "NMTOKEN"},     {"NUMBER", "NMTOKEN"},   {"NUTOKEN", "NMTOKEN"}, {"NAMES", "NMTOKENS"},
    {"NUMBERS", "NMTOKENS"}, {"NUTOKENS", "NMTOKENS"},
};

// #FIXED is absent because a literal follows it; xml_default_value handles it by itself.
constexpr keyword_mapping default_keywords[] = {
    {"#IMPLIED", nullptr},
    {"#REQUIRED", nullptr},
    {"#CURRENT", "#IMPLIED"},
    {"#CONREF", "#IMPLIED"},
};

const keyword_mapping* lookup_keyword(const keyword_mapping* table, std::size_t size, const std::string& word) {
  for (std::size_t i = 0; i < size; ++i)
    if (word == table[i].sgml) return &table[i];
  return nullptr;
}

// The values of a name token group, however they were joined.
std::vector<std::string> group_values(std::string_view group, bool& other_connector) {
  // Parentheses part values just as connectors do, and empty pieces are dropped, so "(a||b)" gives
  // a and b. other_connector is only ever set to true here; the caller must start it at false.
  std::vector<std::string> values;
  std::string value;
  const auto end_value = [&] {
    if (!value.empty()) values.push_back(value);
    value.clear();
  };
  for (char c : group) {
    if (c == ',' || c == '&') other_connector = true;
    if (c == ' ' || c == '|' || c == ',' || c == '&' || c == '(' || c == ')')
      end_value();
    else
      value += c;
  }
  // Needed for a group without its closing parenthesis, and for xml_value_group, which passes the
  // text cut off before it; the last value would otherwise be lost.
  end_value();
  return values;
}

xml_value xml_value_group(std::string_view value) {
  xml_value out;
  bool other_connector = false;
  // Without a ")" close is npos and substr takes the whole text, so an unclosed group is still
  // converted; the final finding test reports it.
  const std::size_t close = value.find(')');
  std::vector<std::string> values = group_values(value.substr(0, close), other_connector);
  std::vector<std::string> kept;
  std::string changed;
  for (std::string& each : values) {
    if (!is_xml_name_token(each)) {
      std::string token = nearest_name_text(each, false);
      changed += (changed.empty() ? "" : ", ") + each + " as " + token;
      // The corrected token replaces the original before the duplicate check, because two
      // different values can become the same one: "(a+|a*)" gives a_ twice and is written "(a_)".
      each = token;
    }
    bool seen = false;
    for (const std::string& k : kept) seen = seen || k == each;
    if (!seen) kept.push_back(each);
  }
  // An enumeration needs at least one value, so "()" falls back to CDATA. This is the one result
  // that does not start with "(", which xml_declared_value tests before it puts NOTATION in front.
  if (kept.empty()) {
    out.text = "CDATA";
    out.finding = "the group " + std::string(value) + " holds no value: declared CDATA";
    return out;
  }
  out.text = "(";
  for (std::size_t i = 0; i < kept.size(); ++i) out.text += (i ? "|" : "") + kept[i];
  out.text += ")";
  // Only one reason is reported, the first that applies: "(a,b,a)" is written "(a|b)" and reported
  // for its connector, not for the repeated a.
  if (!changed.empty())
    out.finding = "values that are not XML name tokens are written " + changed;
  else if (other_connector)
    out.finding = "XML separates the values of a group with |: written as " + out.text;
  else if (kept.size() != values.size())
    out.finding = "a value stands twice in the group: written as " + out.text;
  else if (close == std::string_view::npos || !trim_blanks(value.substr(close + 1)).empty())
    out.finding = "the group " + std::string(value) + " is written as " + out.text;
  return out;
}

bool is_token_list(std::string_view text, bool names) {
  bool any = false;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    // With no further blank, find gives npos and min turns it into the end of the text. After
    // trailing blanks end equals at, so no empty token is tested and the loop stops.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) {
      std::string_view token = text.substr(at, end - at);
      if (names ? !is_xml_name(token) : !is_xml_name_token(token)) return false;
      any = true;
    }
    at = end;
  }
  // A text that is empty or all blanks holds no token, and so is not a list.
  return any;
}

// Does the value suit the declared value? Only what the DTD can be judged by: enumerations,
// and the form of tokens and names.
bool value_fits(const std::string& value, std::string_view declared) {
  // The value is the converted text between the quotes, its references not expanded. A default of
  // "&x;" thus fails for NMTOKEN, because "&" is no name character, but is accepted for CDATA.
  const std::string_view trimmed = trim_blanks(value);
  // declared is already in XML's form, so its values can be split again and compared exactly, case
  // included: " b " suits "(a|b)", "B" does not.
  if (!declared.empty() && declared[0] == '(') {
    bool other = false;
    for (const std::string& each : group_values(declared, other))
      if (each == trimmed) return true;
    return false;
  }
  if (declared == "NMTOKEN") return is_xml_name_token(trimmed);
  if (declared == "NMTOKENS") return is_token_list(trimmed, false);
  if (declared == "IDREF" || declared == "ENTITY") return is_xml_name(trimmed);
  if (declared == "IDREFS" || declared == "ENTITIES") return is_token_list(trimmed, true);
  return true;
}

// A character reference, "&#digits;" or "&#xhex;", to a character XML allows.
bool is_character_reference(std::string_view inside) {
  // inside is what stands between "&" and ";", with the "#" still on it.
  if (inside.empty() || inside[0] != '#') return false;
  inside.remove_prefix(1);
  // Only a small x marks hexadecimal; the digits after it may be in either case.
  const bool hex = !inside.empty() && inside[0] == 'x';
  if (hex) inside.remove_prefix(1);
  // Eight digits fit in 32 bits in either base (at most 0xFFFFFFFF), so the sum below cannot wrap
  // around to an allowed character. Leading zeros count towards the limit.
  if (inside.empty() || inside.size() > 8) return false;
  std::uint32_t code = 0;
  for (char c : inside) {
    const auto u = static_cast<unsigned char>(c);
    std::uint32_t digit = 0;
    if (in(u, '0', '9'))
      digit = u - '0';
    else if (hex && in(u, 'a', 'f'))
      digit = u - 'a' + 10;
    else if (hex && in(u, 'A', 'F'))
      digit = u - 'A' + 10;
    else
      return false;
    // For "#x26" the code goes from 2 to 2 * 16 + 6 = 38, the ampersand.
    code = code * (hex ? 16 : 10) + digit;
  }
  return is_xml_char(code);
}

bool is_predefined_entity(std::string_view name) {
  return name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
}

// at stands on "&" or "%": does a reference that XML takes start there?
bool starts_reference(std::string_view text, std::size_t at, const entity_test& known) {
  // The next semicolon may be far away and belong to ordinary text; the name test then rejects
  // what lies between, as in "a & b;", where " b" is no name.
  const std::size_t semicolon = text.find(';', at + 1);
  if (semicolon == std::string_view::npos) return false;
  const std::string_view inside = text.substr(at + 1, semicolon - at - 1);
  // Must come before the name test, which "#" would fail. A "%" has no numeric form.
  if (text[at] == '&' && is_character_reference(inside)) return true;
  if (!is_xml_name(inside)) return false;
  // An empty test function accepts any well-formed name, so known is called only when it holds
  // something. The predefined entities need no declaration and pass without it.
  return (text[at] == '&' && is_predefined_entity(inside)) || !known || known(inside);
}

// SGML's references to function characters, "&#RE;" and the others, which XML does not have: what
// XML means by the character, as an SGML parser reads it (a record start is ignored). at stands
// on "&"; the reference's length, or 0 when none starts there.
struct function_reference {
  const char* name;
  const char* xml;
};

// The line feed and tab are written as references because an XML parser turns the bare characters
// into spaces when it normalizes an attribute value.
constexpr function_reference function_references[] = {
    {"RE", "&#10;"}, {"RS", ""}, {"TAB", "&#9;"}, {"SPACE", " "},
};

std::size_t function_reference_at(std::string_view text, std::size_t at, const char*& xml) {
  if (text.compare(at, 2, "&#") != 0) return 0;
  const std::size_t semicolon = text.find(';', at + 2);
  if (semicolon == std::string_view::npos) return 0;
  // Names match in any case. A numeric reference such as "&#10;" matches no row, gives 0 and is
  // left for starts_reference to judge.
  const std::string name = upper_ascii(text.substr(at + 2, semicolon - at - 2));
  for (const function_reference& each : function_references)
    if (name == each.name) {
      xml = each.xml;
      // The length counts from "&" through the semicolon: for "&#RE;" at offset 0 the semicolon is
      // at 4, so 5. xml is set only on this path.
      return semicolon + 1 - at;
    }
  return 0;
}

// The characters of a literal between its quotes, as XML takes them: the delimiters that start
// no reference as character references, characters XML does not allow as U+FFFD. general and
// parameter tell which entities a reference may name; with parameter null a "%" is a character.
std::string xml_literal_text(std::string_view text, char quote, const entity_test* general,
                             const entity_test* parameter, std::string& what) {
  // A parameter test also marks the text as an entity value rather than an attribute value, which
  // decides about "<" below.
  const bool percent_too = parameter != nullptr;
  std::string out;
  // Each branch consumes input and continues, so a character is handled once and inserted
  // references are not scanned again. what is overwritten at each change: the last one is
  // reported.
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    // quoted_literal ends a quoted text at its first matching quote, so this applies to text that
    // came without quotes.
    if (c == quote) {
      out += quote == '"' ? "&#34;" : "&#39;";
      what = "a quote inside the value is written as a character reference";
      ++at;
      continue;
    }
    const char* function_text = nullptr;
    // Must run before the reference test, which would reject "&#RE;" and leave "&#38;#RE;" in the
    // output.
    if (const std::size_t length = c == '&' ? function_reference_at(text, at, function_text) : 0) {
      out += function_text;
      what = "XML has no function character references (&#RE; a line feed, &#RS; a record start, which is "
             "ignored, &#TAB;, &#SPACE;)";
      at += length;
      continue;
    }
    // A null general becomes an empty test, which lets every well-formed entity name through.
    if ((c == '&' && !starts_reference(text, at, general ? *general : entity_test())) ||
        (c == '%' && percent_too && !starts_reference(text, at, *parameter))) {
      out += c == '&' ? "&#38;" : "&#37;";
      what = "a " + std::string(1, c) + " that starts no reference is written as a character reference";
      // Only the delimiter is replaced and what follows is read as ordinary text: "AT&T" becomes
      // "AT&#38;T".
      ++at;
      continue;
    }
    // Entity values keep their "<", since they may hold markup.
    if (c == '<' && !percent_too) {
      out += "&#60;";
      what = "XML allows no < in an attribute value: written as &#60;";
      ++at;
      continue;
    }
    std::uint32_t code = 0;
    const std::size_t length = read_utf8(text, at, code);
    if (!length || !is_xml_char(code)) {
      out += "\xEF\xBF\xBD";
      what = "a character that XML does not allow is replaced by U+FFFD";
      at += length ? length : 1;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

// A quoted literal as XML writes it, from a text that should be one.
xml_value quoted_literal(std::string_view text, const entity_test* general, const entity_test* parameter) {
  // Always gives a literal with both quotes, so callers can strip the first and last character
  // without checking the length.
  xml_value out;
  text = trim_blanks(text);
  std::string_view inside = text;
  char quote = '"';
  if (!text.empty() && (text[0] == '"' || text[0] == '\'')) {
    quote = text[0];
    const std::size_t close = text.find(quote, 1);
    if (close == std::string_view::npos) {
      inside = text.substr(1);
      out.finding = "the literal has no closing quote: one is added";
    } else {
      // The length leaves out both quotes: in "ab" with its quotes, close is 3 and the two
      // characters from 1 are taken.
      inside = text.substr(1, close - 1);
      if (close + 1 < text.size())
        out.finding = "the text after the closing quote is left out";
    }
  } else {
    // Single quotes are chosen when the text holds only double ones, which then need no escaping.
    // If it holds both, double quotes stay and the inner ones become "&#34;".
    if (inside.find('"') != std::string_view::npos && inside.find('\'') == std::string_view::npos) quote = '\'';
    out.finding = "XML needs a quoted value";
  }
  std::string what;
  const std::string body = xml_literal_text(inside, quote, general, parameter, what);
  // A problem with the quotes takes precedence over one inside the text; the latter is still
  // corrected, but not mentioned.
  if (out.finding.empty()) out.finding = what;
  out.text = std::string(1, quote) + body + quote;
  if (!out.finding.empty()) out.finding += ": written as " + out.text;
  return out;
}

}  // namespace

bool is_xml_name(std::string_view name) { return is_name_text(name, true); }

bool is_xml_name_token(std::string_view token) { return is_name_text(token, false); }

std::string nearest_xml_name(std::string_view name) { return nearest_name_text(name, true); }

bool is_xml_entity_name(std::string_view name) {
  return is_xml_name(name) && name.find(':') == std::string_view::npos;
}

// nearest_xml_name keeps colons, so they are replaced afterwards. "_" may stand anywhere in a
// name, so the result is still one: "a:b" becomes "a_b".
std::string nearest_xml_entity_name(std::string_view name) {
  std::string out = nearest_xml_name(name);
  for (char& c : out)
    if (c == ':') c = '_';
  return out;
}

xml_value xml_declared_value(std::string_view value) {
  const std::string_view trimmed = trim_blanks(value);
  if (!trimmed.empty() && trimmed[0] == '(') return xml_value_group(trimmed);
  const std::string word = upper_ascii(trimmed);
  // NOTATION and its group of notation names, as XML has it too.
  const std::size_t group = trimmed.find('(');
  // word and trimmed have equal lengths, so one offset serves both. The blank before the group is
  // optional and case is ignored: "notation(a|b)" becomes "NOTATION (a|b)".
  if (group != std::string_view::npos && trim_blanks(word.substr(0, group)) == "NOTATION") {
    xml_value out = xml_value_group(trimmed.substr(group));
    // When the group held no value the result is already CDATA and must stay without the prefix.
    if (out.text[0] == '(') out.text = "NOTATION " + out.text;
    return out;
  }
  const keyword_mapping* keyword =
      lookup_keyword(declared_values, sizeof declared_values / sizeof declared_values[0], word);
  xml_value out;
  // CDATA is the fallback because it accepts any text, so value_fits rejects no default on its
  // account.
  if (!keyword) {
    out.text = "CDATA";
    out.finding = (trimmed.empty() ? std::string("an empty declared value") : std::string(trimmed) +
                   " is no declared value of XML") + ": declared CDATA";
    return out;
  }
  // The table's spelling is written, not the input's: "cdata" comes out as CDATA with no finding,
  // since only a keyword that XML lacks is reported.
  out.text = keyword->xml ? keyword->xml : keyword->sgml;
  if (keyword->xml) out.finding = "XML has no " + word + " attributes: declared " + out.text;
  return out;
}

xml_value xml_default_value(std::string_view default_value, std::string_view declared_value,
                            const entity_test& general_entity) {
  const std::string_view trimmed = trim_blanks(default_value);
  xml_value out;
  // A missing default is not reported, unlike the other cases that end in #IMPLIED.
  if (trimmed.empty()) {
    out.text = "#IMPLIED";
    return out;
  }
  // Compared exactly, which is why declared_value has to be a result of xml_declared_value and not
  // the text as written.
  const bool is_id = declared_value == "ID";
  if (trimmed[0] == '#') {
    const std::size_t blank = trimmed.find(' ');
    const std::string word = upper_ascii(trimmed.substr(0, blank));
    const keyword_mapping* keyword =
        lookup_keyword(default_keywords, sizeof default_keywords / sizeof default_keywords[0], word);
    // A keyword counts only when it stands alone; "#IMPLIED x" goes on to the last branch and is
    // reported.
    if (keyword && blank == std::string_view::npos) {
      out.text = keyword->xml ? keyword->xml : keyword->sgml;
      if (keyword->xml) out.finding = "XML has no " + word + " default: declared " + out.text;
      return out;
    }
    // XML allows an ID attribute only #IMPLIED or #REQUIRED, so a fixed ID also ends in the last
    // branch.
    if (word == "#FIXED" && blank != std::string_view::npos && !is_id) {
      xml_value literal = quoted_literal(trimmed.substr(blank + 1), &general_entity, nullptr);
      // The quotes are cut off before the check. On failure the literal's own finding is dropped,
      // because the literal is not declared at all.
      if (!value_fits(literal.text.substr(1, literal.text.size() - 2), declared_value)) {
        out.text = "#IMPLIED";
        out.finding = "the fixed value " + literal.text + " does not suit " + std::string(declared_value) +
                      ": declared #IMPLIED";
        return out;
      }
      out.text = "#FIXED " + literal.text;
      out.finding = literal.finding;
      return out;
    }
    out.text = "#IMPLIED";
    out.finding = std::string(trimmed) + " is no default of XML" +
                  (is_id ? " for an ID attribute" : "") + ": declared #IMPLIED";
    return out;
  }
  if (is_id) {
    out.text = "#IMPLIED";
    out.finding = "an ID attribute has no default value in XML: declared #IMPLIED";
    return out;
  }
  xml_value literal = quoted_literal(trimmed, &general_entity, nullptr);
  // For example, a NUMBER attribute is declared NMTOKEN; its default "12" fits, but "1 2" holds a
  // blank, is no single token and gives #IMPLIED.
  if (!value_fits(literal.text.substr(1, literal.text.size() - 2), declared_value)) {
    out.text = "#IMPLIED";
    out.finding = "the default " + literal.text + " does not suit " + std::string(declared_value) +
                  ": declared #IMPLIED";
    return out;
  }
  return literal;
}

xml_value xml_entity_value(std::string_view text, const entity_test& parameter_entity) {
  // With no general test any well-formed "&name;" stays as it is, declared or not; only parameter
  // entity names are checked.
  return quoted_literal(text, nullptr, &parameter_entity);
}
