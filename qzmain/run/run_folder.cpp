/*
 * Removes abandoned folders before making the run's own, through the comma expression, and keeps
 * the path only once that succeeded.
 */
#include "qzmain/run/run_folder.h"

#include "errors/refusal.h"

namespace qz::run {

RunFolder::RunFolder()
    : folder_((removeAbandonedTemporaryFolders(), temporaryFolder()), kRunFolderPrefix) {
  if (folder_.made().errorNumber != 0)
    throw Refusal("cannot make the run's temporary folder: " + folder_.made().detail);
  path_ = folder_.path();
}

RunFolder::~RunFolder() = default;

}  // namespace qz::run
