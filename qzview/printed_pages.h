// What a module printed, read back as the sheets a printer would give: the
// printed bytes (CP437, CR LF line ends, form feeds, the printer codes in
// between) cut into pages, lines and runs of one style.
//
// The bytes are cut as they come, one page held at a time, so that the
// memory stays bounded whatever the size of the file: a page is bounded
// (kMaxPageLines, kMaxPageCharacters), and one that holds more is refused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qz::view {

// A preview that cannot be made, or printed bytes that are no printed
// output: what() says what and, where there is one, names the file.
class PreviewError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The printer codes, in the shared state's printerCodes order
// (printerFinish, printerStart, emphasisOn, emphasisOff, spareCodeOn,
// spareCodeOff, wideLineOn, wideLineOff).
using PrinterCodes = std::array<std::string, 8>;

// Characters printed in one style. `text` holds printable CP437 bytes only.
struct PrintedRun {
  std::string text;
  bool wide = false;      // condensed, between wideLineOn and wideLineOff
  bool emphasis = false;  // bold, between emphasisOn and emphasisOff
  bool operator==(const PrintedRun&) const = default;
};

// One line of paper; adjacent runs always differ in style. A line that holds
// nothing is an empty line (the paper moved on).
struct PrintedLine {
  std::vector<PrintedRun> runs;
  std::size_t length() const;  // characters, all runs
  std::string text() const;    // the CP437 characters, all runs
  bool operator==(const PrintedLine&) const = default;
};

struct PrintedPage {
  std::vector<PrintedLine> lines;
  bool operator==(const PrintedPage&) const = default;
};

// A sheet of paper is 66 lines of at most 137 characters; these bounds are
// far above any page a module prints, and keep a file that is no printed
// output from holding gigabytes as one page.
inline constexpr std::size_t kMaxPageLines = 10'000;
inline constexpr std::size_t kMaxPageCharacters = 1'000'000;

// Receives each page once it is complete, in order. It may throw; the
// exception leaves the cutting.
using PageSink = std::function<void(const PrintedPage&)>;

// Cuts printed bytes into pages, fed in pieces of any size:
// - A line ends at CR LF, a lone LF or a lone CR; a form feed ends the page
//   (and the line on it, when that holds characters). What follows the last
//   form feed is a page only when it holds characters: a trailing form feed
//   does not start an empty page.
// - At every place the printer codes are tried first, the longest first;
//   empty ones never match. A matched text prints nothing: the wide and
//   emphasis ones switch their style, which holds across line and page ends
//   until switched off; a text that is both the on and the off text of a
//   pair toggles it. Printer codes may therefore hold any byte.
// - A tab moves to the next multiple of 8 columns; other control bytes
//   (below 0x20, and 0x7F) print nothing.
// Time is linear in the bytes, whatever the printer codes (a code that
// nearly matches everywhere included); the memory is one page and the
// longest printer code. feed and finish throw PreviewError for a page
// beyond the bounds above.
class PageCutter {
 public:
  PageCutter(const PrinterCodes& printerCodes, PageSink onPage);
  ~PageCutter();
  PageCutter(const PageCutter&) = delete;
  PageCutter& operator=(const PageCutter&) = delete;

  void feed(std::string_view bytes);
  // The end of the bytes: hands over the last page. Call once, last.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The bytes of the file at `path`, cut into pages and handed to `onPage`
// as they are read. Throws PreviewError naming the file when it cannot be
// read, is a folder, or is a PDF or a PNG (a preview, not printed output).
void readPrintedFile(const std::string& path, const PrinterCodes& printerCodes, const PageSink& onPage);

// All the pages of `bytes` at once (PageCutter).
std::vector<PrintedPage> parsePrinted(std::string_view bytes, const PrinterCodes& printerCodes);

// A page as UTF-8 text: each line ended by LF.
std::string pageText(const PrintedPage& page);
// Between two pages of text: a line holding only a form feed.
inline constexpr std::string_view kPageBreakText = "\f\n";

// The pages as text, kPageBreakText between them.
std::string printedText(const std::vector<PrintedPage>& pages);

}  // namespace qz::view
