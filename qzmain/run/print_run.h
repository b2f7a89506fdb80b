// A print run: the queue of modules QZMAIN starts one after the other for a
// client, and the summary of what each came to.
//
// By default the QZMAIN that begins the run starts each module itself and
// hands it the state the one before it left (qzmain/run/module_runs.h).
// With `chain` the run follows the package's own hand-off: QZMAIN keeps the
// queue in the state file, starts the first module with returnModule
// "QZMAIN", and every module ends by starting QZMAIN again (with no
// arguments), which starts the next; the QZMAIN that began the run watches
// that chain from a parent process (qzmain/run/watch.h). Either way a
// module that dies is noticed, named in the summary, and the run goes on
// with the next module.
#pragma once

#include <string>
#include <vector>

#include "platform/output_device.h"
#include "clientfiles/exit_status.h"
#include "state/shared_state.h"

namespace qz {

struct PrintRequest {
  std::string descriptionPath;  // "" to print existing files
  std::string baseName;         // "" for the description's own
  std::string device = kScreenDevice;
  int runMode = 0;
  std::vector<std::string> modules;  // empty: those with something to print (module_choice.h)
  // With a path: the printed bytes are rendered there too (".pdf" or
  // ".png") by the QZVIEW beside QZMAIN. The run prints into `device` when
  // it is a file, else into a temporary file.
  std::string previewPath;
  // The package's own hand-off: every module ends by starting QZMAIN
  // again, which starts the next. Without it, this QZMAIN starts each
  // module itself and waits for it; the modules get the same states.
  bool chain = false;
  // The client's files written from the description are a batch's working
  // copies, removed with the client's folder after the run: not synced.
  bool workingCopies = false;
};

// Checks the request whole (module names, the description, its state part,
// existing client files, the device, the preview, outputs against inputs),
// then writes the client's files (holding their folder, clientfiles/
// client_lock.h), holds the device for the rest of the run (qzmain/run/
// device_lock.h), starts the output file once for a plain file device,
// runs the queue, writes the summary on standard error and
// renders the preview. Returns an exit status (clientfiles/exit_status.h):
// a preview that fails, or a run that cannot go on once the files are
// written, makes it kRunSomeFailed; the screen's reader gone
// kReaderGoneStatus; a stop by SIGTERM or SIGHUP kRunStoppedBase plus the
// signal. Throws Refusal only before anything is written.
int printClient(const PrintRequest& request);

// Whether a device name is a plain file (neither the screen nor a printer).
bool isPlainFileDevice(const std::string& device);

// QZMAIN started again by a module: records what that module left and
// starts the next, or ends the chain. Returns an exit status when no module
// is started.
int continueQueue(SharedState& state, const std::string& statePath);

}  // namespace qz
