// dtd2skm: reads a DTD with the SGML parser and writes a description file for skelmar from it.
#include "description.h"
#include "program_main.h"
#include "run.h"

const char* program_name = "dtd2skm";

int main(int argc, char** argv) {
  buffer_standard_error();
  // The model and the parser's records live until the process ends, like the description.
  end_process(run_dtd2skm(argc, argv));
}
