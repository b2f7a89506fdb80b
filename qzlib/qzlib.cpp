#include "qzlib/qzlib.h"

#include <string>

#include "platform/console.h"

namespace qz {

void trimmedLength(SharedState& state) {
  std::string::size_type end = state.fieldText.find_last_not_of(' ');
  std::size_t length = end == std::string::npos ? 0 : end + 1;
  state.fieldLength = static_cast<std::int16_t>(length > 32767 ? 32767 : length);
}

void screenPause(SharedState&) {
  Console& console = processConsole();
  // Without a terminal there is no one to wait for, nor a screen to hold.
  if (!console.isTerminal()) return;
  console.writeAt(kConsoleRows, 1, "Press any key to continue");
  console.waitKey();
  // The prompt goes, and what is shown next starts where it stood.
  console.writeAt(kConsoleRows, 1, std::string(kConsoleColumns, ' '));
  console.moveCursor(kConsoleRows, 1);
}

}  // namespace qz
