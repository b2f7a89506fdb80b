// The library's screen pause on the process console: the prompt on the
// bottom row and exactly one key, also when standard input is no terminal
// (as in these tests), so that a module's pauses can be counted.

#include <gtest/gtest.h>

#include "platform/console.h"
#include "qzlib/qzlib.h"

namespace qz {
namespace {

TEST(ScreenPauseTest, ShowsThePromptAndTakesOneKeyPerPause) {
  VirtualConsole console;
  setProcessConsole(&console);
  console.feedKeys("abc");
  SharedState state;
  screenPause(state);
  screenPause(state);
  setProcessConsole(nullptr);
  EXPECT_EQ(console.rowText(kConsoleRows),
            "Press any key to continue" + std::string(kConsoleColumns - 25, ' '));
  for (int row = 1; row < kConsoleRows; ++row) EXPECT_EQ(console.rowText(row), std::string(80, ' '));
  // Two pauses, two keys: the third is still there.
  EXPECT_EQ(console.pollKey(), 'c');
  EXPECT_EQ(console.pollKey(), kKeyEscape);
}

}  // namespace
}  // namespace qz
