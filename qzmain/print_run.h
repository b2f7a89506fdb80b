// A print run: the queue of modules QZMAIN starts one after the other for a
// client, and the summary of what each came to.
//
// The run follows the package's protocol: QZMAIN keeps the queue in the
// state file, starts the first module with returnModule "QZMAIN", and every
// module ends by starting QZMAIN again (with no arguments), which starts
// the next. The QZMAIN that began the run watches that chain from a parent
// process: a module that dies or ends without starting QZMAIN is noticed,
// named in the summary, and the run goes on with the next module.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/shared_state.h"

namespace qz {

// Exit statuses of QZMAIN.
inline constexpr int kRunAllNormal = 0;   // every module ended normally
inline constexpr int kRunSomeFailed = 1;  // a module did not end normally
inline constexpr int kRunUnusable = 2;    // arguments, description or files
                                          // unusable: nothing written or run
inline constexpr int kRunReaderGone = 141;  // "SCRN:"'s reader went away

// The module programs in the order a full run prints them.
const std::vector<std::string>& knownModules();

// The known module of that name in any letter case ("qzp2210" is QZP2210).
std::optional<std::string> knownModule(std::string_view name);

struct PrintRequest {
  std::string descriptionPath;  // "" to print existing files
  std::string baseName;         // "" for the description's own
  std::string device = "SCRN:";
  int runMode = 0;
  std::vector<std::string> modules;  // empty: every known module
  // With a path: the printed bytes are rendered there too (".pdf" or
  // ".png") by the QZVIEW beside QZMAIN. The run prints into `device` when
  // it is a file, else into a temporary file.
  std::string previewPath;
};

// Checks the request whole (module names, the description, its state part,
// existing client files), then writes the client's files, starts the
// output file once for a plain file device, runs the queue, writes the
// summary on standard error and renders the preview. Returns an exit status
// above (a preview that fails makes it kRunSomeFailed).
int printClient(const PrintRequest& request);

// Whether a device name is a plain file (neither "SCRN:" nor a printer).
bool isPlainFileDevice(const std::string& device);

// QZMAIN started again by a module: records what that module left and
// starts the next, or ends the chain. Returns an exit status above when no
// module is started.
int continueQueue(SharedState& state, const std::string& statePath);

}  // namespace qz
