// A parser module planted where a relative path would find it: loading it announces itself, so
// that the test can tell that skelmar never loads it.
#include <cstdio>

__attribute__((constructor)) static void announce() { std::fputs("PLANTED MODULE LOADED\n", stderr); }

extern "C" __attribute__((visibility("default"))) int skelmar_parse_dtd() { return -1; }
extern "C" __attribute__((visibility("default"))) int skelmar_parse_xml_dtd() { return -1; }
