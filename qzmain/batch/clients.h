// The clients of a batch, checked before anything is written.
#pragma once

#include <string>
#include <vector>

#include "qzmain/batch/batch.h"

namespace qz::batch {

struct Client {
  std::string name;             // the description's file name without ending
  std::string descriptionPath;  // absolute
};

// The clients and the absolute folder to print into, made when missing.
struct CheckedBatch {
  std::vector<Client> clients;
  std::string outFolder;
};

// The names a client's run ends in, in the output folder.
std::vector<std::string> outputNames(const std::string& client, bool preview);

// Checks, in this order and before anything is written: that every
// description gives a plain client name (not "", "." or "..", no "/"), and
// no two the same; that the descriptions are readable files; and that no
// output name in the folder is the same file as an input (a description or
// the device table, $QZDEVICES), which its rename would replace. Then makes
// the folder. Throws DescriptionError on the first problem.
CheckedBatch checkBatch(const BatchRequest& request);

}  // namespace qz::batch
