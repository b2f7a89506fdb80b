/*
 * Reads a client's files within the size limit of their kind, cuts single records out of the
 * bytes, and joins numbered records back into a file.
 */
#include "description/client_file_io.h"

#include "frame/client_files.h"
#include "platform/files.h"
#include "errors/refusal.h"

namespace qz {

std::optional<std::string> readWholeFile(const std::string& path, FileKind kind) {
  // A pipe would wait, a device or a link elsewhere would copy what is not
  // the client's.
  WholeFile file = readDataFile(path, largestFile(kind), /*insideFolder=*/true);
  // Must come first: an open that failed with a system error means absence to the callers, and
  // would otherwise end in the Refusal below.
  if (!file.opened && file.osError != 0) return std::nullopt;
  if (file.errorNumber == 0) return std::move(file.bytes);
  throw Refusal(file.opened && file.osError != 0 ? file.detail : "cannot read " + file.detail);
}

RecordBytes recordOf(const std::string& file, std::size_t number, std::size_t recordLength) {
  // Record 2 of 512 bytes starts at byte 512. Nothing checks the range here.
  const auto* start = reinterpret_cast<const std::uint8_t*>(file.data()) + (number - 1) * recordLength;
  return RecordBytes(start, start + recordLength);
}

std::string joinRecords(const std::map<int, RecordBytes>& records, int recordLength) {
  std::string file;
  // The map is sorted, so its last key is the highest number: records 1 and 3 of 512 bytes give
  // 1536 bytes, the middle 512 zero.
  const int last = records.empty() ? 0 : records.rbegin()->first;
  for (int n = 1; n <= last; ++n) {
    auto it = records.find(n);
    if (it == records.end())
      file += std::string(static_cast<std::size_t>(recordLength), '\0');
    else
      file.append(reinterpret_cast<const char*>(it->second.data()), it->second.size());
  }
  return file;
}

}  // namespace qz
