// The run of dtd2skm: its command line (command_line.cpp) and its steps (run.cpp).
#ifndef DTD2SKM_RUN_H
#define DTD2SKM_RUN_H

#include <cstdio>

#include "dtd_reader.h"

constexpr int status_parse_error = 1;  // the DTD could not be read, or the description written
constexpr int status_usage = 2;        // a wrong command line

struct command_line {
  reader_request request;
  bool modular = false;  // --modular: keep the DTD's parameter entities, marked sections and comments
  bool help = false;
  bool version = false;
};

// command_line.cpp: fills line from the arguments; on a wrong command line, tells so with the
// usage text on standard error and returns status_usage, else 0.
int parse_command_line(int argc, char** argv, command_line& line);
void write_usage(std::FILE* stream);

// run.cpp: one whole run; returns the exit status.
int run_dtd2skm(int argc, char** argv);

#endif
