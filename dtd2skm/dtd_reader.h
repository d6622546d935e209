// Reads a DTD with the SGML parser library and hands it over as a dtd_model. dtd_reader.cpp and
// the files that it includes after the library's headers (catalog_bridge, source_reader) are the
// only place that knows the library.
#ifndef DTD2SKM_DTD_READER_H
#define DTD2SKM_DTD_READER_H

#include <string>
#include <vector>

#include "dtd_model.h"
#include "check/entity_access.h"

struct reader_request {
  std::string program_name;            // shown in front of the parser's messages
  std::vector<std::string> catalogs;   // -c, searched before SGML_CATALOG_FILES
  std::string root;                    // -r, or empty
  std::string file;                    // a document, a prolog or a DTD file
  std::vector<std::string> allowed;    // --allow: more folders whose files may be read (real paths)
  bool xml = false;                    // --xml: read the DTD as XML whatever the file says
  bool source = false;                 // also record the DTD as written into dtd_model::source
};

// What became of a read beyond the parser's own messages: the caps it reached, the files it
// was kept from, and the rule that decided which files it may read.
struct reader_outcome {
  access_rule rule;
  storage_report storage;
  bool error_limit = false;       // the parser stopped at its error limit
  std::string long_entity;        // an entity whose text is longer than the cap, when one is
  bool catalog_told = false;      // the catalogs' messages have been shown once
  bool stopped() const { return storage.too_much || !long_entity.empty(); }
};

// The caps of a read, as a list for the message about a DTD too large for the parser.
std::string reader_limits_text();

// Reads the DTD that `request.file` names (through its DOCTYPE declaration) or holds, as XML when
// --xml says so, the file starts with an XML declaration or an XML catalog knows its DTD. The parser's
// messages go to standard error as they come. Returns 0 with `model` filled, or 1 when the parser
// reported an error or the file could not be read.
int read_dtd(const reader_request& request, dtd_model& model, reader_outcome& outcome);
// The same, for tools that read a DTD they trust: every regular file may be read.
int read_dtd(const reader_request& request, dtd_model& model);

#endif
