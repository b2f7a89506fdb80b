// Opening the files a module reads, and finding the programs beside it.
#pragma once

#include <string>

namespace qz {

// Opens `path` read-only. When no file has exactly that name, a file in the
// same folder whose name differs only in letter case is opened instead (the
// first in byte order of the name). Returns the descriptor, or -1 with errno
// set.
int openReadOnlyAnyCase(const std::string& path);

// The name under which `path` would be opened by openReadOnlyAnyCase, or
// empty when there is none.
std::string resolveAnyCase(const std::string& path);

// The folder of the running program, e.g. "/opt/qz/bin".
std::string programFolder();

}  // namespace qz
