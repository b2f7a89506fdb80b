// A client's notepad shown as text, in pages: each page read alone from
// the file, so that a notepad of any size (up to the largest a client file
// has) is shown with a bounded read and a bounded page, never held whole.
//
// Page k holds the lines that begin in bytes [k * kNotepadPageBytes,
// (k + 1) * kNotepadPageBytes): a line belongs to exactly one page, and a
// line longer than kNotepadLineReach is cut where a page begins. Pages are
// counted from 1. Reads `path` as data that others made; safe from many
// threads (nothing is shared).
#pragma once

#include <cstddef>
#include <string>

namespace qz::serve {

inline constexpr std::size_t kNotepadPageBytes = 256 * 1024;
// How far past a page's bound a line's end is looked for.
inline constexpr std::size_t kNotepadLineReach = 4096;

struct NotepadPage {
  std::string text;         // UTF-8, as notepadText gives it
  std::size_t page = 0;     // this one, from 1
  std::size_t pages = 0;    // how many the notepad has (at least 1)
  long long size = 0;       // the notepad's bytes
  std::string problem;      // why it could not be read; text is then ""
};

// Page `page` of the notepad file `path` (a page past the last gives the
// last).
NotepadPage readNotepadPage(const std::string& path, std::size_t page);

// A notepad's bytes as text: its lines without their CR, the code page's
// characters in UTF-8, control bytes other than tabs and line ends shown
// as U+FFFD, so that nothing of the client's steers the page.
std::string notepadText(const std::string& bytes);

// "500.0 MB", "3.2 KB", "17 bytes": a size as people read it.
std::string sizeText(long long bytes);

}  // namespace qz::serve
