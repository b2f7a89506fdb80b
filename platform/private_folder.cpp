/*
 * Finds, makes and removes temporary folders through error codes, so a failing file system call is
 * returned or dropped, not thrown.
 */
#include "platform/private_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/error_numbers.h"

namespace qz {

std::string temporaryFolder() {
  // An error is also set when $TMPDIR names something that is not an existing folder, and /tmp is
  // used then.
  std::error_code unusable;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(unusable);
  return unusable ? std::string("/tmp") : folder.string();
}

MadeFolder makePrivateFolder(const std::string& parent, std::string_view prefix) {
  std::string pattern = parent + "/" + std::string(prefix) + "XXXXXX";
  // mkdtemp writes the final name into `pattern`, which is why that is the path returned.
  if (!::mkdtemp(pattern.data())) {
    const int error = errno;
    return {"", err::fromErrno(error), "cannot make a folder in " + parent + ": " + std::strerror(error),
            error};
  }
  return {pattern, 0, "", 0};
}

void removeFolderTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);  // removes links, never follows them
}

}  // namespace qz
