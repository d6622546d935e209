// Content models built from the element outline, and the element declarations.
#include <cstdint>
#include <string>

#include "skelmar.h"

std::int16_t trace_count = 0;
