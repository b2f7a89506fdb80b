// QZPNOTE: the client's notepad, <base>.Not, listed in pages of 63 lines.
//
// The output device opened with its default width, the notepad opened (line
// label 100), the printer's start text, a header line naming the client,
// every notepad line with a form feed after each 63rd, the finish text and a
// form feed. No form text, no directory, no run mode. A client without a
// notepad ends the module at once, nothing printed and nothing reported.

#include <memory>
#include <string>

#include "frame/module.h"
#include "frame/run_time_error.h"
#include "modules/notepad/notepad_file.h"
#include "modules/notepad/notepad_printer.h"

namespace qz {
namespace {

constexpr int kOpenNotepadLabel = 100;
constexpr int kLinesPerPage = 63;

// The module's own case of the error handler: no notepad file.
bool isMissingNotepad(const RunTimeError& error) {
  return error.number() == err::kFileNotFound && error.lineLabel() == kOpenNotepadLabel;
}

void notepadListing(Module& m) {
  if (ErrorHandler* handler = m.handler()) handler->setModuleCase(isMissingNotepad);
  const SharedState& s = m.state();
  m.closeAllFiles();
  m.openOutput(0);
  std::unique_ptr<NotepadFile> notepad;
  {
    LineLabel label(kOpenNotepadLabel);
    notepad = std::make_unique<NotepadFile>(s.clientBaseName + ".Not");
  }

  m.printLine(s.printerCodes[printerStart]);
  m.print("  NOTEPAD FOR ");
  m.print(s.returnNames);
  m.print(" SSN: ");
  m.printLine(s.taxpayerSsn);

  NotepadPrinter printer(m.output());
  int pageLines = 0;
  while (std::optional<LinePiece> piece = notepad->next()) {
    printer.lineBytes(piece->bytes);
    if (!piece->endsLine) continue;
    printer.endLine();
    if (++pageLines == kLinesPerPage) {
      printer.pageEnd();
      pageLines = 0;
    }
  }
  printer.flush();

  m.print(s.printerCodes[printerFinish]);
  m.formFeed();
}

constexpr ModuleInfo kNotepad{.name = "QZPNOTE"};

}  // namespace
}  // namespace qz

int main() { return qz::runModule(qz::kNotepad, qz::notepadListing); }
