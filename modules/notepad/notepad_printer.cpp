#include "modules/notepad/notepad_printer.h"

#include <algorithm>

namespace qz {

NotepadPrinter::NotepadPrinter(FormPage& page)
    : page_(page), width_(static_cast<std::size_t>(std::max(page.lineWidth(), 0))) {
  piece_.reserve(width_);
}

void NotepadPrinter::lineBytes(std::string_view bytes) {
  if (width_ == 0) {
    page_.print(bytes);
    return;
  }
  while (!bytes.empty()) {
    // A full piece with more of the line to come: the piece goes out and ends,
    // as the line width ends it inside a long item.
    if (piece_.size() == width_) {
      page_.print(piece_);
      page_.endLine();
      piece_.clear();
    }
    const std::size_t take = std::min(width_ - piece_.size(), bytes.size());
    piece_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
  }
}

void NotepadPrinter::endLine() {
  flush();
  page_.endLine();
}

void NotepadPrinter::pageEnd() {
  flush();
  page_.formFeed();
}

void NotepadPrinter::flush() {
  if (piece_.empty()) return;
  page_.print(piece_);
  piece_.clear();
}

}  // namespace qz
