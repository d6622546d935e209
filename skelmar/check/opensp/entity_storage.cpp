// The storage manager of our parses: the held text, regular files under the access rule, and one
// count of the bytes that all of them give the parser.
#include "entity_storage.h"

#include <OpenSP/ErrnoMessageArg.h>
#include <OpenSP/Message.h>
#include <OpenSP/MessageArg.h>
#include <OpenSP/MessageModule.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "utf8_encode.h"

using namespace OpenSP;

namespace {

MessageModule storage_module;

// How much the entity manager asks of a storage object at a time (its own default is 1 KiB).
constexpr size_t read_block = 64 * 1024;

// The messages of the storage manager. Their numbers follow none of the library's own.
const MessageType1 not_regular(
    MessageType::error, &storage_module, 9001,
    "cannot read %1 as an entity: it is no regular file (a device, a pipe or a folder)");
const MessageType1 not_allowed(
    MessageType::error, &storage_module, 9002,
    "not allowed to read %1: it lies outside the DTD's folder and every folder that "
    "--allow names, and no catalog names it");
const MessageType2 cannot_open(MessageType::error, &storage_module, 9003, "cannot open %1 (%2)");
const MessageType2 cannot_read(MessageType::error, &storage_module, 9004, "cannot read %1 (%2)");
const MessageType1 too_much(
    MessageType::error, &storage_module, 9005,
    "reading stops in %1: the files of the DTD hold more than the bytes a parse reads");

StringC to_stringc(const std::string& text) {
  StringC out;
  for (unsigned char c : text) out += Char(c);
  return out;
}

// A file name as the library holds it, one code per byte, back to its bytes; codes above a byte
// become UTF-8.
std::string to_path(const StringC& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); i++) {
    const unsigned long c = text[i];
    if (c < 0x100)
      out += static_cast<char>(c);
    else
      append_utf8(out, c);
  }
  return out;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The held text, handed out from memory.
class held_object : public StorageObject {
 public:
  held_object(const std::string& bytes, entity_storage& storage) : bytes_(bytes), storage_(storage) {}
  Boolean read(char* buffer, size_t size, Messenger& messenger, size_t& count) override {
    if (at_ >= bytes_.size()) return 0;
    count = std::min(size, bytes_.size() - at_);
    if (!storage_.take_bytes(count)) {
      messenger.message(too_much, StringMessageArg(to_stringc(storage_.held_shown())));
      return 0;
    }
    std::memcpy(buffer, bytes_.data() + at_, count);
    at_ += count;
    return 1;
  }
  Boolean rewind(Messenger&) override {
    storage_.give_back(at_);
    at_ = 0;
    return 1;
  }
  size_t getBlockSize() const override { return read_block; }

 private:
  const std::string& bytes_;
  entity_storage& storage_;
  std::size_t at_ = 0;
};

// A regular file, read through the descriptor it was judged by.
class file_object : public StorageObject {
 public:
  file_object(int fd, const std::string& path, entity_storage& storage)
      : fd_(fd), path_(path), storage_(storage) {}
  ~file_object() override { close(fd_); }
  Boolean read(char* buffer, size_t size, Messenger& messenger, size_t& count) override {
    ssize_t got;
    do got = ::read(fd_, buffer, size);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      const int error = errno;
      ParentLocationMessenger(messenger).message(cannot_read, StringMessageArg(to_stringc(path_)),
                                                 ErrnoMessageArg(error));
      return 0;
    }
    if (got == 0) return 0;
    count = static_cast<size_t>(got);
    if (!storage_.take_bytes(count)) {
      messenger.message(too_much, StringMessageArg(to_stringc(path_)));
      return 0;
    }
    read_ += count;
    return 1;
  }
  Boolean rewind(Messenger&) override {
    if (lseek(fd_, 0, SEEK_SET) != 0) return 0;
    storage_.give_back(read_);
    read_ = 0;
    return 1;
  }
  size_t getBlockSize() const override { return read_block; }

 private:
  int fd_;
  std::string path_;
  entity_storage& storage_;
  std::size_t read_ = 0;
};

}  // namespace

entity_storage::entity_storage(const CharsetInfo* charset, const held_text& held, const access_rule& rule,
                               storage_report& report)
    : IdStorageManager(charset), held_(held), rule_(rule), report_(report) {}

bool entity_storage::take_bytes(std::size_t count) {
  if (count > bytes_left_) {
    report_.too_much = true;
    bytes_left_ = 0;
    return false;
  }
  bytes_left_ -= count;
  return true;
}

Boolean entity_storage::resolveRelative(const StringC& base, StringC& id, Boolean search) const {
  const std::string path = to_path(id);
  if (path.empty() || path[0] == '/') return 1;
  if (search) return 0;
  const std::string base_path = to_path(base);
  const std::string folder = base_path == held_.shown ? held_.folder : folder_of(base_path);
  if (!folder.empty()) id = to_stringc(folder == "/" ? "/" + path : folder + "/" + path);
  return 1;
}

StorageObject* entity_storage::makeStorageObject(const StringC& id, const StringC& base, Boolean, Boolean,
                                                 Messenger& messenger, StringC& found) {
  if (id.size() == 0) {
    found = to_stringc(held_.shown);
    return new held_object(held_.bytes, *this);
  }
  StringC resolved = id;
  resolveRelative(base, resolved, false);
  const std::string path = to_path(resolved);
  std::string reason;
  if (!rule_allows(rule_, path, reason)) {
    report_.refused.push_back("not allowed to read " + reason + ", which " + refusal_words);
    ParentLocationMessenger(messenger).message(not_allowed, StringMessageArg(to_stringc(reason)));
    return nullptr;
  }
  // Messages go to the place of the reference, as the library's own storage tells them. Opened
  // without waiting, so that a pipe without a writer cannot hold the parse; a file that is
  // not regular is refused before anything is read from it.
  const std::string real = real_path_of(path);
  const int fd =
      open(real.empty() ? path.c_str() : real.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    ParentLocationMessenger(messenger).message(cannot_open, StringMessageArg(resolved),
                                               ErrnoMessageArg(error));
    return nullptr;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    report_.refused.push_back("cannot read " + path + " as an entity: it is no regular file");
    ParentLocationMessenger(messenger).message(not_regular, StringMessageArg(resolved));
    return nullptr;
  }
  found = resolved;
  return new file_object(fd, path, *this);
}
