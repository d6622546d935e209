// Findings about the AWK programs of -W and -Z, which copy each entity's name and text into a
// gsub line as they stand: a single-quoted text is no AWK string, and "&", "\" and the
// characters of regular expressions mean something to AWK.
#include <string>
#include <vector>

#include "check/check.h"
#include "skelmar.h"

void add_awk_findings(std::vector<finding>& out) {
  for (const entity_node* entity = entity0; entity; entity = entity->next) {
    if (entity->type != general_entity) continue;
    const std::string name = "'" + entity->name + "'";
    if (!entity->text.empty() && entity->text[0] == '\'')
      add_finding(out, finding_error, entity->text_source,
                  "the text of entity " + name + " is in single quotes, which begin no string in AWK: every awk "
                  "rejects the program; write it in double quotes");
    if (entity->text.find_first_of("&\\") != std::string::npos)
      add_finding(out, finding_warning, entity->text_source,
                  "the text of entity " + name + " holds '&' or '\\', which mean something to AWK's gsub");
    if (entity->name.find_first_of(".[]()*+?^$|\\") != std::string::npos)
      add_finding(out, finding_warning, entity->source,
                  "the name of entity " + name +
                      " holds a regular-expression character, which matches more than itself");
  }
}
