// The id and idref rule: a line whose field 1 is "id" or "idref" is replaced by a fixed row
// that declares the attribute ID or IDREF with the default #IMPLIED, the name from column 26,
// the declared value from column 39 and the default from column 49 (counted from 1), whatever
// the line had. Both the line filter and the copy of plain lines ask here.
#include "dtdmerge.h"

namespace {

struct fixed_row {
  std::string_view field1;
  std::string_view row;
};

constexpr fixed_row fixed_rows[] = {
    {"id", "                         id           ID        #IMPLIED\n"},
    {"idref", "                         idref        IDREF     #IMPLIED\n"},
};

static_assert(fixed_rows[0].field1[0] == replaced_initial && fixed_rows[1].field1[0] == replaced_initial);

}  // namespace

const std::string_view* replacement_row(std::string_view field1) {
  for (const fixed_row& fixed : fixed_rows)
    if (field1 == fixed.field1) return &fixed.row;
  return nullptr;
}
