// The -V listings of the three lists, printed before any output is written.
#include <cstdio>
#include <string>

#include "diagnostics.h"
#include "functions.h"
#include "skelmar.h"

// Lists the outline alone: the lines of <GROUPS> hang from group0 and do not appear.
void dump_elements() {
  if (!element0) return;
  put_text(stdout, "\nELEMENTS:\nLevel\tName\n");
  // Going by next reaches children too, where after would pass over them.
  for (const element_node* record = element0; record; record = record->next)
    put_text(stdout, std::to_string(record->level) + "\t" + record->name + " \n");
}

void dump_entities() {
  if (!entity0) return;
  put_text(stdout, "\nENTITIES:\n");
  // The text is printed as stored, including any quotes around it.
  for (const entity_node* record = entity0; record; record = record->next)
    put_text(stdout, record->name + " " + record->text + "\n");
}

void dump_attributes() {
  // With no records, not even the heading is printed.
  if (!attribute0) return;
  put_text(stdout, "\nATTRIBUTES:\nElem\tAttrib\n");
  for (const attribute_node* record = attribute0; record; record = record->next)
    put_text(stdout, record->elem_name + "\t" + record->attr_name + "\n");
}
