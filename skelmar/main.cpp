#include "skelmar.h"

int main(int argc, char** argv) { return run_skelmar(argc, argv); }
