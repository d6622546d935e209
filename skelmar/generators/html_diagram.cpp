// The content-model diagrams of the HTML reference: a model read into a tree of particles, laid
// out from top to bottom and written as inline SVG. A name is a box that links to its element, a
// group a captioned frame around its members, an occurrence indicator a mark after what it
// governs. Every label is monospace text of a fixed size, so that its width is known here and
// no two labels can overlap; the diagram is never scaled down on a screen.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "generators/html_reference.h"

namespace {

// Labels are 12 px monospace (0.6 em a character in the usual mono fonts), captions and the
// legend 11 px; the widths below leave a little room over that.
constexpr double label_char = 7.4;
constexpr double caption_char = 6.8;
constexpr double box_height = 22;
constexpr double text_baseline = 15;  // from the top of a box
constexpr double box_padding = 8;     // between a box's side and its label
constexpr double gap = 6;             // between the members of a frame, and between columns
constexpr double frame_padding = 8;
constexpr double caption_height = 18;  // the caption line at the top of a frame
constexpr double caption_baseline = 13;
constexpr double mark_width = 16;      // the room of an occurrence mark after a box or frame
constexpr double margin = 4;           // around the whole diagram
constexpr double legend_height = 22;
// A choice of more members than this stands in columns, as many as fit this width.
constexpr std::size_t rows_of_a_column = 8;
constexpr double widest_columns = 760;
// References to groups are drawn with their model inside, down to this depth, while the diagram
// has fewer shapes than this; further references are boxes that link to their group's section.
// Groups that refer to groups many times over would otherwise multiply the diagram.
constexpr std::size_t deepest_expansion = 8;
constexpr std::size_t most_shapes = 3000;

enum class shape { box, frame };

struct laid {  // a particle measured: its size with its mark, and its members
  const particle* source = nullptr;
  shape kind = shape::box;
  std::string label;   // box label or frame caption
  std::string href;    // where the label links to, or empty
  std::string css;     // class of the box or frame
  char mark = 0;       // occurrence mark after it
  double own_width = 0;  // the box or frame alone
  double width = 0;      // with the mark
  double height = 0;
  std::size_t columns = 1;
  double column_width = 0;
  std::vector<laid> members;
};

struct layout_state {
  const diagram_links& links;
  std::vector<std::string> expanding;  // the group references being drawn, outermost first
  bool marks[3] = {false, false, false};  // ?, * and + were used
  std::size_t shapes = 0;  // boxes and frames measured so far
};

constexpr char mark_chars[] = {'?', '*', '+'};
constexpr const char* mark_words[] = {"optional", "zero or more", "one or more"};

void note_mark(layout_state& state, char mark) {
  for (std::size_t i = 0; i < 3; ++i)
    if (mark == mark_chars[i]) state.marks[i] = true;
}

double label_width(const layout_state& state, std::string_view text) {
  return static_cast<double>(state.links.columns(text)) * label_char;
}

double caption_width(std::string_view text) { return static_cast<double>(text.size()) * caption_char; }

const char* connector_caption(char connector) {
  switch (connector) {
    case ',': return "in this order";
    case '|': return "one of";
    case '&': return "all, in any order";
    default: return "group";
  }
}

laid make_box(layout_state& state, const particle& p, std::string label, std::string href, std::string css) {
  laid box;
  ++state.shapes;
  box.source = &p;
  box.label = std::move(label);
  box.href = std::move(href);
  box.css = std::move(css);
  box.mark = p.occurrence;
  note_mark(state, box.mark);
  box.own_width = std::ceil(label_width(state, box.label) + 2 * box_padding);
  box.width = box.own_width + (box.mark ? mark_width : 0);
  box.height = box_height;
  return box;
}

laid measure(layout_state& state, const particle& p);

// The members of a frame in columns: a long choice fills columns from top to bottom.
void arrange_members(laid& frame, bool may_use_columns) {
  double widest = 0;
  for (const laid& member : frame.members) widest = std::max(widest, member.width);
  frame.column_width = widest;
  const std::size_t count = frame.members.size();
  frame.columns = 1;
  if (may_use_columns && count > rows_of_a_column) {
    const auto fit = static_cast<std::size_t>(std::max(1.0, std::floor((widest_columns + gap) / (widest + gap))));
    frame.columns = std::min((count + rows_of_a_column - 1) / rows_of_a_column, fit);
  }
  const std::size_t rows = (count + frame.columns - 1) / frame.columns;
  double tallest = 0;
  for (std::size_t column = 0; column < frame.columns; ++column) {
    double height = 0;
    for (std::size_t i = column * rows; i < std::min(count, (column + 1) * rows); ++i)
      height += frame.members[i].height + (height > 0 ? gap : 0);
    tallest = std::max(tallest, height);
  }
  const double inner = static_cast<double>(frame.columns) * widest + static_cast<double>(frame.columns - 1) * gap;
  frame.own_width = std::ceil(std::max(inner, caption_width(frame.label)) + 2 * frame_padding);
  frame.width = frame.own_width + (frame.mark ? mark_width : 0);
  frame.height = caption_height + tallest + frame_padding;
}

laid measure_reference(layout_state& state, const particle& p) {
  const std::string label = "%" + p.name + ";";
  const particle* model = state.links.group_model(p.name);
  const bool drawn = std::find(state.expanding.begin(), state.expanding.end(), p.name) != state.expanding.end();
  if (!model || drawn || state.expanding.size() >= deepest_expansion || state.shapes >= most_shapes)
    return make_box(state, p, label, state.links.group_href(p.name), "r");
  laid frame;
  frame.source = &p;
  frame.kind = shape::frame;
  frame.label = label;
  frame.href = state.links.group_href(p.name);
  frame.css = "r";
  frame.mark = p.occurrence;
  note_mark(state, frame.mark);
  state.expanding.push_back(p.name);
  frame.members.push_back(measure(state, *model));
  state.expanding.pop_back();
  arrange_members(frame, false);
  return frame;
}

laid measure(layout_state& state, const particle& p) {
  switch (p.kind) {
    case particle_kind::pcdata: return make_box(state, p, "#PCDATA", "", "t");
    case particle_kind::name: {
      std::string href = state.links.element_href(p.name);
      const char* css = href.empty() ? "k" : "n";
      return make_box(state, p, p.name, std::move(href), css);
    }
    case particle_kind::reference: return measure_reference(state, p);
    case particle_kind::group: break;
  }
  // A group of one member that says nothing of its own is drawn as that member.
  if (p.members.size() == 1 && !p.occurrence) return measure(state, p.members[0]);
  laid frame;
  ++state.shapes;
  frame.source = &p;
  frame.kind = shape::frame;
  frame.label = connector_caption(p.members.size() > 1 ? p.connector : 0);
  if (p.mixed_connectors) frame.label = "mixed connectors";
  frame.css = "g";
  frame.mark = p.occurrence;
  note_mark(state, frame.mark);
  for (const particle& member : p.members) frame.members.push_back(measure(state, member));
  arrange_members(frame, p.connector == '|');
  return frame;
}

// ---- writing ----------------------------------------------------------------------------------

std::string number(double value) {
  const long whole = std::lround(value * 10);
  std::string text = std::to_string(whole / 10);
  if (whole % 10) text += "." + std::to_string(whole % 10);
  return text;
}

void put_rect(std::string& out, const char* css, double x, double y, double width, double height, int corner) {
  out += "<rect class=\"";
  out += css;
  out += "\" x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) + "\" height=\"" +
         number(height) + "\" rx=\"" + std::to_string(corner) + "\"/>";
}

void put_label(std::string& out, const layout_state& state, const char* css, double x, double y,
               std::string_view text) {
  out += "<text";
  if (*css) {
    out += " class=\"";
    out += css;
    out += "\"";
  }
  out += " x=\"" + number(x) + "\" y=\"" + number(y) + "\">";
  state.links.put_text(out, text);
  out += "</text>";
}

void open_link(std::string& out, const std::string& href) {
  if (href.empty()) return;
  out += "<a href=\"";
  out += href;
  out += "\">";
}

void close_link(std::string& out, const std::string& href) {
  if (!href.empty()) out += "</a>";
}

void put_mark(std::string& out, const laid& shape_laid, double x, double y) {
  if (!shape_laid.mark) return;
  out += "<text class=\"m\" x=\"" + number(x + shape_laid.own_width + 4) + "\" y=\"" + number(y + text_baseline) +
         "\">";
  out += shape_laid.mark;
  out += "</text>";
}

void write_laid(std::string& out, const layout_state& state, const laid& item, double x, double y) {
  if (item.kind == shape::box) {
    open_link(out, item.href);
    put_rect(out, item.css.c_str(), x, y, item.own_width, box_height, 4);
    put_label(out, state, "", x + box_padding, y + text_baseline, item.label);
    close_link(out, item.href);
    put_mark(out, item, x, y);
    return;
  }
  put_rect(out, item.css.c_str(), x, y, item.own_width, item.height, 6);
  open_link(out, item.href);
  put_label(out, state, "c", x + frame_padding, y + caption_baseline, item.label);
  close_link(out, item.href);
  put_mark(out, item, x, y);
  const std::size_t count = item.members.size();
  const std::size_t rows = (count + item.columns - 1) / item.columns;
  for (std::size_t column = 0; column < item.columns; ++column) {
    const double left = x + frame_padding + static_cast<double>(column) * (item.column_width + gap);
    double top = y + caption_height;
    for (std::size_t i = column * rows; i < std::min(count, (column + 1) * rows); ++i) {
      write_laid(out, state, item.members[i], left, top);
      top += item.members[i].height + gap;
    }
  }
}

const char* keyword_meaning(std::string_view keyword) {
  if (keyword == "EMPTY") return "no content";
  if (keyword == "CDATA") return "character data: no markup is recognised";
  if (keyword == "RCDATA") return "text with entity and character references";
  if (keyword == "ANY") return "any mix of text and declared elements";
  return "declared content";
}

}  // namespace

