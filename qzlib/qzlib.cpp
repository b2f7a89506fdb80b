#include "qzlib/qzlib.h"

#include <cctype>

#include "platform/console.h"

namespace qz {

void normalizeNumberText(SharedState& state) {
  std::string& text = state.libraryText;
  std::string::size_type first = text.find_first_not_of(' ');
  std::string::size_type last = text.find_last_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  for (char& c : text)
    if (c == 'e' || c == 'd') c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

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
}

}  // namespace qz
