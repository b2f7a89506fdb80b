#include "qzmain/run/run_folder.h"

#include "platform/private_folder.h"
#include "errors/refusal.h"

namespace qz::run {

RunFolder::RunFolder() {
  const MadeFolder made = makePrivateFolder(temporaryFolder(), "qzmain-run.");
  if (made.errorNumber != 0) throw Refusal("cannot make the run's temporary folder: " + made.detail);
  path_ = made.path;
}

RunFolder::~RunFolder() { removeFolderTree(path_); }

}  // namespace qz::run
