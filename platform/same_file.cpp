#include "platform/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/path_names.h"
#include "platform/text_case.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// The same file or folder: by identity when both exist, else by full path
// with links and dots resolved as far as the path exists.
bool sameEntry(const std::string& a, const std::string& b, bool byPathToo) {
  struct stat first, second;
  const bool both = ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0;
  if (both) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  if (!byPathToo) return false;
  std::error_code ignored;
  return fs::weakly_canonical(fs::absolute(a, ignored), ignored) ==
         fs::weakly_canonical(fs::absolute(b, ignored), ignored);
}

}  // namespace

bool outputWouldWrite(const std::string& output, const std::string& input) {
  if (sameEntry(output, resolveAnyCase(input).value_or(input), false)) return true;
  return equalIgnoringCase(nameOf(output), nameOf(input)) && sameEntry(folderOf(output), folderOf(input), true);
}

}  // namespace qz
