/*
 * Runs QZVIEW as a child process and waits for it; a separate call then finds the output by
 * probing the expected file names and comparing modification times with a time the caller took
 * before rendering.
 */
#include "qzmain/run/preview.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/process.h"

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

namespace {

bool writtenSince(const std::string& path, const timespec& since) {
  struct stat found;
  if (::stat(path.c_str(), &found) != 0) return false;
  const timespec& at = found.st_mtim;
  return at.tv_sec > since.tv_sec || (at.tv_sec == since.tv_sec && at.tv_nsec >= since.tv_nsec);
}

}  // namespace

std::vector<std::string> previewFilesWritten(const std::string& previewPath, const timespec& since) {
  std::vector<std::string> written;
  if (writtenSince(previewPath, since)) written.push_back(previewPath);
  // The ending is the last four characters, so the path must have at least that many: "out.png"
  // gives "out" and ".png", and page 1 is "out-1.png".
  const std::string stem = previewPath.substr(0, previewPath.size() - 4);
  const std::string ending = previewPath.substr(previewPath.size() - 4);
  for (int page = 1;; ++page) {
    const std::string name = stem + "-" + std::to_string(page) + ending;
    // The first absent or older page ends the list, so an "out-3.png" left by an earlier, longer
    // preview is not counted after a new two-page one.
    if (!writtenSince(name, since)) break;
    written.push_back(name);
  }
  return written;
}

}  // namespace qz::run
