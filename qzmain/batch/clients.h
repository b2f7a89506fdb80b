// The clients of a batch, checked before anything is written.
#pragma once

#include <string>
#include <vector>

#include "qzmain/batch/batch.h"
#include "clientfiles/client_folder.h"

namespace qz::batch {

// A client of the batch: a description, or existing client files (one of
// the two paths is "").
struct Client {
  std::string name;             // its outputs' name: NAME.prn, NAME.log
  std::string descriptionPath;  // absolute once checked
  std::string baseName;         // the existing files' base name, absolute once checked
  ClientFileNames files;        // the existing files, in the base name's folder
};

// The clients and the absolute folder to print into, made when missing.
struct CheckedBatch {
  std::vector<Client> clients;
  std::string outFolder;
};

// The names a client's run ends in, in the output folder.
std::vector<std::string> outputNames(const std::string& client, bool preview);

// The clients the request names, in its order. Each name is, the first that
// fits:
// - a folder: each client of its client files (clientfiles/client_folder.h), in
//   byte order; a folder without any is refused;
// - a client's file (<base>.CLI, .FOR, .Not in any letter case, or
//   <base>.state.json beside them): the client of that base name;
// - any other file: a description;
// - a base name with client files (<base>.CLI, .FOR or .Not, any case).
// Existing files named more than once (the folder and one of its files,
// or two of a client's files) are one client. Checks, in this order and
// before anything is written: that every name is one of those; that every
// client's name is a plain file name (not "", "." or "..", no "/"), and no
// two the same; and that no output name in the folder is the same file as
// an input (a description, a client's files, the device table,
// $QZDEVICES), which its rename would replace. Then makes the folder.
// Throws Refusal on the first problem.
CheckedBatch checkBatch(const BatchRequest& request);

}  // namespace qz::batch
