/*
 * Moves client files between disk and memory: whole files are read as byte strings, cut into
 * fixed-length records numbered from 1, and joined again from a map of such records.
 */
#include "qzmain/client_file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "qzmain/description_error.h"

namespace qz {

std::optional<std::string> readWholeFile(const std::string& path) {
  const int fd = openReadOnlyAnyCase(path).fd;
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  if (n < 0) throw DescriptionError("cannot read " + path + ": " + std::strerror(errno));
  return bytes;
}

RecordBytes recordOf(const std::string& file, std::size_t number, std::size_t recordLength) {
  // Record 3 of 128 bytes starts at 2 * 128 = 256. The caller must give a number from 1 up whose
  // record lies wholly in the file.
  const auto* start = reinterpret_cast<const std::uint8_t*>(file.data()) + (number - 1) * recordLength;
  return RecordBytes(start, start + recordLength);
}

std::string joinRecords(const std::map<int, RecordBytes>& records, int recordLength) {
  std::string file;
  const int last = records.empty() ? 0 : records.rbegin()->first;
  // Numbers missing from the map become zero bytes: records 1 and 3 of 128 bytes give 384, with
  // bytes 128 to 255 zero.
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
