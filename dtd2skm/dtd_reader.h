// Reads a DTD with the SGML parser library and hands it over as a dtd_model. This header and
// dtd_reader.cpp are the only place that knows the library.
#ifndef DTD2SKM_DTD_READER_H
#define DTD2SKM_DTD_READER_H

#include <string>
#include <vector>

#include "dtd_model.h"

struct reader_request {
  std::string program_name;            // shown in front of the parser's messages
  std::vector<std::string> catalogs;   // -c, searched before SGML_CATALOG_FILES
  std::string root;                    // -r, or empty
  std::string file;                    // a document, a prolog or a DTD file
  bool xml = false;                    // --xml: read the DTD as XML whatever the file says
};

// Reads the DTD that `request.file` names (through its DOCTYPE declaration) or holds, as XML when
// --xml says so, the file starts with an XML declaration or an XML catalog knows its DTD. The parser's
// messages go to standard error as they come. Returns 0 with `model` filled, or 1 when the parser
// reported an error or the file could not be read.
int read_dtd(const reader_request& request, dtd_model& model);

#endif
