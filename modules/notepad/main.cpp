// QZPNOTE: the client's notepad, <base>.Not, listed in pages of 63 lines.
//
// The output device opened with its default width, the notepad opened (line
// label 100), the printer's start text, a header line naming the client,
// every notepad line with a form feed after each 63rd, the finish text and a
// form feed. No form text, no directory, no run mode. A client without a
// notepad ends the module at once, nothing printed and nothing reported.

#include <memory>
#include <string>

#include "frame/form_page.h"
#include "modules/notepad/identity.h"
#include "errors/run_time_error.h"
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

class NotepadListing : public FormPage {
 public:
  using FormPage::FormPage;

  void read(const FormEntries&) override {
    module().handler().setModuleCase(isMissingNotepad);
    LineLabel label(kOpenNotepadLabel);
    notepad_ = std::make_unique<NotepadFile>(state().clientBaseName + ".Not");
  }

  void printForm() override {
    const SharedState& s = state();
    printLine(s.printerCodes[printerStart]);
    print("  NOTEPAD FOR ");
    print(s.returnNames);
    print(" SSN: ");
    printLine(s.taxpayerSsn);

    NotepadPrinter printer(module().output());
    int pageLines = 0;
    while (std::optional<LinePiece> piece = notepad_->next()) {
      printer.lineBytes(piece->bytes);
      if (!piece->endsLine) continue;
      printer.endLine();
      if (++pageLines == kLinesPerPage) {
        printer.pageEnd();
        pageLines = 0;
      }
    }
    printer.flush();

    print(s.printerCodes[printerFinish]);
    formFeed();
  }

 private:
  std::unique_ptr<NotepadFile> notepad_;
};

// No form text, no directory, no run mode, no amounts.
constexpr FormInfo kNotepad{
    .module = {.identity = kNotepadIdentity},
    .formCode = "",
    .lineWidth = 0,  // the device's default
    .formText = nullptr,
    .honoursPlainCharacterMode = false,
    .setsAmountPattern = false,
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::NotepadListing>(qz::kNotepad, argc, argv);
}
