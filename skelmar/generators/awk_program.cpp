/*
 * Supplies write_awk_program with an empty body, so a call writes nothing.
 */
#include "skelmar.h"

void write_awk_program() {}
