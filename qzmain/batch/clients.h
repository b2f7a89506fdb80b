// The clients of a batch, checked before anything is printed.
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

// Checks that the descriptions are readable files whose names do not clash
// and that the folder can be made. Throws DescriptionError on the first
// problem.
CheckedBatch checkBatch(const BatchRequest& request);

}  // namespace qz::batch
