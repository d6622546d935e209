#include <cstdio>
#include <cstdlib>

#include "skelmar.h"

int main(int argc, char** argv) {
  int status = run_skelmar(argc, argv);
  // The records live until the process ends: handing a million of them back to the heap one by
  // one just before the exit would only cost time.
  std::fflush(nullptr);
  std::_Exit(status);
}
