#include "qzmain/run/run_folder.h"

#include "platform/private_folder.h"
#include "description/description_error.h"

namespace qz::run {

RunFolder::RunFolder() {
  const MadeFolder made = makePrivateFolder(temporaryFolder(), "qzmain-run.");
  if (made.errorNumber != 0) throw DescriptionError("cannot make the run's temporary folder: " + made.detail);
  path_ = made.path;
}

RunFolder::~RunFolder() { removeFolderTree(path_); }

}  // namespace qz::run
