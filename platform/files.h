// Opening the files a module reads, copying them, and finding the programs
// beside it. Failures follow platform/result.h.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace qz {

// An opened file (platform/result.h): fd when errorNumber is 0, which the
// caller then owns and closes; else the number for the errno (osError) and
// detail "cannot open PATH".
struct OpenedFile {
  int fd = -1;
  int errorNumber = 0;
  std::string detail;
  int osError = 0;
  long long size = -1;  // openDataFile: the file's size when it was opened
};

// Opens `path` read-only. When no file has exactly that name, a file in the
// same folder whose name differs only in letter case is opened instead (the
// first in byte order of the name).
OpenedFile openReadOnlyAnyCase(const std::string& path);

// Opens `path` as openReadOnlyAnyCase does, as a file of data that others
// may have made: only a regular file of at most `maxBytes` is taken. A pipe,
// a device or a folder is refused without waiting on it; with
// `insideFolder`, so is a file that lies outside the folder its name is in
// (a link that leads out of it; a link to a file inside it is fine).
// Refusals are 75 (path/file access error) with a detail that says why
// ("NAME is not a regular file") and osError 0; a name that cannot be
// opened is as openReadOnlyAnyCase says. `anyCase` false takes the exact
// name only. A name that is no link needs no look at its folder: only a
// link is followed to see where it leads.
OpenedFile openDataFile(const std::string& path, long long maxBytes, bool insideFolder,
                        bool anyCase = true);

// A whole file read (platform/result.h): bytes when errorNumber is 0.
// `opened` tells a file that could not be opened (or was refused) from one
// whose reading failed.
struct WholeFile {
  std::string bytes;
  int errorNumber = 0;
  std::string detail;
  int osError = 0;
  bool opened = false;
  bool cut = false;  // with Beyond::cut: the file holds more than `bytes`
};

// What a read does with a file larger than its bound: refuses it, or takes
// its first bytes up to the bound (a log, a page shown in part).
enum class Beyond { refused, cut };

// The whole file, opened as openDataFile opens it, and never more than
// `maxBytes` of it: a file that is larger, or grows past them while it is
// read, is refused (75, "NAME is larger than such a file can be (at most N
// bytes)"), or with Beyond::cut read up to them. A failed read: detail
// "cannot read NAME: REASON", osError its errno. The one way the package
// reads a whole file into memory.
WholeFile readDataFile(const std::string& path, long long maxBytes, bool insideFolder, bool anyCase = true,
                       Beyond beyond = Beyond::refused);

// Writes all of `bytes` to `fd`, again after an interrupted or short write;
// 0 when all are written, else the errno (EIO for a write that takes
// nothing, so that a device taking nothing is not waited on forever).
int writeAll(int fd, std::string_view bytes);

// The name under which `path` would be opened by openReadOnlyAnyCase;
// nullopt when there is none.
std::optional<std::string> resolveAnyCase(const std::string& path);

// Copies what is left of the open file `from` into the open file `to`, in
// pieces of 64 KiB, handing each piece to `seen` (when given) as it goes.
// Failures: detail "cannot read it: REASON" or "cannot write the copy:
// REASON"; what was copied before stays in `to`.
Status copyFileData(int from, int to, const std::function<void(std::string_view)>& seen = {});

// The folder of the running program, e.g. "/opt/qz/bin" ("." when the
// system does not say).
std::string programFolder();

}  // namespace qz
