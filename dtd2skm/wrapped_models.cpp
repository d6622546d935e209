// Content models with an occurrence indicator of their own, (p|pre)+: skelmar closes a model with
// the parenthesis it opens, so the outline writes such a model inside a group of its own,
// ((p|pre)+), which takes the same content. One note names them all, as a DTD may have hundreds;
// an XML DTD's mixed models get none, as skelmar --xml writes them back in XML's own form.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "description.h"

namespace {

constexpr size_t names_in_note = 5;  // the names the note gives before "and N more"

bool is_plain_pcdata(const content_token& model) {
  return model.kind == content_token::group_token && model.occurrence == 0 && model.members.size() == 1 &&
         model.members[0].kind == content_token::pcdata_token && model.members[0].occurrence == 0;
}

bool has_pcdata(const content_token& token) {
  if (token.kind == content_token::pcdata_token) return true;
  for (const content_token& member : token.members)
    if (has_pcdata(member)) return true;
  return false;
}

// Whether the DTD that skelmar writes back shows the group around the model.
bool shows_group(const dtd_model& model, const element_decl& element) {
  return !(model.xml && has_pcdata(element.model));
}

std::string name_list(const std::vector<const element_decl*>& elements) {
  std::string out;
  for (size_t i = 0; i < elements.size() && i < names_in_note; i++) out += (i ? ", " : "") + elements[i]->name;
  if (elements.size() > names_in_note) out += " and " + std::to_string(elements.size() - names_in_note) + " more";
  return out;
}

}  // namespace

bool needs_group_of_its_own(const element_decl& element) {
  const content_token& model = element.model;
  return element.declared && element.content == declared_content::model_group &&
         model.kind == content_token::group_token && !is_plain_pcdata(model) && model.occurrence != 0;
}

void note_wrapped_models(const dtd_model& model) { note_wrapped_models(model, {}); }

void note_wrapped_models(const dtd_model& model, const std::set<std::string>& written_as_given) {
  std::vector<const element_decl*> wrapped;
  for (const std::string& name : model.element_order) {
    if (written_as_given.count(name)) continue;
    auto found = model.elements.find(name);
    if (found != model.elements.end() && needs_group_of_its_own(found->second) && shows_group(model, found->second))
      wrapped.push_back(&found->second);
  }
  if (wrapped.empty()) return;
  const element_decl* shortest = nullptr;
  std::string text;  // the shortest model, the note's example
  for (const element_decl* element : wrapped) {
    std::string each = write_model(element->model);
    if (shortest && each.size() >= text.size()) continue;
    shortest = element;
    text = std::move(each);
  }
  if (wrapped.size() == 1) {
    write_note(shortest->name, "content model " + text + " written as (" + text +
                                   "), the same content inside a group of its own");
    return;
  }
  write_note(name_list(wrapped), std::to_string(wrapped.size()) +
                                     " content models with an occurrence indicator of their own are written inside "
                                     "a group of their own, the same content, as (" +
                                     text + ") for " + text + " of " + shortest->name);
}
