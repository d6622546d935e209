/*
 * Supplies write_omni_program with an empty body, so a call changes nothing.
 */
#include "skelmar.h"

void write_omni_program() {}
