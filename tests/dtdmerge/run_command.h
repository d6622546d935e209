// Helpers for the tests that start dtdmerge (and the awk interpreters) as programs: a /bin/sh
// command run in a scratch folder with its output caught.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "run_program.h"

namespace dtdmerge_test {

namespace fs = std::filesystem;
using run_program_test::read_file;
using run_program_test::scratch_folder;
using run_program_test::write_file;
using command_result = run_program_test::run_result;

// Runs command with /bin/sh in folder.work, standard input from /dev/null unless the command
// redirects it, the folder of dtdmerge first on PATH (so "dtdmerge" is its argv[0]) and LC_ALL=C.
// user: the user to run as (the folders of the run are handed to it first, and dtdmerge is started
// from where that user can, a copy when the build lies out of its reach), or none.
inline command_result run_command(const scratch_folder& folder, const std::string& command,
                                  std::optional<run_program_test::user_ids> user = std::nullopt) {
  std::string why_not;
  const std::string program =
      user ? run_program_test::program_for_user(DTDMERGE_PATH, *user, why_not) : std::string(DTDMERGE_PATH);
  if (program.empty()) return command_result{};
  std::string path = fs::path(program).parent_path().string();
  if (const char* old_path = std::getenv("PATH")) path += std::string(":") + old_path;
  run_program_test::run_request request;
  request.program = "/bin/sh";
  request.name = "sh";
  request.args = {"-c", command};
  request.env = {"PATH=" + path, "LC_ALL=C"};
  request.wrapped = false;
  if (user) {
    request.user = user;
    for (const fs::path& folder_path : {folder.root, folder.work, folder.scratch})
      if (chown(folder_path.c_str(), user->uid, user->gid) != 0) return command_result{};
  }
  return run_program_test::run_program(folder, request);
}

}  // namespace dtdmerge_test
