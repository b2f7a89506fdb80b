// The server's own folder (its "home"): its certificate and key, and the
// accounts' database. --home DIR, else $XDG_STATE_HOME/qzserve, else
// ~/.local/state/qzserve. Made with mode 0700 when first needed; what the
// server writes in it is 0600.
#pragma once

#include <string>

namespace qz::serve {

// The home's path, without making it.
// Throws Refusal without --home and $HOME.
std::string serverHomePath(const std::string& given);
// The home made (with its parents) when it is not there; throws
// RunTimeError when it cannot be, Refusal when it is no folder.
void makeServerHome(const std::string& home);
// Writes `bytes` to `path` with mode 0600, whole or not at all (a new file
// renamed over the old). Throws RunTimeError.
void writePrivateFile(const std::string& path, const std::string& bytes);

}  // namespace qz::serve
