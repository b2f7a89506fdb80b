// The client's notepad, <base>.Not, read as a stream of lines in constant
// memory, whatever its size and the length of its lines.
//
// A line ends at CR LF, at a CR alone or at an LF alone (each is one line
// end, so files written with any of the three conventions read alike); the
// end of the file ends a last line that has bytes but no line end. Every
// other byte, NUL included, belongs to the line as it is.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qz {

// A run of bytes of the current line; `endsLine` when the line ends after
// it. A line longer than the read buffer comes in several pieces, all but
// the last with endsLine false.
struct LinePiece {
  std::string_view bytes;
  bool endsLine;
};

class NotepadFile {
 public:
  // Opens the notepad by its exact name or one differing only in letter
  // case. Throws RunTimeError: 53 when there is none, 75 when it is not a
  // regular file (a folder, a pipe, a device), the open's own number
  // otherwise (70 unreadable). Never waits for a writer.
  explicit NotepadFile(const std::string& path);
  ~NotepadFile();
  NotepadFile(const NotepadFile&) = delete;
  NotepadFile& operator=(const NotepadFile&) = delete;

  // The next piece, or nothing at the end of the file. The bytes stay valid
  // until the next call. A read error is a RunTimeError.
  std::optional<LinePiece> next();

 private:
  bool refill();  // false at the end of the file
  // The first `lineEnd` at or after the position (the buffer's end when
  // none); `found` keeps the answer between calls.
  const char* nextEnd(char lineEnd, std::size_t& found);

  static constexpr std::size_t kBufferSize = 64 * 1024;
  int fd_ = -1;
  std::string path_;
  std::array<char, kBufferSize> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  std::size_t nextCarriageReturn_ = kUnknown;  // where in the buffer
  std::size_t nextLineFeed_ = kUnknown;
  bool afterCarriageReturn_ = false;  // an LF next is the CR's partner
  bool insideLine_ = false;           // bytes of an unfinished line were given
};

}  // namespace qz
