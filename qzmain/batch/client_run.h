// One client's print run in a batch: `QZMAIN print` in a folder of its own
// inside the work folder, and what its end means.
#pragma once

#include <cstddef>
#include <string>

#include "platform/process.h"
#include "qzmain/batch/clients.h"
#include "qzmain/batch/work_folder.h"

namespace qz::batch {

// The names of a client's files in its own folder, before they are put in
// place as NAME.prn, NAME.log and NAME.pdf.
inline constexpr char kPrintedName[] = "printed.prn";
inline constexpr char kLogName[] = "run.log";
inline constexpr char kPreviewName[] = "preview.pdf";

// Starts `QZMAIN print` for client `index` in its folder (made afresh): a
// description with its client files written there; existing files copied
// there first under the base kCopyBase (clientfiles/client_copy.h), each as the modules take it (with
// their folder locked for reading while they are), else, when one is a file
// the modules would not take as it is, read where they are, so that the run
// says why. The run leads a process group of its own, with its own state
// file, no keyboard, what it says in the folder's log. On a failed start,
// the log holds why (when it could be made).
ProcessStart startClient(WorkFolder& work, std::size_t index, const Client& client, bool preview);

// Why a client's run did not end normally, or "" when it did.
std::string whyNotNormal(const ProcessEnd& end, const Client& client);

}  // namespace qz::batch
