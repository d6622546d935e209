// The access rule for entity files, judged on real paths: a link inside the DTD's folder that
// leads out of it leads out of the rule too.
#include "check/entity_access.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace {

bool lies_below(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

std::string resolved_path(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  std::string out(resolved ? resolved : "");
  std::free(resolved);
  return out;
}

// Real paths are asked for the same files again and again (a catalog's answers, the files a
// parse opens), and the files lie in a few folders: each path, folders included, is looked up
// once in a run. A path that is no link lies in the real folder of its own folder, so only links
// need a resolution of their own.
std::string real_path_known(const std::string& path) {
  static auto* known = new std::unordered_map<std::string, std::string>;  // lives until the process ends
  const auto found = known->find(path);
  if (found != known->end()) return found->second;
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat status;
  std::string out;
  if (path == "/") {
    out = path;
  } else if (name.empty() || name == "." || name == ".." || lstat(path.c_str(), &status) != 0 ||
             S_ISLNK(status.st_mode)) {
    out = resolved_path(path);
  } else {
    const std::string folder = real_path_known(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
    if (!folder.empty()) out = folder == "/" ? "/" + name : folder + "/" + name;
  }
  if (!out.empty()) known->emplace(path, out);
  return out;
}

}  // namespace

std::string storage_limits_text() {
  return std::to_string(parse_error_limit) + " errors, " + std::to_string(most_bytes_read >> 20) +
         " MiB of files read, " + std::to_string(longest_entity_text >> 20) +
         " Mi characters in one entity's text";
}

std::string real_path_of(const std::string& path) { return real_path_known(path); }

std::string real_folder_of(const std::string& file) {
  const std::string real = real_path_of(file);
  const std::size_t slash = real.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : real.substr(0, slash);
}

bool rule_allows(const access_rule& rule, const std::string& path, std::string& shown) {
  if (rule.everywhere || rule.reading_catalogs) return true;
  const std::string real = real_path_of(path);
  if (real.empty()) return true;
  for (const std::string& file : rule.files)
    if (real == file) return true;
  for (const std::string& folder : rule.folders)
    if (lies_below(real, folder)) return true;
  shown = real == path ? path : path + " (" + real + ")";
  return false;
}

void allow_catalog_answer(access_rule& rule, const std::string& path) {
  const std::string real = real_path_of(path);
  if (real.empty()) return;
  for (const std::string& file : rule.files)
    if (file == real) return;
  rule.files.push_back(real);
}
