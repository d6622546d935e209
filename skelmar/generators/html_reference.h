// The HTML reference of the document type (--html): one self-contained page with a section per
// element, its content model drawn as an SVG diagram, the outline as a tree, an index and a search.
// html_reference.cpp writes the page through the steps that generators/html_page.h declares,
// html_diagram.cpp draws the diagrams, html_assets.cpp holds the style sheet and the script.
#ifndef HTML_REFERENCE_H
#define HTML_REFERENCE_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dtd/xml_content.h"

constexpr std::int16_t type_html = 22;  // --html  the reference page

void choose_html_output();    // --html: the output type, as an option letter chooses the others
void write_html_reference();  // the page, for the DTD that the run's other options write

// ---- diagrams (html_diagram.cpp) --------------------------------------------------------------

// What a diagram needs from the page: where names link to, what a group reference stands for,
// and how a description text is written into the page.
struct diagram_links {
  std::function<std::string(const std::string& name)> element_href;  // "#el-..."; empty: no element
  std::function<std::string(const std::string& name)> group_href;    // of a "%" reference; may be empty
  std::function<const particle*(const std::string& name)> group_model;  // its model, or null
  std::function<void(std::string& out, std::string_view text)> put_text;  // escaped for HTML
  std::function<std::size_t(std::string_view text)> columns;  // characters of a description text
};

// An inline SVG of a content model: a model group read by parse_model, or (model null) one of the
// declared-content keywords EMPTY, CDATA, RCDATA and ANY. label names the diagram for a screen
// reader.
void draw_diagram(std::string& out, const particle* model, std::string_view keyword, std::string_view label,
                  const diagram_links& links);

// ---- style sheet and script (html_assets.cpp) -------------------------------------------------

extern const char* const html_style;   // the page's CSS, light and dark, screen, phone and print
extern const char* const html_script;  // the search field and #search=TEXT, folds opened for print

#endif
