#include "modules/notepad/notepad_printer.h"

#include <algorithm>

namespace qz {

NotepadPrinter::NotepadPrinter(OutputChannel& channel)
    : channel_(channel), width_(static_cast<std::size_t>(std::max(channel.lineWidth(), 0))) {
  row_.reserve(width_);
}

void NotepadPrinter::lineBytes(std::string_view bytes) {
  if (width_ == 0) {
    channel_.print(bytes);
    return;
  }
  while (!bytes.empty()) {
    // A full row with more of the line to come: the row goes out and ends,
    // as the channel ends it inside a long item.
    if (row_.size() == width_) {
      channel_.print(row_);
      channel_.endLine();
      row_.clear();
    }
    const std::size_t take = std::min(width_ - row_.size(), bytes.size());
    row_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
  }
}

void NotepadPrinter::endLine() {
  flush();
  channel_.endLine();
}

void NotepadPrinter::pageEnd() {
  flush();
  channel_.formFeed();
}

void NotepadPrinter::flush() {
  if (row_.empty()) return;
  channel_.print(row_);
  row_.clear();
}

}  // namespace qz
