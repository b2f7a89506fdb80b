// QZVIEW: what a module printed, as a person would see it on paper.
//
//   QZVIEW PRINTED [-o OUT.pdf | -o OUT.png] [--state STATE]
//
// PRINTED holds the printer's bytes (a file a module printed to). The
// printer codes are those of the state file STATE, by default the one the
// main module wrote ($QZSTATE, or qzstate.json here) when it exists.
// Without -o the text goes to standard output as UTF-8, printer codes
// removed, a form-feed line between pages.
//
// Exit statuses: 0 done, 1 the printed file or the preview failed, 2 an
// unusable state file.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "state/shared_state.h"
#include "qzview/printed_pages.h"
#include "qzview/render.h"

namespace qz {
namespace {

std::string readPrinted(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  if (in) bytes << in.rdbuf();
  if (!in || in.bad()) throw view::PreviewError("cannot read " + path);
  return bytes.str();
}

// QZMAIN fills no printer codes of its own: without a state file they are
// all empty, and every byte prints.
view::PrinterCodes printerCodesOf(const std::string& statePath) {
  if (!statePath.empty()) return loadSharedState(statePath).printerCodes;
  const std::string mainModuleState = stateFilePath();
  if (std::filesystem::exists(mainModuleState)) return loadSharedState(mainModuleState).printerCodes;
  return SharedState().printerCodes;
}

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  using namespace qz;
  CLI::App app{"Shows what a module printed as it would come out on paper"};
  std::string printed, output, statePath;
  app.add_option("PRINTED", printed, "the printed bytes (a file printed to)")->required();
  app.add_option("-o,--output", output, "write a preview: OUT.pdf, or OUT.png (OUT-1.png, ... for several pages)");
  app.add_option("--state", statePath, "the state file whose printer codes apply");
  CLI11_PARSE(app, argc, argv);

  view::PrinterCodes printerCodes;
  try {
    printerCodes = printerCodesOf(statePath);
  } catch (const StateFileError& problem) {
    std::fprintf(stderr, "QZVIEW: %s\n", problem.what());
    return 2;
  }
  try {
    const std::string bytes = readPrinted(printed);
    if (!output.empty()) {
      view::renderPrinted(bytes, printerCodes, output);
      return 0;
    }
    const std::string text = view::printedText(view::parsePrinted(bytes, printerCodes));
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
      throw view::PreviewError("cannot write the text on standard output");
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QZVIEW: %s\n", failure.what());
    return 1;
  }
}
