// What a module printed, read back as the sheets a printer would give: the
// printed bytes (CP437, CR LF line ends, form feeds, the printer codes in
// between) cut into pages, lines and runs of one style.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qz::view {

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

// Cuts printed bytes into pages. Never fails.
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
std::vector<PrintedPage> parsePrinted(std::string_view bytes, const PrinterCodes& printerCodes);

// The pages as UTF-8 text: each line ended by LF, a line holding only a form
// feed between pages.
std::string printedText(const std::vector<PrintedPage>& pages);

}  // namespace qz::view
