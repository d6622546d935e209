// Which files a parse may read as entities: those whose real path lies in the folder tree of the
// DTD (for --check, of the description), in a folder that --allow names, or that a catalog names
// (wherever its links lead). Plain paths only: nothing here knows the parser.
#ifndef SKELMAR_CHECK_ENTITY_ACCESS_H
#define SKELMAR_CHECK_ENTITY_ACCESS_H

#include <cstddef>
#include <string>
#include <vector>

// The caps of a parse, stated in the manual pages: far above what the largest real DTDs take
// (DocBook's files hold 0.5 MB, its longest entity text 3 000 characters), and what the
// benchmark's largest check reads.
constexpr unsigned parse_error_limit = 200;                        // errors, then the parse stops
constexpr std::size_t most_bytes_read = std::size_t{64} << 20;     // of all the files a parse reads
constexpr std::size_t longest_entity_text = std::size_t{4} << 20;  // characters of one entity's text

// The caps as the message about a DTD too large for the parser lists them.
std::string storage_limits_text();

struct access_rule {
  bool everywhere = false;           // no rule: every regular file may be read
  std::vector<std::string> folders;  // real paths, without a final "/" (the root is "/")
  std::vector<std::string> files;    // real paths of single files (what catalogs named)
  bool reading_catalogs = false;     // while set, files are catalogs, which the rule does not judge
};

// What kept the parser from a file while it read, for the caller to tell once the parse is over.
struct storage_report {
  bool too_much = false;             // the cap on the bytes a parse reads was reached
  std::vector<std::string> refused;  // one text per file that the rule or its kind kept out
};

// Whether the rule lets the parser read the file at path; when not, shown names the path (and its
// real path, where that differs). A path that does not resolve is allowed: opening it fails on
// its own.
bool rule_allows(const access_rule& rule, const std::string& path, std::string& shown);

// The words of a refusal, after the path: where the file lies and how it could be let in.
constexpr const char* refusal_words =
    "lies outside the DTD's folder and every folder that --allow names, and no catalog names it";

// Lets in the file that a catalog named, wherever its links lead.
void allow_catalog_answer(access_rule& rule, const std::string& path);

// The real path of path, "" when it cannot be had.
std::string real_path_of(const std::string& path);

// The real path of the folder that holds file, "" when it cannot be told.
std::string real_folder_of(const std::string& file);

#endif
