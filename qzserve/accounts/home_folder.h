// The server's own folder (its "home"): the database of accounts, sessions
// and the audit trail, and the office's certificate. `--home DIR`, else
// $XDG_STATE_HOME/qzserve, else ~/.local/state/qzserve. It is made with
// mode 0700 and held to it, since what it keeps lets one sign in.
#pragma once

#include <string>

namespace qz::serve {

// The home a command names: `given` when not empty, else the default.
std::string homeFolder(const std::string& given);

// Makes the home (and the folders above it) when missing, and holds it to
// mode 0700; throws RunTimeError when it cannot, Refusal when it is no
// folder.
void makeHome(const std::string& home);

// Writes `bytes` to `path` with mode 0600, whole or not at all (a new file
// synced and renamed over the old). Throws RunTimeError.
void writePrivateFile(const std::string& path, const std::string& bytes);

// The path of the database in `home`.
std::string databasePath(const std::string& home);

}  // namespace qz::serve
