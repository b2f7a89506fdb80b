// A print run's own folder: a private temporary folder (mode 0700) that
// holds the run's state file and, for a run that is only previewed, the
// printed file. Two runs never share one, so runs in one folder cannot
// mix their hand-offs, and nothing of a run is left for a later program to
// resume: the folder goes when the run ends, and one whose run was killed
// (SIGKILL) goes when the next run starts (platform/private_folder.h: the
// folder carries its owner).
#pragma once

#include <string>

#include "platform/private_folder.h"

namespace qz::run {

class RunFolder {
 public:
  // Throws Refusal when none can be made (nothing is written yet).
  // First removes the folders of runs whose owner is gone.
  RunFolder();
  ~RunFolder();  // the folder and everything in it removed
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  std::string statePath() const { return path_ + "/state.json"; }
  std::string printedPath() const { return path_ + "/printed.prn"; }
  // Where each module's standard error is kept until the run says it.
  std::string errorsPath() const { return path_ + "/errors.txt"; }

 private:
  OwnedFolder folder_;
  std::string path_;
};

}  // namespace qz::run
