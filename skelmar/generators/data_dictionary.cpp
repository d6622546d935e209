#include "skelmar.h"

void write_dd() {}
