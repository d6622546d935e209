// The section of an element or a group: its comments, its content as text and as a diagram, and
// its facts (exceptions, tags, where it may appear, attributes; for a group, where it is declared
// and used).
#include <string>
#include <vector>

#include "functions.h"
#include "generators/html_page.h"
#include "skelmar.h"

namespace html_page {

namespace {

void put_heading(const entry& each) {
  put(each.group ? "<section class=\"group\" id=\"" : "<section class=\"element\" id=\"");
  put_text_of(each.id);
  put("\"><h2><code>");
  put_text_of(shown_name(each));
  put("</code>");
  put(each.group ? " <span class=\"kind\">group</span>" : "");
  put("</h2>");
}

void put_model_text(const entry& each) {
  put("<dt>Content</dt><dd><code class=\"model\">");
  if (each.has_model)
    put_linked_text(each.content, model_spans_of(each));
  else
    put_text_of(each.content.empty() ? "(none)" : each.content);
  if (has_exceptions(each)) {
    put(" ");
    put_exceptions(each.record->inclusion);
  }
  put("</code></dd></dl>");
}

// The content in a list of facts of its own, then its diagram, then the list of the others.
void put_content(const entry& each, const diagram_links& links) {
  put_model_text(each);
  if (each.has_model || !each.content.empty()) {
    put("<div class=\"diagram-box\">");
    draw_diagram(page, each.has_model ? &each.model : nullptr, each.content,
                 "Content model of " + shown_name(each), links);
    put("</div>");
  }
  put("<dl class=\"facts\">");
}

const char* tag_words(char mark) { return mark == 'o' || mark == 'O' ? "may be omitted" : "required"; }

// The tags as the minimization field of the element's declaration in the SGML DTD gives them.
void put_minimization(const entry& each) {
  if (xml_output) return;
  const std::string& field = minimization_field(each.record);
  if (field.size() < 4) return;
  put("<dt>Tags</dt><dd class=\"minimization\"><code>");
  put_text_of(field.substr(1, 3));
  put("</code>: start tag ");
  put(tag_words(field[1]));
  put(", end tag ");
  put(tag_words(field[3]));
  put("</dd>");
}

void put_listed(const char* term, const char* css, const std::vector<std::size_t>& list) {
  if (list.empty()) return;
  put("<dt>");
  put(term);
  put("</dt><dd>");
  put_entry_list(css, list);
  put("</dd>");
}

void put_element_facts(const entry& each) {
  if (has_exceptions(each)) {
    put("<dt>Exceptions</dt><dd class=\"exceptions\"><code>");
    put_exceptions(each.record->inclusion);
    put("</code></dd>");
  }
  put_minimization(each);
  put("<dt>May appear in</dt><dd>");
  if (each.parents.empty()) put(each.record == element0 ? "the document element" : "no model");
  put_entry_list("parents", each.parents);
  put("</dd>");
  put_listed("Also anywhere inside", "included-in", each.included_in);
  put_listed("Never inside", "excluded-from", each.excluded_from);
  put("</dl>");
}

void put_group_facts(const entry& each) {
  put("<dt>Declared by</dt><dd>");
  put_text_of(each.declared_by);
  put("</dd><dt>Used in</dt><dd>");
  if (each.parents.empty()) put("no model");
  put_entry_list("parents", each.parents);
  put("</dd></dl>");
}

}  // namespace

void put_section(const entry& each, const diagram_links& links) {
  put_heading(each);
  put_comments(each.record);
  put("<dl class=\"facts\">");
  put_content(each, links);
  if (each.group) {
    put_group_facts(each);
    put("</section>\n");
    return;
  }
  put_element_facts(each);
  put("<h3>Attributes</h3>");
  put_attributes(each.attributes);
  put_element_sets(each);
  put("</section>\n");
  flush_page(false);
}

}  // namespace html_page
