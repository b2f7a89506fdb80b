#include "qzserve/page_drawing.h"

#include <filesystem>
#include <optional>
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

DrawingCaches::~DrawingCaches() { view::releaseDrawingCaches(); }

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

void drawPageImages(const std::string& printed, const view::PrinterCodes& codes, std::size_t count,
                    const std::function<bool(std::size_t)>& take, const std::function<std::string(std::size_t)>& pathOf,
                    const std::function<void(std::size_t, const std::string&)>& drawn,
                    const std::function<bool()>& stop) {
  std::size_t page = 0;
  // One writer for the pages this call draws: the font found and the image
  // made once; it holds a drawer's place (its image) until the call ends.
  std::optional<Drawer> drawer;
  std::optional<view::PageImageWriter> writer;
  try {
    view::readPrintedFile(printed, codes, [&](const view::PrintedPage& cut) {
      const std::size_t index = page++;
      if (index >= count || stop()) throw Enough{};
      if (!take(index)) return;
      std::string problem;
      try {
        if (!drawer) drawer.emplace();
        if (!writer) writer.emplace();
        writer->write(cut, pathOf(index));
      } catch (const std::exception& failure) {
        problem = failure.what();
      }
      drawn(index, problem);
    });
  } catch (const Enough&) {
  }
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
