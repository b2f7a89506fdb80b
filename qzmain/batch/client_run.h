// One client's print run in a batch: `QZMAIN print` in a working folder of
// its own, and what its end means.
#pragma once

#include <string>

#include "platform/process.h"
#include "qzmain/batch/clients.h"

namespace qz::batch {

// The working folder of a client, OUT/.work/NAME.
std::string workFolder(const std::string& outFolder, const std::string& name);

// Starts `QZMAIN print` for the client in its working folder (made afresh),
// with its own state file, no keyboard, what the run says in OUT/NAME.log.
ProcessStart startClient(const Client& client, const std::string& outFolder, bool preview);

// Why a client's run did not end normally, or "" when it did.
std::string whyNotNormal(const ProcessEnd& end);

}  // namespace qz::batch
