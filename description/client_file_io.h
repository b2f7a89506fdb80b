// Whole client files as QZMAIN dumps them: a file is its records
// one after the other, then whatever trailing bytes it has.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "frame/record_layout.h"

namespace qz {

// The highest record number a client file can use: the directory names
// records in fields of three digits.
inline constexpr int kMaxRecordNumber = 999;

// The file's bytes (its name's letter case as openReadOnlyAnyCase finds it);
// empty when it cannot be opened. Throws Refusal when reading fails.
std::optional<std::string> readWholeFile(const std::string& path);

// Record `number` (from 1) of a file's bytes; the file holds it whole.
RecordBytes recordOf(const std::string& file, std::size_t number, std::size_t recordLength);

// The records numbered 1 to the highest in `records`, zero bytes for any
// number missing.
std::string joinRecords(const std::map<int, RecordBytes>& records, int recordLength);

}  // namespace qz
