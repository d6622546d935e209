// How the SGML parser library gets at the text it reads, for dtd2skm and for the check's parser
// module alike: a storage manager of ours in place of the library's own for files. It hands out
// one text held in memory (the file named on dtd2skm's command line, read once; the DTD that the
// check built), reads every other entity only from a regular file that the access rule allows,
// and counts the bytes of all of them against one cap. Included only by the files that talk to
// the library, after its own headers.
#ifndef SKELMAR_CHECK_OPENSP_ENTITY_STORAGE_H
#define SKELMAR_CHECK_OPENSP_ENTITY_STORAGE_H

#include <cstddef>
#include <string>
#include <vector>

#include <OpenSP/config.h>  // first: the library headers depend on its settings

#include <OpenSP/CharsetInfo.h>
#include <OpenSP/StorageManager.h>

#include "../entity_access.h"

// The text that the parser reads for the empty system identifier ("<OSFILE>"), and the name its
// messages give it; entities that it names by a relative identifier are looked for in folder.
struct held_text {
  std::string bytes;
  std::string shown;   // the storage id of its messages
  std::string folder;  // the folder that relative identifiers start from; "" for the current one
};

class entity_storage : public OpenSP::IdStorageManager {
 public:
  entity_storage(const OpenSP::CharsetInfo* charset, const held_text& held, const access_rule& rule,
                 storage_report& report);
  OpenSP::StorageObject* makeStorageObject(const OpenSP::StringC& id, const OpenSP::StringC& base,
                                           OpenSP::Boolean search, OpenSP::Boolean may_rewind,
                                           OpenSP::Messenger& messenger, OpenSP::StringC& found) override;
  OpenSP::Boolean resolveRelative(const OpenSP::StringC& base, OpenSP::StringC& id,
                                  OpenSP::Boolean search) const override;
  const char* type() const override { return "OSFILE"; }
  OpenSP::Boolean inheritable() const override { return 1; }

  std::size_t bytes_left() const { return bytes_left_; }
  bool take_bytes(std::size_t count);
  void give_back(std::size_t count) { bytes_left_ += count; }
  storage_report& report() { return report_; }
  const std::string& held_shown() const { return held_.shown; }

 private:
  const held_text& held_;
  const access_rule& rule_;
  storage_report& report_;
  std::size_t bytes_left_ = most_bytes_read;
};

#endif
