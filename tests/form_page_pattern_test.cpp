// FormInfo::setsAmountPattern: a form that prints with the pattern the main
// module left keeps it; every other form starts on the standard pattern.

#include <gtest/gtest.h>

#include "frame/module_run.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::ScratchClient;

class AmountsPage : public FormPage {
 public:
  using FormPage::FormPage;
  void read(const FormEntries&) override {}
  void printForm() override {
    printAmount(7, LineEnd::yes);
    printAmount(0, LineEnd::yes);
    printAmount(-5, LineEnd::yes);
  }
};

struct PatternCase {
  bool setsAmountPattern;
  const char* printed;
  const char* patternLeft;
};

TEST(FormPagePatternTest, TheStartUpSetsThePatternUnlessTheFormKeepsTheGivenOne) {
  // Under ##,###,### the 7 is right-aligned in ten columns and zero becomes ten underscores; under
  // ### both shrink to three. The -5 comes out in the same ten bracketed columns either way, so
  // the first two printed lines tell the patterns apart.
  const PatternCase cases[] = {
      {true, "         7\r\n__________\r\n<       5>\r\n", "##,###,###"},
      {false, "  7\r\n___\r\n<       5>\r\n", "###"},
  };
  for (const PatternCase& test : cases) {
    SCOPED_TRACE(test.setsAmountPattern);
    ScratchClient client;
    SharedState state;
    state.outputDevice = client.path("page.prn");
    // Must differ from the standard pattern, or a start-up that replaced it could not be told from
    // one that kept it.
    state.amountPattern = "###";
    client.writeFile("qzstate.json", serializeSharedState(state));
    FormInfo info;
    info.module.identity.name = "QZPTEST";
    info.setsAmountPattern = test.setsAmountPattern;
    VirtualConsole console;
    int status = runForm(info, makeForm<AmountsPage>, client.path("qzstate.json"), console, false);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(client.readFile("page.prn"), test.printed);
    // Read back from the state file, since that is where the run leaves the pattern it ended with.
    EXPECT_EQ(parseSharedState(client.readFile("qzstate.json"), "s").amountPattern,
              test.patternLeft);
  }
}

}  // namespace
}  // namespace qz
