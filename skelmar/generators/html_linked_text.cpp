// Model and exception texts in the page with each name a link to its section, and the other
// links between entries: lists of them, and what the diagrams link to.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "generators/html_page.h"

namespace html_page {

namespace {

// Turns names inside model and exception texts into links to the sections of their entries. A text
// is first reduced to spans, each with an offset, a length and a target entry, taken from the
// parsed model or from exception_names; put_linked_text then writes the text with those spans as
// anchors. A name without an entry gets no span and stays plain text. The lookups read entries, so
// the entries must be collected first.
void model_spans(const particle& p, std::string_view text, std::vector<text_span>& spans) {
  if (p.kind == particle_kind::name) {
    if (const entry* target = find_element(p.name)) spans.push_back(text_span{p.at, p.name.size(), target});
  } else if (p.kind == particle_kind::reference) {
    std::size_t length = 1 + p.name.size();
    // The 1 above counts the "%", and a closing ";" is optional: "%list;" at 4 has length 5, and
    // the ";" at 9 makes it 6.
    if (p.at + length < text.size() && text[p.at + length] == ';') ++length;
    if (const entry* target = find_group(p.name)) spans.push_back(text_span{p.at, length, target});
  }
  for (const particle& member : p.members) model_spans(member, text, spans);
}

}  // namespace

std::string link_to(const entry& target) {
  return "<a href=\"" + href_of(target.id) + "\">" + escaped(shown_name(target)) + "</a>";
}

std::vector<text_span> model_spans_of(const entry& each) {
  std::vector<text_span> spans;
  if (each.has_model) model_spans(each.model, each.content, spans);
  return spans;
}

void put_model_piece(std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ',' && text[i] != '|' && text[i] != '&') continue;
    // The connector stays with the piece before its break: "a,b|c" is written as "a,", "b|" and
    // "c".
    put_text_of(text.substr(from, i + 1 - from));
    put("<wbr>");
    from = i + 1;
  }
  put_text_of(text.substr(from));
}

void put_linked_text(std::string_view text, std::vector<text_span> spans) {
  // The loop below only moves forward through the text, so the spans must be in order of position.
  std::sort(spans.begin(), spans.end(), [](const text_span& a, const text_span& b) { return a.at < b.at; });
  std::size_t at = 0;
  for (const text_span& span : spans) {
    // A span that overlaps the one before or runs past the end is dropped; its text still goes
    // out, unlinked, with the next plain piece.
    if (span.at < at || span.at + span.length > text.size()) continue;
    put_model_piece(text.substr(at, span.at - at));
    put("<a href=\"" + href_of(span.target->id) + "\">");
    put_text_of(text.substr(span.at, span.length));
    put("</a>");
    at = span.at + span.length;
  }
  put_model_piece(text.substr(at));
}

void put_exceptions(const std::string& text) {
  std::vector<text_span> spans;
  for (const exception_name& name : exception_names(text))
    if (const entry* target = find_element(std::string_view(text).substr(name.at, name.length)))
      spans.push_back(text_span{name.at, name.length, target});
  put_linked_text(text, spans);
}

void put_entry_list(const char* css, const std::vector<std::size_t>& list) {
  put("<ul class=\"");
  put(css);
  put(" names\">");
  for (std::size_t index : list) put("<li>" + link_to(entries[index]) + "</li>");
  put("</ul>");
}

diagram_links page_links() {
  diagram_links links;
  links.element_href = [](const std::string& name) {
    const entry* target = find_element(name);
    return target ? href_of(target->id) : std::string();
  };
  links.group_href = [](const std::string& name) {
    const entry* target = find_group(name);
    return target ? href_of(target->id) : std::string();
  };
  links.group_model = [](const std::string& name) -> const particle* {
    const entry* target = find_group(name);
    // The pointer leads into entries, so it holds only while that vector is left unchanged.
    return target && target->has_model ? &target->model : nullptr;
  };
  links.put_text = [](std::string& out, std::string_view text) { put_escaped(out, text); };
  links.columns = text_columns;
  return links;
}

}  // namespace html_page
