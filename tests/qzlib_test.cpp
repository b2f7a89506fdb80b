// The library's screenPause on the process console: the prompt on row 25
// while it waits for one key, then the row cleared and the cursor at its
// start, so that what is shown next takes the prompt's place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "qzlib/qzlib.h"

namespace qz {
namespace {

// A virtual console that notes row 25 at each key it is asked for.
class WatchedConsole : public VirtualConsole {
 public:
  int waitKey() override {
    rowsAtKey.push_back(rowText(kConsoleRows));
    return VirtualConsole::waitKey();
  }
  std::vector<std::string> rowsAtKey;
};

TEST(QzlibTest, ScreenPauseShowsThePromptWhileItTakesOneKey) {
  WatchedConsole console;
  setProcessConsole(&console);
  console.feedKeys("abc");
  SharedState state;
  screenPause(state);
  screenPause(state);
  setProcessConsole(nullptr);
  const std::string prompt = "Press any key to continue" + std::string(kConsoleColumns - 25, ' ');
  EXPECT_EQ(console.rowsAtKey, (std::vector<std::string>{prompt, prompt}));
  EXPECT_EQ(console.rowText(kConsoleRows), std::string(kConsoleColumns, ' '));
  EXPECT_EQ(console.cursorRow(), kConsoleRows);
  EXPECT_EQ(console.cursorColumn(), 1);
  // Two pauses, two keys: the third is still there.
  EXPECT_EQ(console.pollKey(), 'c');
}

}  // namespace
}  // namespace qz
