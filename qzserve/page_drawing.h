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
#include <string>

#include "qzview/printed_pages.h"

namespace qz::serve {

// The printer codes a run in `folder` printed with: those of the state file
// it left (qzstate.json), the shared state's defaults without one.
view::PrinterCodes runPrinterCodes(const std::string& folder);

// Page `index` (from 0) of `printed` drawn into the PNG file `out`.
void drawPageImage(const std::string& printed, const view::PrinterCodes& codes, std::size_t index,
                   const std::string& out);

// The first `most` pages of `printed` drawn into the PDF file `out`; the
// pages it holds.
std::size_t drawPdf(const std::string& printed, const view::PrinterCodes& codes, std::size_t most,
                    const std::string& out);

}  // namespace qz::serve
