/*
 * Passes the command line to run_dtdmerge and exits with its status.
 */
#include "dtdmerge.h"

int main(int argc, char** argv) {
  return run_dtdmerge(argc, argv);
}
