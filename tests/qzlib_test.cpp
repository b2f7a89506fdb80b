// The library's screenPause on the process console: the prompt on row 25
// and one key taken, whichever console the process has.

#include <gtest/gtest.h>

#include "platform/console.h"
#include "qzlib/qzlib.h"

namespace qz {
namespace {

TEST(QzlibTest, ScreenPauseShowsThePromptAndTakesOneKey) {
  VirtualConsole console;
  setProcessConsole(&console);
  console.feedKeys("ab");
  SharedState state;
  screenPause(state);
  EXPECT_EQ(console.rowText(kConsoleRows).substr(0, 26), "Press any key to continue ");
  // One key for each pause: the second is still there for the next.
  EXPECT_EQ(console.pollKey(), 'b');
  setProcessConsole(nullptr);
}

}  // namespace
}  // namespace qz
