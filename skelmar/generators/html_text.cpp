// Texts of the description in the reference: decoded (UTF-8 when the whole file is valid UTF-8,
// else ISO 8859-1), escaped for HTML, counted for a label's width, and the ids and link
// fragments made from names.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "functions.h"
#include "generators/html_page.h"
#include "skelmar.h"

namespace html_page {

namespace {

bool description_utf8 = true;  // the description is valid UTF-8; else it is read as ISO 8859-1
std::unordered_set<std::string> given_ids;

struct utf8_lead {     // what the first byte of a sequence says
  std::size_t length;  // 0: it begins none
  unsigned long bits;
};

utf8_lead read_lead(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return {2, c & 0x1Fu};
  if (c >= 0xE0 && c <= 0xEF) return {3, c & 0x0Fu};
  if (c >= 0xF0 && c <= 0xF4) return {4, c & 0x07u};
  return {0, 0};
}

// No overlong form, no surrogate, nothing above U+10FFFF.
bool is_shortest_scalar(unsigned long code, std::size_t length) {
  if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return false;
  if (length == 4 && code < 0x10000) return false;
  return code <= 0x10FFFF;
}

// The length of the valid UTF-8 sequence at text[at]; 0 when none starts there.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) return 1;
  const utf8_lead lead = read_lead(c);
  if (lead.length == 0 || at + lead.length > text.size()) return 0;
  unsigned long code = lead.bits;
  for (std::size_t k = 1; k < lead.length; ++k) {
    const auto follow = static_cast<unsigned char>(text[at + k]);
    if ((follow & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (follow & 0x3Fu);
  }
  return is_shortest_scalar(code, lead.length) ? lead.length : 0;
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequence_length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// What stands in HTML for the byte c, or null where it stands for itself. Control characters
// other than the tab and the line end have no place in HTML text: they are shown as U+FFFD.
const char* html_escape(unsigned char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: break;
  }
  if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return "\xEF\xBF\xBD";
  return nullptr;
}

bool is_unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

void read_description_encoding() { description_utf8 = is_utf8(description_bytes()); }

void append_utf8(std::string& out, std::string_view text) {
  if (description_utf8) {
    out += text;
    return;
  }
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
      continue;
    }
    out += static_cast<char>(0xC0u | (c >> 6));
    out += static_cast<char>(0x80u | (c & 0x3Fu));
  }
}

void put_escaped(std::string& out, std::string_view text) {
  std::size_t plain = 0;  // where the text not yet appended starts
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* replacement = html_escape(static_cast<unsigned char>(text[i]));
    if (!replacement) continue;
    append_utf8(out, text.substr(plain, i - plain));
    out += replacement;
    plain = i + 1;
  }
  append_utf8(out, text.substr(plain));
}

std::string escaped(std::string_view text) {
  std::string out;
  put_escaped(out, text);
  return out;
}

std::size_t text_columns(std::string_view text) {
  if (!description_utf8) return text.size();
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
  return count;
}

// SGML folds names to one case, so the case of a name says nothing; an XML name is as written.
std::string fold_name(std::string_view name) {
  std::string folded(name);
  if (xml_output) return folded;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// The fragment of a link to id: its UTF-8 bytes, those outside the unreserved characters
// percent-encoded (a browser decodes them before it looks for the id).
std::string href_of(std::string_view id) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string bytes;
  append_utf8(bytes, id);
  std::string out = "#";
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out += ch;
      continue;
    }
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 0x0Fu];
  }
  return out;
}

std::string give_id(const char* prefix, std::string_view name) {
  const std::string base = prefix + fold_name(name);
  std::string id = base;
  for (int n = 2; !given_ids.insert(id).second; ++n) id = base + "-" + std::to_string(n);
  return id;
}

void reset_ids() { given_ids.clear(); }

}  // namespace html_page
