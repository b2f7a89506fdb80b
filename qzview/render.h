// Printed pages drawn as paper: a PDF of US Letter pages, or PNG images of
// them, from one drawing code.
//
// Ordinary characters are set at 10 per inch and condensed ones (wide lines)
// so that 137 fill the same 8 inches; emphasised ones in bold; lines at 6 per
// inch, closer on a page that holds more than fit. The font is DejaVu Sans
// Mono (fontconfig), which has every box-drawing and shade character of the
// forms.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "qzview/printed_pages.h"

namespace qz::view {

// A preview that cannot be made: what() says what and, where there is one,
// names the file.
class PreviewError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Draws the pages into `outPath`, chosen by its ending (".pdf" or ".png",
// any letter case): a PDF with one page per printed page; for PNG,
// `outPath` itself when there is one page, OUT-1.png, OUT-2.png, ... when
// there are several. Returns the files written, in page order. Throws
// PreviewError when there is no page, the ending is neither, the font is
// missing, or a file cannot be written (no half-written file is left).
std::vector<std::string> renderPages(const std::vector<PrintedPage>& pages, const std::string& outPath);

// parsePrinted, then renderPages: the preview of what a module printed.
std::vector<std::string> renderPrinted(std::string_view printedBytes, const PrinterCodes& printerCodes,
                                       const std::string& outPath);

}  // namespace qz::view
