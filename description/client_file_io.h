// Whole client files as QZMAIN dumps them: a file is its records
// one after the other, then whatever trailing bytes it has.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "description/file_kinds.h"
#include "frame/record_layout.h"

namespace qz {

// The bytes of the client's file `path` of `kind` (its name's letter case
// as openReadOnlyAnyCase finds it), read as data others made: a regular
// file inside its folder, of at most what its kind holds. nullopt when it
// cannot be opened (there is none, or it cannot be reached); throws
// Refusal when it is refused (not a regular file, too large, a link out of
// its folder) or its reading fails.
std::optional<std::string> readWholeFile(const std::string& path, FileKind kind);

// Record `number` (from 1) of a file's bytes; the file holds it whole.
RecordBytes recordOf(const std::string& file, std::size_t number, std::size_t recordLength);

// The records numbered 1 to the highest in `records`, zero bytes for any
// number missing.
std::string joinRecords(const std::map<int, RecordBytes>& records, int recordLength);

}  // namespace qz
