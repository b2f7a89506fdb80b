// QZMAIN's exit statuses, for a print run, a batch and the program alike;
// besides these, kRefusedStatus (2, errors/refusal.h) when a request,
// description or files are unusable and nothing was written or run, and
// the package's kUsageStatus and kReaderGoneStatus (platform/exit_status.h).
#pragma once

#include "errors/refusal.h"
#include "platform/exit_status.h"

namespace qz {

inline constexpr int kRunAllNormal = 0;   // every module ended normally
inline constexpr int kRunSomeFailed = 1;  // a module did not end normally,
                                          // or the run failed once begun
// A run stopped by SIGTERM or SIGHUP ends with this plus the signal's
// number: 143 or 129, as a shell shows a program ended by it.
inline constexpr int kRunStoppedBase = 128;

}  // namespace qz
