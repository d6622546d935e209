#include "functions.h"
#include "program_main.h"
#include "safe_output.h"
#include "skelmar.h"

int main(int argc, char** argv) {
  open_standard_descriptors();  // before any file is opened: none may take descriptor 0, 1 or 2
  buffer_standard_error();
  end_process(run_skelmar(argc, argv));
}
