// An input that is the standard output itself: reading a regular file while appending to it
// would never end, so such an input is refused. The output is known by its device and inode,
// taken when the run starts; only a regular file counts, so that a device such as /dev/null can
// be both.
#include "dtdmerge.h"

#include <sys/stat.h>

namespace {

bool output_is_file = false;
dev_t output_device = 0;
ino_t output_inode = 0;

}  // namespace

void note_output_file(int fd) {
  struct stat status;
  output_is_file = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  output_device = output_is_file ? status.st_dev : 0;
  output_inode = output_is_file ? status.st_ino : 0;
}

// Whether the file open on fd is the standard output of the run.
bool is_output_file(int fd) {
  if (!output_is_file) return false;
  struct stat status;
  return fstat(fd, &status) == 0 && status.st_dev == output_device && status.st_ino == output_inode;
}
