// QZMAIN's exit statuses, for a print run, a batch and the program alike.
#pragma once

namespace qz {

inline constexpr int kRunAllNormal = 0;   // every module ended normally
inline constexpr int kRunSomeFailed = 1;  // a module did not end normally,
                                          // or the run failed once begun
inline constexpr int kRunUnusable = 2;    // arguments, description or files
                                          // unusable: nothing written or run
inline constexpr int kRunReaderGone = 141;  // the screen's reader went away
// A run stopped by SIGTERM or SIGHUP ends with this plus the signal's
// number: 143 or 129, as a shell shows a program ended by it.
inline constexpr int kRunStoppedBase = 128;

}  // namespace qz
