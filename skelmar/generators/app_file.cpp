#include "skelmar.h"

void write_app_file() {}
