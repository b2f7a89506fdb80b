// A private copy of a client's files, which a run then reads in place of
// the originals: in a folder of the caller's own, under one spelling
// (CLIENT.FOR, CLIENT.CLI, CLIENT.Not, CLIENT.state.json, CLIENT.json), so
// that what the modules would open in any letter case is fixed once, and
// no one changes the files under the run. Used by the batch and by the
// server; the originals are only read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "description/file_kinds.h"
#include "platform/result.h"

namespace qz {

// The base name of the copied files in their folder.
inline constexpr char kCopyBase[] = "CLIENT";

// One file to copy: its kind and its name in the folder it is copied from.
struct CopiedFile {
  FileKind kind;
  std::string name;
};

// What a copy shows of each file as it copies it: `begin` before its first
// byte, `piece` for every piece, `end` with the number of bytes copied, so
// that a hash can be of exactly the bytes the copy holds.
struct CopyWatch {
  std::function<void(FileKind)> begin;
  std::function<void(std::string_view)> piece;
  std::function<void(FileKind, long long)> end;
};

// Copies `files` from `fromFolder` into `toFolder` (an existing, private
// folder) as kCopyBase and each kind's ending, each read as data that
// others made (its exact name only, a regular file inside its folder, of
// at most what its kind holds; description/file_kinds.h) and created as a
// new file (never through a link or over another). Stops at the first
// failure (platform/result.h): a file refused or not opened as
// openDataFile says, one whose copy fails "NAME: why"; what was copied
// before stays, for the caller to remove with its folder.
Status copyClientFiles(const std::string& fromFolder, const std::vector<CopiedFile>& files,
                       const std::string& toFolder, const CopyWatch& watch = {});

}  // namespace qz
