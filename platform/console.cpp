// The virtual console and the choice of the process console. The terminal and
// its stand-in live in console_terminal.cpp.
#include "platform/console.h"

#include <algorithm>
#include <stdexcept>

namespace qz {
namespace {

// Set by setProcessConsole; wins over the default while set.
Console* processConsoleOverride = nullptr;

}  // namespace

Console& processConsole() {
  if (processConsoleOverride) return *processConsoleOverride;
  // Made on first use and destroyed at exit, which puts the terminal back.
  static const std::unique_ptr<Console> defaultConsole = makeConsoleForStandardInput();
  return *defaultConsole;
}

void setProcessConsole(Console* console) { processConsoleOverride = console; }

VirtualConsole::VirtualConsole(bool terminal) : terminal_(terminal) {
  for (auto& row : cells_) row.fill(' ');
}

void VirtualConsole::writeAt(int row, int column, std::string_view cp437) {
  moveCursor(row, column);
  if (row < 1 || row > kConsoleRows) return;
  auto& cells = cells_[row - 1];
  int at = column;
  for (unsigned char byte : cp437) {
    if (at > kConsoleColumns) break;
    if (at >= 1) cells[at - 1] = byte;
    ++at;
  }
  moveCursor(row, at);
}

void VirtualConsole::moveCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, kConsoleRows);
  cursorColumn_ = std::clamp(column, 1, kConsoleColumns);
}

int VirtualConsole::pollKey() {
  if (keys_.empty()) return kKeyEscape;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

int VirtualConsole::waitKey() { return pollKey(); }

std::string VirtualConsole::readLine() {
  std::string line;
  while (!keys_.empty()) {
    unsigned char key = keys_.front();
    keys_.pop_front();
    if (key == kKeyReturn) break;
    line += static_cast<char>(key);
  }
  ++linesRead_;
  // Echoed where the cursor stands, as the terminal's cooked mode does.
  writeAt(cursorRow_, cursorColumn_, line);
  return line;
}

void VirtualConsole::feedKeys(std::string_view keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }

std::string VirtualConsole::rowText(int row) const {
  const auto& cells = cells_.at(row - 1);
  return std::string(cells.begin(), cells.end());
}

unsigned char VirtualConsole::cell(int row, int column) const {
  return cells_.at(row - 1).at(column - 1);
}

}  // namespace qz
