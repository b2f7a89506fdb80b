#include "platform/same_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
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

// The file `path` names, found in any letter case: stat'ed by its own name
// first, the folder looked through only when there is none by it.
bool statAnyCase(const std::string& path, struct stat& found) {
  if (::stat(path.c_str(), &found) == 0) return true;
  if (errno != ENOENT) return false;
  const std::optional<std::string> other = resolveAnyCase(path);
  return other && ::stat(other->c_str(), &found) == 0;
}

// The rule, with the output's file (if it exists) looked at already.
bool wouldWrite(const std::string& output, const struct stat* out, const std::string& input) {
  struct stat in;
  if (out && statAnyCase(input, in) && out->st_dev == in.st_dev && out->st_ino == in.st_ino) return true;
  return equalIgnoringCase(nameOf(output), nameOf(input)) && sameEntry(folderOf(output), folderOf(input), true);
}

}  // namespace

bool outputWouldWrite(const std::string& output, const std::string& input) {
  struct stat out;
  return wouldWrite(output, ::stat(output.c_str(), &out) == 0 ? &out : nullptr, input);
}

const std::string* firstInputWritten(const std::string& output, const std::vector<std::string>& inputs) {
  struct stat out;
  const struct stat* found = ::stat(output.c_str(), &out) == 0 ? &out : nullptr;
  for (const std::string& input : inputs)
    if (wouldWrite(output, found, input)) return &input;
  return nullptr;
}

}  // namespace qz
