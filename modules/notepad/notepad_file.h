// The client's notepad, <base>.Not, read in blocks of the read buffer, in
// constant memory whatever its size. What its bytes mean (lines and their
// ends) is the listing's business (modules/notepad/notepad_printer.h).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qz {

class NotepadFile {
 public:
  // Opens the notepad by its exact name or one differing only in letter
  // case; nothing when the client has none, which is no error (most
  // clients have no notepad). Throws RunTimeError: 75 when it is not a
  // regular file (a folder, a pipe, a device), the open's own number
  // otherwise (70 unreadable). Never waits for a writer.
  static std::unique_ptr<NotepadFile> openIfPresent(const std::string& path);
  NotepadFile(const std::string& path, int fd) : fd_(fd), path_(path) {}
  ~NotepadFile();
  NotepadFile(const NotepadFile&) = delete;
  NotepadFile& operator=(const NotepadFile&) = delete;

  // The next block of bytes (never empty), or nothing at the end of the
  // file. The bytes stay valid until the next call. A read error is a
  // RunTimeError.
  std::optional<std::string_view> next();

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  int fd_ = -1;
  std::string path_;
  std::array<char, kBufferSize> buffer_{};
};

}  // namespace qz
