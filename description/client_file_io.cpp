#include "description/client_file_io.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frame/client_files.h"
#include "platform/files.h"
#include "state/shared_state.h"
#include "errors/refusal.h"

namespace qz {

namespace {

// The most a file of that name may hold, by its kind: the record files and
// the notepad as the modules take them (frame/client_files.h), anything
// else (the saved state) as a state file.
long long largestFileOf(const std::string& path) {
  auto endsIn = [&](const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return path.size() >= n && ::strcasecmp(path.c_str() + path.size() - n, suffix) == 0;
  };
  if (endsIn(".FOR")) return maxClientFileBytes(kDirectoryRecordLength);
  if (endsIn(".CLI")) return maxClientFileBytes(kReturnRecordLength);
  if (endsIn(".Not")) return kMaxNotepadBytes;
  return kMaxStateFileBytes;
}

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path) {
  // Only a regular file inside the client's folder, of no more than its
  // kind holds: a pipe would wait, a device or a link elsewhere would copy
  // what is not the client's.
  const OpenedFile opened = openDataFile(path, largestFileOf(path), /*insideFolder=*/true);
  if (opened.fd < 0 && opened.osError != 0) return std::nullopt;
  if (opened.fd < 0) throw Refusal("cannot read " + opened.detail);
  const int fd = opened.fd;
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
  const int error = errno;
  ::close(fd);
  if (n < 0) throw Refusal("cannot read " + path + ": " + std::strerror(error));
  return bytes;
}

RecordBytes recordOf(const std::string& file, std::size_t number, std::size_t recordLength) {
  const auto* start = reinterpret_cast<const std::uint8_t*>(file.data()) + (number - 1) * recordLength;
  return RecordBytes(start, start + recordLength);
}

std::string joinRecords(const std::map<int, RecordBytes>& records, int recordLength) {
  std::string file;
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
