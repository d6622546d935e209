// Comments for the DTD: a line "<!-- text -->" outside <DECLARATIONS> is written as it stands,
// right above the declaration that the next line making one makes. Those before every other
// line of the file go to the head of the DTD; those that no declaration follows, after its last.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "dtd/line_writer.h"
#include "modular.h"
#include "skelmar.h"

namespace {

struct comment_line {
  std::string text;
  std::size_t source;  // description offset of the line
  bool head;           // no other line of the file comes before it
};

std::vector<comment_line> comments;
std::vector<std::pair<std::size_t, std::size_t>> attached;  // declaring offset, comment; in that order
std::vector<std::size_t> trailing;                            // comments that no declaration follows
std::size_t head_count = 0;
comment_rewrite rewrite = nullptr;  // how the output being written needs a comment's line

}  // namespace

bool is_comment_line(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  constexpr std::string_view open = "<!--";
  constexpr std::string_view close = "-->";
  return line.size() >= open.size() + close.size() && line.substr(0, open.size()) == open &&
         line.substr(line.size() - close.size()) == close;
}

namespace {

void put_comment(const comment_line& comment, std::FILE* stream) {
  mark_stream(stream, comment.source);
  put_text(stream, (rewrite ? rewrite(comment.text, comment.source) : comment.text) + "\n");
}

void write_comment(const comment_line& comment, marked_sections& sections, std::FILE* stream) {
  enter_switches(sections, switches_at(comment.source), stream);
  put_comment(comment, stream);
}

}  // namespace

bool read_comment_line() {
  if (!is_comment_line(in_buff)) return false;
  // Every line handed out so far but this one was a comment: the file begins with it.
  const bool head = static_cast<std::size_t>(record_num) == comments.size() + 1 && head_count == comments.size();
  if (head) ++head_count;
  comments.push_back(comment_line{in_buff, line_source, head});
  return true;
}

bool has_comments() { return !comments.empty(); }

void attach_comments(std::vector<std::size_t> declaring_sources) {
  attached.clear();
  trailing.clear();
  std::sort(declaring_sources.begin(), declaring_sources.end());
  for (std::size_t at = head_count; at < comments.size(); ++at) {
    auto next = std::upper_bound(declaring_sources.begin(), declaring_sources.end(), comments[at].source);
    if (next == declaring_sources.end())
      trailing.push_back(at);
    else
      attached.emplace_back(*next, at);
  }
  std::stable_sort(attached.begin(), attached.end(),
                   [](const auto& one, const auto& other) { return one.first < other.first; });
}

void write_comments_before(std::size_t source, marked_sections& sections, std::FILE* stream) {
  if (attached.empty()) return;
  auto at = std::lower_bound(attached.begin(), attached.end(), source,
                             [](const std::pair<std::size_t, std::size_t>& one, std::size_t value) {
                               return one.first < value;
                             });
  for (; at != attached.end() && at->first == source; ++at) write_comment(comments[at->second], sections, stream);
}

void write_head_comments(std::FILE* stream) {
  for (std::size_t at = 0; at < head_count; ++at) put_comment(comments[at], stream);
}

void write_trailing_comments(marked_sections& sections, std::FILE* stream) {
  for (std::size_t at : trailing) write_comment(comments[at], sections, stream);
  leave_switches(sections, stream);
}

void set_comment_rewrite(comment_rewrite how) { rewrite = how; }

void reset_comments() {
  rewrite = nullptr;
  comments.clear();
  attached.clear();
  trailing.clear();
  head_count = 0;
}
