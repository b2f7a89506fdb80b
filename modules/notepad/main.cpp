// QZPNOTE: the client's notepad, <base>.Not, listed in pages of 63 lines:
// the printer's start code, a header line naming the client, every notepad
// line with a form feed after each 63rd, the finish code and a form feed.

#include "modules/notepad/form_info.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "errors/run_time_error.h"
#include "frame/module_run.h"
#include "modules/notepad/notepad_file.h"
#include "modules/notepad/notepad_printer.h"

namespace qz {
namespace {

constexpr int kLinesPerPage = 63;

class NotepadListing : public FormPage {
 public:
  using FormPage::FormPage;

  void read(const FormEntries&) override {
    LineLabel label(kOpenNotepadLabel);
    notepad_ = NotepadFile::openIfPresent(notepadPath(state().clientBaseName));
  }

  void printForm() override {
    if (!notepad_) return;  // no notepad: nothing printed, nothing reported
    const SharedState& s = state();
    printLine(printerCode(printerStart));
    print("  NOTEPAD FOR ");
    print(s.returnNames);
    print(" SSN: ");
    printLine(s.taxpayerSsn);

    NotepadPrinter printer(*this, kLinesPerPage);
    while (std::optional<std::string_view> block = notepad_->next()) printer.print(*block);
    printer.finish();

    print(printerCode(printerFinish));
    formFeed();
  }

 private:
  std::unique_ptr<NotepadFile> notepad_;
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::NotepadListing>(qz::kNotepad, argc, argv);
}
