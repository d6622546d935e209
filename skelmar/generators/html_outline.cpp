// The outline of the document type as a tree of folds, from the document element down: each
// element unfolds once, at its shallowest use, and is a link to its section everywhere else.
#include <cstddef>
#include <vector>

#include "generators/html_page.h"

namespace html_page {

namespace {

struct tree_node {
  std::size_t entry;
  bool unfolds = false;  // its children follow it here
  std::size_t first_child = 0;
  std::size_t children = 0;
};

std::vector<tree_node> tree;

// Nested folds, one element of the page for each level of the tree. Deeper than this, past the
// nesting that a browser's parser builds, an element is a link only.
constexpr std::size_t deepest_fold = 160;

// The names and group references of an entry's model, in the order of its text.
std::vector<std::size_t> tree_children(const entry& each) {
  std::vector<std::size_t> children;
  for (const text_span& span : model_spans_of(each)) children.push_back(index_of(span.target));
  return children;
}

// Breadth first from root: an element unfolds at its shallowest use, the first of those in the
// models' order, so that the tree stays as flat as the outline allows.
void plan_tree(std::size_t root) {
  tree.push_back(tree_node{root});
  for (std::size_t at = tree.size() - 1; at < tree.size(); ++at) {
    entry& each = entries[tree[at].entry];
    each.in_tree = true;
    if (each.unfolded) continue;
    const std::vector<std::size_t> children = tree_children(each);
    if (children.empty()) continue;
    each.unfolded = true;
    tree[at].unfolds = true;
    tree[at].first_child = tree.size();
    tree[at].children = children.size();
    for (std::size_t child : children) tree.push_back(tree_node{child});
  }
}

void put_tree_link(const entry& each) {
  put(each.unfolded ? "<a class=\"again\" href=\"" : "<a href=\"");
  put(href_of(each.id));
  put("\">");
  put_text_of(shown_name(each));
  put("</a>");
}

void put_tree_node(std::size_t at, std::size_t depth) {
  const tree_node node = tree[at];
  const entry& each = entries[node.entry];
  if (!node.unfolds || depth >= deepest_fold) {
    put_tree_link(each);
    return;
  }
  put(depth < 2 ? "<details open><summary>" : "<details><summary>");
  put(link_to(each));
  put("</summary>");
  for (std::size_t child = node.first_child; child < node.first_child + node.children; ++child)
    put_tree_node(child, depth + 1);
  put("</details>");
  flush_page(false);
}

}  // namespace

// A tree from each element that no tree drawn before has reached: the document element first.
void put_tree() {
  put("<div class=\"tree\" id=\"outline\">");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].in_tree || entries[i].group) continue;
    const std::size_t root = tree.size();
    plan_tree(i);
    put_tree_node(root, 0);
  }
  put("</div>");
}

void reset_tree() { tree.clear(); }

}  // namespace html_page
