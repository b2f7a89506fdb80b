// Printed pages drawn as paper: a PDF of US Letter pages, or PNG images of
// them, from one drawing code.
//
// Ordinary characters are set at 10 per inch and condensed ones (wide lines)
// so that 137 fill the same 8 inches; emphasised ones in bold; lines at 6 per
// inch, closer on a page that holds more than fit. The font is DejaVu Sans
// Mono (fontconfig), which has every box-drawing and shade character of the
// forms.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qzview/printed_pages.h"

namespace qz::view {

// The most pages a preview holds. A form feed is one byte and a page some
// hundreds (a PDF's) or thousands (a PNG file's) of bytes: a preview of more
// pages is refused rather than multiplied out of a file of form feeds.
inline constexpr std::size_t kMaxPdfPages = 1000;
inline constexpr std::size_t kMaxPngPages = 100;

// Draws pages into `outPath` as they come, chosen by its ending (".pdf" or
// ".png", any letter case): a PDF with one page per printed page; for PNG,
// `outPath` itself when there is one page, OUT-1.png, OUT-2.png, ... when
// there are several. Nothing takes those names before finish() has written
// every file whole; a preview that fails or is abandoned leaves no file.
class Preview {
 public:
  // Throws PreviewError when the ending is neither or the font is missing.
  explicit Preview(const std::string& outPath);
  ~Preview();
  Preview(const Preview&) = delete;
  Preview& operator=(const Preview&) = delete;

  // Throws PreviewError when a write fails or the page is one past the most.
  void add(const PrintedPage& page);
  // Puts the files in place and returns them, in page order. Throws
  // PreviewError when there was no page or a write failed.
  std::vector<std::string> finish();

 class Drawing;  // a PDF's or the PNG files', in render.cpp

 private:
  std::unique_ptr<Drawing> drawing_;
};

// Pages drawn one by one into PNG files of their own, each whole when
// write returns (none is left by a failure), the font and the image reused
// from page to page: for a program that draws pages as they are asked for.
// One thread uses a writer at a time; it holds one page's image (some
// 8 MiB) from its first page to its end.
class PageImageWriter {
 public:
  // Throws PreviewError when the font is missing.
  PageImageWriter();
  ~PageImageWriter();
  PageImageWriter(const PageImageWriter&) = delete;
  PageImageWriter& operator=(const PageImageWriter&) = delete;

  // Throws PreviewError when the file cannot be written.
  void write(const PrintedPage& page, const std::string& outPath);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Gives back cairo's and fontconfig's caches, which they keep for the life
// of the process. Call only when nothing draws and no drawing object is
// left (a program's end).
void releaseDrawingCaches();

// The file at `printedPath` (readPrintedFile) drawn into `outPath` (Preview),
// page by page: the preview of what a module printed. cairo's and
// fontconfig's caches are given back when it is done.
std::vector<std::string> renderPrinted(const std::string& printedPath, const PrinterCodes& printerCodes,
                                       const std::string& outPath);

}  // namespace qz::view
