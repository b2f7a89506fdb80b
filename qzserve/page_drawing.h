// A view's printed bytes drawn inside the server, with the print preview's
// own library (qzview/render.h): one page as a PNG image when the browser
// asks for it, the PDF of the whole run when it is downloaded. No program
// is started to draw.
//
// Each call draws from the printed file anew and writes one new file whole
// (none is left by a failure); calls may run at the same time, also for the
// same page. Throws view::PreviewError saying what failed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "qzview/printed_pages.h"

namespace qz::serve {

// Gives back the drawing library's caches at its end: made before, and so
// ended after, everything that draws (the page cache).
struct DrawingCaches {
  DrawingCaches() = default;
  ~DrawingCaches();
  DrawingCaches(const DrawingCaches&) = delete;
  DrawingCaches& operator=(const DrawingCaches&) = delete;
};

// The printer codes a run in `folder` printed with: those of the state file
// it left (qzstate.json), the shared state's defaults without one.
view::PrinterCodes runPrinterCodes(const std::string& folder);

// Page `index` (from 0) of `printed` drawn into the PNG file `out`.
void drawPageImage(const std::string& printed, const view::PrinterCodes& codes, std::size_t index,
                   const std::string& out);

// Cuts `printed` once, up to page `count - 1`, and draws each page for
// which `take(index)` says yes into the PNG file pathOf(index), then calls
// `drawn(index, problem)` ("" when it was written). Stops early when
// `stop()` says so. Throws view::PreviewError when the file cannot be cut.
void drawPageImages(const std::string& printed, const view::PrinterCodes& codes, std::size_t count,
                    const std::function<bool(std::size_t)>& take, const std::function<std::string(std::size_t)>& pathOf,
                    const std::function<void(std::size_t, const std::string&)>& drawn,
                    const std::function<bool()>& stop);

// The first `most` pages of `printed` drawn into the PDF file `out`; the
// pages it holds.
std::size_t drawPdf(const std::string& printed, const view::PrinterCodes& codes, std::size_t most,
                    const std::string& out);

}  // namespace qz::serve
