// QZVIEW: what a module printed, as a person would see it on paper.
//
//   QZVIEW PRINTED [-o OUT.pdf | -o OUT.png] [--state STATE]
//
// PRINTED holds the printer's bytes (a file a module printed to). The
// printer codes are those of the state file STATE, by default the one the
// main module wrote ($QZSTATE, or qzstate.json here) when it exists.
// Without -o the text goes to standard output as UTF-8, printer codes
// removed, a form-feed line between pages, each page as soon as it is read.
//
// Exit statuses: 0 done, 1 the printed file or the preview failed, 2 an
// unusable state file, 64 a wrong argument.

#include <cstdio>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "state/shared_state.h"
#include "qzview/printed_pages.h"
#include "qzview/render.h"
#include "platform/exit_status.h"

namespace qz {
namespace {


// QZMAIN fills no printer codes of its own: without a state file they are
// all empty, and every byte prints.
view::PrinterCodes printerCodesOf(const std::string& statePath) {
  if (!statePath.empty()) return loadSharedState(statePath).printerCodes;
  const std::string mainModuleState = stateFilePath();
  if (std::filesystem::exists(mainModuleState)) return loadSharedState(mainModuleState).printerCodes;
  return SharedState().printerCodes;
}

void writeOut(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
    throw view::PreviewError("cannot write the text on standard output");
}

// The text of every page, each written once it is cut.
void showText(const std::string& printed, const view::PrinterCodes& printerCodes) {
  bool first = true;
  view::readPrintedFile(printed, printerCodes, [&](const view::PrintedPage& page) {
    if (!first) writeOut(view::kPageBreakText);
    first = false;
    writeOut(view::pageText(page));
  });
  if (std::fflush(stdout) != 0) throw view::PreviewError("cannot write the text on standard output");
}

std::string helpFooter() {
  using view::kMaxPageCharacters, view::kMaxPageLines, view::kMaxPdfPages, view::kMaxPngPages;
  return "Bounds: a page holds at most " + std::to_string(kMaxPageLines) + " lines and " +
         std::to_string(kMaxPageCharacters) + " characters;\n"
         "a PDF preview at most " + std::to_string(kMaxPdfPages) + " pages, a PNG preview at most " +
         std::to_string(kMaxPngPages) + " pages.\n"
         "A file beyond them, a folder, a PDF or a PNG is refused (status 1).\n"
         "The text on standard output takes any number of pages.\n"
         "\n"
         "Exit statuses:\n"
         "  0    done\n"
         "  1    the printed file or the preview failed (no preview file is left)\n"
         "  2    an unusable state file\n"
         "  64   a wrong argument\n";
}

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  using namespace qz;
  CLI::App app{"Shows what a module printed as it would come out on paper"};
  app.footer(helpFooter());
  std::string printed, output, statePath;
  app.add_option("PRINTED", printed, "the printed bytes (a file printed to)")->required();
  app.add_option("-o,--output", output, "write a preview: OUT.pdf, or OUT.png (OUT-1.png, ... for several pages)");
  app.add_option("--state", statePath, "the state file whose printer codes apply");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& problem) {
    std::fprintf(stderr, "QZVIEW: %s\nRun with --help for more information.\n", problem.what());
    return kUsageStatus;
  }

  view::PrinterCodes printerCodes;
  try {
    printerCodes = printerCodesOf(statePath);
  } catch (const StateFileError& problem) {
    std::fprintf(stderr, "QZVIEW: %s\n", problem.what());
    return 2;
  }
  try {
    if (output.empty()) showText(printed, printerCodes);
    else view::renderPrinted(printed, printerCodes, output);
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QZVIEW: %s\n", failure.what());
    return 1;
  }
}
