#include "modules/notepad/notepad_printer.h"

#include <algorithm>

namespace qz {

NotepadPrinter::NotepadPrinter(OutputChannel& channel)
    : channel_(channel), width_(static_cast<std::size_t>(std::max(channel.lineWidth(), 0))) {
  held_.reserve(width_ > 0 ? width_ : kBatchSize);
}

void NotepadPrinter::hold(std::string_view bytes) {
  while (!bytes.empty()) {
    if (held_.size() == kBatchSize) flush();
    const std::size_t take = std::min(kBatchSize - held_.size(), bytes.size());
    held_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
  }
}

void NotepadPrinter::lineBytes(std::string_view bytes) {
  if (width_ == 0) {
    hold(bytes);
    return;
  }
  while (!bytes.empty()) {
    // A full row with more of the line to come: the row goes out and ends,
    // as the channel ends it inside a long item.
    if (held_.size() == width_) {
      channel_.print(held_);
      channel_.endLine();
      held_.clear();
    }
    const std::size_t take = std::min(width_ - held_.size(), bytes.size());
    held_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
  }
}

void NotepadPrinter::endLine() {
  if (width_ == 0) {
    hold("\r\n");
    return;
  }
  channel_.print(held_);
  channel_.endLine();
  held_.clear();
}

void NotepadPrinter::pageEnd() {
  // Through the channel's own form feed, which counts the pages.
  flush();
  channel_.formFeed();
}

void NotepadPrinter::flush() {
  if (held_.empty()) return;
  if (width_ > 0) {
    channel_.print(held_);
    held_.clear();
    return;
  }
  // A closing line end goes through the channel's own line end, so that it
  // counts a fresh line from there.
  if (held_.ends_with("\r\n")) {
    channel_.print(std::string_view(held_).substr(0, held_.size() - 2));
    channel_.endLine();
  } else {
    channel_.print(held_);
  }
  held_.clear();
}

}  // namespace qz
