// The exit statuses every program of the package gives alike.
#pragma once

namespace qz {

// A wrong argument: an unknown option, a missing or malformed value (as
// sysexits' EX_USAGE).
inline constexpr int kUsageStatus = 64;
// The screen's output went into a pipe whose reader has gone (128 +
// SIGPIPE, as a shell shows a program ended by it).
inline constexpr int kReaderGoneStatus = 141;

}  // namespace qz
