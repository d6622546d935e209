// The skeleton DTD and the entity-only output.
#include <cstdint>
#include <string>

#include "skelmar.h"

std::string attlist_elem;
std::int16_t attlist_open = 0;

void write_skeleton_dtd() {}
void write_entities() {}
void exit_skelmar() {}
