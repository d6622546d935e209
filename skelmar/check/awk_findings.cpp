// Findings about the AWK programs of -W and -Z, which copy each entity's name and text into a
// gsub line as they stand: a single-quoted text is no AWK string, and "&", "\" and the
// characters of regular expressions mean something to AWK.
#include <string>
#include <vector>

#include "check/check.h"
#include "skelmar.h"

namespace {

void add(std::vector<finding>& out, finding_level level, std::size_t source, const std::string& text) {
  const text_position at = position_in_description(source);
  out.push_back(finding{at.line, at.column, level, text});
}

}  // namespace

void add_awk_findings(std::vector<finding>& out) {
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    if (entity->type != general_entity) continue;
    const std::string name = "'" + entity->name + "'";
    if (!entity->text.empty() && entity->text[0] == '\'')
      add(out, finding_error, entity->text_source,
          "the text of entity " + name + " is in single quotes, which begin no string in AWK: every awk "
          "rejects the program; write it in double quotes");
    if (entity->text.find_first_of("&\\") != std::string::npos)
      add(out, finding_warning, entity->text_source,
          "the text of entity " + name + " holds '&' or '\\', which mean something to AWK's gsub");
    if (entity->name.find_first_of(".[]()*+?^$|\\") != std::string::npos)
      add(out, finding_warning, entity->source,
          "the name of entity " + name + " holds a regular-expression character, which matches more than itself");
  }
}
