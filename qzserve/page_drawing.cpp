#include "qzserve/page_drawing.h"

#include <filesystem>
#include <semaphore>

#include "qzview/render.h"
#include "state/shared_state.h"

namespace qz::serve {
namespace {

// Ends the cutting once the pages wanted are drawn.
struct Enough {};

// A page being drawn holds its image (some 8 MiB): so many at a time, and
// the others wait, which bounds the server's memory however many ask.
constexpr std::ptrdiff_t kDrawnAtOnce = 6;
std::counting_semaphore<kDrawnAtOnce> drawers(kDrawnAtOnce);

struct Drawer {
  Drawer() { drawers.acquire(); }
  ~Drawer() { drawers.release(); }
  Drawer(const Drawer&) = delete;
  Drawer& operator=(const Drawer&) = delete;
};

}  // namespace

view::PrinterCodes runPrinterCodes(const std::string& folder) {
  const std::string state = folder + "/qzstate.json";
  std::error_code ignored;
  if (std::filesystem::is_regular_file(state, ignored)) return loadSharedState(state).printerCodes;
  return SharedState().printerCodes;
}

void drawPageImage(const std::string& printed, const view::PrinterCodes& codes, std::size_t index,
                   const std::string& out) {
  const Drawer drawer;
  view::Preview preview(out);
  std::size_t page = 0;
  try {
    view::readPrintedFile(printed, codes, [&](const view::PrintedPage& cut) {
      if (page++ < index) return;
      preview.add(cut);
      throw Enough{};
    });
  } catch (const Enough&) {
  }
  if (page <= index) throw view::PreviewError("the printed output has no page " + std::to_string(index + 1));
  preview.finish();
}

std::size_t drawPdf(const std::string& printed, const view::PrinterCodes& codes, std::size_t most,
                    const std::string& out) {
  const Drawer drawer;
  view::Preview preview(out);
  std::size_t pages = 0;
  try {
    view::readPrintedFile(printed, codes, [&](const view::PrintedPage& cut) {
      if (pages == most) throw Enough{};
      preview.add(cut);
      ++pages;
    });
  } catch (const Enough&) {
  }
  preview.finish();
  return pages;
}

}  // namespace qz::serve
