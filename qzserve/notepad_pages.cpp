#include "qzserve/notepad_pages.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/files.h"
#include "qzserve/archive_client.h"

namespace qz::serve {
namespace {

// Reads up to `count` bytes at `offset`; false on a read error.
bool readAt(int fd, long long offset, std::size_t count, std::string& bytes) {
  bytes.assign(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd, bytes.data() + got, count - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

// Where the page that nominally begins at `bound` begins: just after the
// first line end at or after it, within the reach; at `bound` itself when
// none is that near, or at 0 and at the end.
long long pageStart(int fd, long long bound, long long size, bool& failed) {
  if (bound <= 0) return 0;
  if (bound >= size) return size;
  // The byte before the bound tells whether a line ends right there.
  std::string near;
  if (!readAt(fd, bound - 1, kNotepadLineReach + 1, near)) {
    failed = true;
    return bound;
  }
  const std::size_t end = near.find('\n');
  return end == std::string::npos ? bound : bound + static_cast<long long>(end);
}

}  // namespace

NotepadPage readNotepadPage(const std::string& path, std::size_t page) {
  NotepadPage result;
  const OpenedFile opened = openDataFile(path, largestFile(FileKind::notepad), true, /*anyCase=*/false);
  if (opened.errorNumber != 0) {
    // Named by the file alone: where the server keeps it says nothing.
    result.problem = opened.detail;
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    for (std::size_t at; !folder.empty() && (at = result.problem.find(folder)) != std::string::npos;)
      result.problem.erase(at, folder.size());
    return result;
  }
  const long long size = ::lseek(opened.fd, 0, SEEK_END);
  const auto pageBytes = static_cast<long long>(kNotepadPageBytes);
  result.size = std::max(0LL, size);
  result.pages = std::max<std::size_t>(1, static_cast<std::size_t>((result.size + pageBytes - 1) / pageBytes));
  result.page = std::clamp<std::size_t>(page, 1, result.pages);
  bool failed = size < 0;
  const long long start = pageStart(opened.fd, static_cast<long long>(result.page - 1) * pageBytes, result.size, failed);
  const long long end = pageStart(opened.fd, static_cast<long long>(result.page) * pageBytes, result.size, failed);
  std::string bytes;
  if (!failed && !readAt(opened.fd, start, static_cast<std::size_t>(std::max(0LL, end - start)), bytes)) failed = true;
  if (failed) result.problem = "cannot read it: " + std::string(std::strerror(errno));
  else result.text = notepadText(bytes);
  ::close(opened.fd);
  return result;
}

std::string notepadText(const std::string& bytes) {
  std::string kept;
  kept.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    kept += bytes[i];
  }
  std::string text;
  for (char c : cp437ToUtf8(kept)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\t' || (byte >= 0x20 && byte != 0x7F)) text += c;
    else text += "\xEF\xBF\xBD";  // U+FFFD
  }
  return text;
}

std::string sizeText(long long bytes) {
  char text[32];
  if (bytes < 1000) std::snprintf(text, sizeof text, "%lld bytes", bytes);
  else if (bytes < 1'000'000) std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1e3);
  else std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

}  // namespace qz::serve