void draw_diagram(std::string& out, const particle* model, std::string_view keyword, std::string_view label,
                  const diagram_links& links) {
  layout_state state{links, {}, {}, 0};
  particle keyword_particle;
  laid top;
  std::string meaning;
  if (model) {
    top = measure(state, *model);
  } else {
    keyword_particle.kind = particle_kind::name;
    top = make_box(state, keyword_particle, std::string(keyword), "", "k");
    meaning = keyword_meaning(keyword);
  }
  double width = top.width + (meaning.empty() ? 0 : gap + caption_width(meaning));
  std::string legend;
  for (std::size_t i = 0; i < 3; ++i) {
    if (!state.marks[i]) continue;
    if (!legend.empty()) legend += "   ";
    legend += std::string(1, mark_chars[i]) + " " + mark_words[i];
  }
  width = std::max(width, caption_width(legend));
  const double height = top.height + (legend.empty() ? 0 : legend_height);
  const double svg_width = std::ceil(width + 2 * margin);
  const double svg_height = std::ceil(height + 2 * margin);
  out += "<svg class=\"diagram\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(svg_width) + "\" height=\"" +
         number(svg_height) + "\" viewBox=\"0 0 " + number(svg_width) + " " + number(svg_height) +
         "\" role=\"img\" aria-label=\"";
  links.put_text(out, label);
  out += "\">";
  write_laid(out, state, top, margin, margin);
  if (!meaning.empty()) put_label(out, state, "c", margin + top.width + gap, margin + text_baseline, meaning);
  if (!legend.empty()) put_label(out, state, "c", margin, margin + top.height + legend_height - 6, legend);
  out += "</svg>";
}
