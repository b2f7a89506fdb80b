#include "qzmain/run/preview.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "platform/process.h"
#include "qzmain/description_error.h"

namespace qz::run {

bool renderPreview(const std::string& printedPath, const std::string& statePath,
                   const std::string& previewPath) {
  const std::string viewer = programFolder() + "/QZVIEW";
  const ProcessStart started = startProcess(
      {.program = viewer, .argv = {"QZVIEW", printedPath, "-o", previewPath, "--state", statePath}});
  if (started.errorNumber != 0) {
    std::fprintf(stderr, "QZMAIN: cannot start %s: %s\n", viewer.c_str(), std::strerror(started.osError));
    return false;
  }
  return waitProcess(started.pid).succeeded();
}

TemporaryFile::TemporaryFile() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qzmain.XXXXXX").string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw DescriptionError(std::string("cannot make a temporary file: ") + std::strerror(errno));
  ::close(fd);
  path_ = pattern;
}

TemporaryFile::~TemporaryFile() { ::unlink(path_.c_str()); }

}  // namespace qz::run
