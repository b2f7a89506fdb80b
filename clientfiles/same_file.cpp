#include "clientfiles/same_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "frame/client_files.h"
#include "description/client_description.h"
#include "description/description_error.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool isSameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  std::error_code ignored;
  const fs::path pa = fs::weakly_canonical(fs::absolute(a, ignored), ignored);
  const fs::path pb = fs::weakly_canonical(fs::absolute(b, ignored), ignored);
  return pa.parent_path() == pb.parent_path() &&
         lower(pa.filename().string()) == lower(pb.filename().string());
}

void refuseOutputOnInput(const std::string& output, const std::string& what,
                         const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs)
    if (!input.empty() && isSameFile(output, input))
      throw DescriptionError(what + " " + output + " is " + input +
                             ", which the run reads: choose another name (nothing was written)");
}

std::vector<std::string> clientFilesOf(const std::string& baseName) {
  return {directoryPath(baseName), returnDataPath(baseName), notepadPath(baseName),
          keptStatePath(baseName)};
}

}  // namespace qz
