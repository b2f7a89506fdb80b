/*
 * Runs QZVIEW from the program folder as a child and waits for it, so the preview's success or
 * failure is settled when the call returns.
 */
#include "qzmain/run/preview.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/process.h"

namespace qz::run {

bool renderPreview(const std::string& printedPath, const std::string& statePath,
                   const std::string& previewPath) {
  const std::string viewer = programFolder() + "/QZVIEW";
  // argv starts with the program's own name; the printed file is its first real argument.
  const ProcessStart started = startProcess(
      {.program = viewer, .argv = {"QZVIEW", printedPath, "-o", previewPath, "--state", statePath}});
  if (started.errorNumber != 0) {
    std::fprintf(stderr, "QZMAIN: cannot start %s: %s\n", viewer.c_str(), std::strerror(started.osError));
    return false;
  }
  return waitProcess(started.pid).succeeded();
}

}  // namespace qz::run
