#include "qzmain/run/run_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "qzmain/description_error.h"

namespace qz::run {

RunFolder::RunFolder() {
  std::error_code ignored;
  std::string pattern = (std::filesystem::temp_directory_path(ignored) / "qzmain-run.XXXXXX").string();
  if (ignored) pattern = "/tmp/qzmain-run.XXXXXX";
  if (!::mkdtemp(pattern.data()))
    throw DescriptionError(std::string("cannot make the run's temporary folder: ") + std::strerror(errno));
  path_ = pattern;
}

RunFolder::~RunFolder() {
  // The folder is the run's own (mkdtemp, 0700); remove_all removes links,
  // it does not follow them.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace qz::run
