// Every registered module prints its sample exactly as its reviewed page in
// tests/expected/ holds it, byte for byte, with the printer texts the page
// was printed with.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/module_facts.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using namespace testing;

class ReviewedPageTest : public ::testing::TestWithParam<const RegisteredModule*> {};

TEST_P(ReviewedPageTest, SamplePrintsTheReviewedPage) {
  const RegisteredModule& module = *GetParam();
  const std::string program(module.identity.name);
  ScratchClient client;
  client.write(sample(std::string(module.sample)));
  SharedState state = reviewedPageState(module, client);
  // A module that sets its own pattern shows it over any the main module
  // left; one that keeps the main module's is given the standard one.
  state.amountPattern = module.form->setsAmountPattern ? "###" : "##,###,###";
  ModuleResult result = client.run(program, state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  const std::string expected = expectedPage(std::string(module.reviewedPage));
  EXPECT_EQ(result.printed, expected) << firstDifference(expected, result.printed);
  EXPECT_EQ(result.state.moduleName, program);
  if (module.form->setsAmountPattern) {
    EXPECT_EQ(result.state.amountPattern, "##,###,###");
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, ReviewedPageTest, ::testing::ValuesIn(everyModule()),
                         [](const auto& paramInfo) { return nameOf(paramInfo.param); });

}  // namespace
}  // namespace qz
