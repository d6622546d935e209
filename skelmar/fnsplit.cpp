// Splitting a path into drive, directory, base name and extension, in one right-to-left pass.
#include <algorithm>
#include <string>

#include "diagnostics.h"
#include "functions.h"
#include "skelmar.h"

namespace {

enum split_state { in_extension = 0, in_name = 1, in_directory = 2, in_drive = 3, field_done = 5 };

bool is_separator(char c) { return c == '/' || c == '\\' || c == '[' || c == ']'; }

// One step of the extension state; the field is gathered backwards.
int proc_ext(std::string& field, char c) {
  if (c == '.') {
    field += c;
    return field_done;
  }
  if (is_separator(c)) return in_directory;
  if (c == ':') return in_drive;
  field += c;
  return in_extension;
}

// One step of the name state.
int proc_fname(std::string& field, char c) {
  if (is_separator(c)) return field_done;
  if (c == ':') return in_drive;
  field += c;
  return in_name;
}

int reverse_str(std::string& text) {
  std::reverse(text.begin(), text.end());
  return 0;
}

}  // namespace

void fnsplit(const std::string& path, std::string& drive, std::string& directory,
             std::string& name, std::string& extension) {
  drive.clear();
  directory.clear();
  name.clear();
  extension.clear();
  if (path.empty()) {
    put_text(stdout, "fn_split: Empty input string \n");
    return;
  }
  int state = in_extension;
  std::size_t i = path.size();
  while (i > 0) {
    char c = path[i - 1];
    if (state == in_extension) {
      int result = proc_ext(extension, c);
      if (result == in_directory || result == in_drive) {
        // A separator or a colon before any dot: there is no extension.
        name.swap(extension);
        state = result;
        continue;
      }
      if (result == field_done && i == 1) break;  // a leading dot starts a name, not an extension
      if (result == field_done) state = in_name;
      --i;
    } else if (state == in_name) {
      int result = proc_fname(name, c);
      if (result == field_done) {
        state = in_directory;
        continue;
      }
      if (result == in_drive) {
        state = in_drive;
        continue;
      }
      --i;
    } else if (state == in_directory) {
      if (c == ':') {
        state = in_drive;
        continue;
      }
      directory += c;
      --i;
    } else {
      drive += c;
      --i;
    }
  }
  if (state == in_extension) name.swap(extension);
  reverse_str(drive);
  reverse_str(directory);
  reverse_str(name);
  reverse_str(extension);
}
