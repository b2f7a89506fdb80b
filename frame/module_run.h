// The whole program run of a form module: the state read from $QZSTATE (or
// qzstate.json), moduleName set, the form's common run (frame/form_page.h),
// then the exit: every file closed, the outcome and the state written back,
// returnModule started in place of this program (on success the call does
// not return).
//
// The handler is installed before the run, with the form's own case
// (FormInfo::moduleCase). A failure of the run is reported by it (the
// printer prompt may first retry the step) and the module then ends the
// normal way. Any exception counts as a failure: one that is not a
// RunTimeError is reported as error 5.
//
// The output channel is closed as the last step of the run, so that a
// failing close is reported by the handler. When the screen's output goes
// into a pipe whose reader has gone (ReaderGone), the module stops at once,
// without prompt or report: files closed, the state written back with
// "readerGone": true in its moduleOutcome, returnModule not started.
//
// The program's arguments: "--help" alone prints what the module does,
// what it reads and its exit statuses on standard output and ends with 0,
// touching nothing; any other argument is a usage error.
//
// Returns the exit status when the program does not go on into another:
//   0    the run ended normally with no module to start (returnModule
//        empty); also after --help
//   1    the run ended in a report, with no module to start
//   2    no state file (the message says how to make one), or one that
//        cannot be read or holds a bad value (nothing done)
//   3    returnModule could not be started in three attempts
//   4    the state could not be written back in three attempts (nothing
//        started)
//   64   a wrong argument (a message on standard error, nothing done)
//   141  the screen's reader has gone (128 + SIGPIPE, as a shell shows a
//        program ended by a closed pipe)
#pragma once

#include <memory>
#include <string>

#include "frame/form_page.h"
#include "platform/console.h"
#include "platform/exit_status.h"

namespace qz {

inline constexpr int kReportStatus = 1;
inline constexpr int kStartFailedStatus = 3;
inline constexpr int kStateUnwrittenStatus = 4;

// Makes the module's form page on the running Module.
using MakeForm = std::unique_ptr<FormPage> (*)(Module& module, const FormInfo& info);

// The program run, given the program's arguments. `info` must outlive the
// call.
int runForm(const FormInfo& info, MakeForm makeForm, int argc, char** argv);

// The run itself, with the state file and console given (tests); `startNext`
// false ends with 0 where returnModule would be started. `info` and
// `console` must outlive the call.
int runForm(const FormInfo& info, MakeForm makeForm, const std::string& statePath,
            Console& console, bool startNext = true);

// MakeForm of the form module Form (a FormPage with a constructor taking
// (Module&, const FormInfo&)).
template <class Form>
std::unique_ptr<FormPage> makeForm(Module& module, const FormInfo& info) {
  return std::make_unique<Form>(module, info);
}

template <class Form>
int runForm(const FormInfo& info, int argc, char** argv) {
  return runForm(info, makeForm<Form>, argc, argv);
}

}  // namespace qz
