// The hand-off QZMAIN makes on the text a module left is the state the
// chain's QZMAIN would write after reading that text: without moduleOutcome,
// instanceCount 0, returnModule empty, every other byte as the state
// writer writes it.

#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "qzmain/run/run_state.h"
#include "state/shared_state.h"

namespace qz {
namespace {

SharedState handedOn(SharedState state) {
  state.otherKeys.erase(kModuleOutcomeKey);
  state.instanceCount = 0;
  state.returnModule.clear();
  return state;
}

TEST(HandOffTest, TheTextEditIsTheWriterOfTheStateChanged) {
  SharedState full;
  full.clientBaseName = "CLIENT";
  full.returnNames = "J\xb3 \"Q\" \\ \x1b[2J\x7f";  // a CP437 graphic, quotes, an escape, DEL
  full.instanceCount = 7;
  full.returnModule = "QZP2210";
  full.messageBoxRow = 0.1f;
  full.returnLineValues = {{9, 1.5}, {10, -2.25}, {32767, 1e30}};
  full.printerCodes[0] = "\x0c";
  full.otherKeys[kModuleOutcomeKey] =
      R"({"module":"QZPW2","pages":5,"bytes":9381,"report":{"error":68,"lineLabel":0,"message":"Device unavailable","detail":"x"}})";
  full.otherKeys[kModuleChainKey] = R"(["QZPW2","QZP2210"])";
  full.otherKeys["aaaFirst"] = R"({"nested":{"deeper":[1,2,{"k":"v"}]}})";
  full.otherKeys["zzzLast"] = "true";

  SharedState bare;  // no outcome, nothing but the variables
  bare.instanceCount = 1;

  SharedState outcomeOnly = full;  // the outcome among the main module's keys only
  outcomeOnly.otherKeys.erase("aaaFirst");
  outcomeOnly.otherKeys.erase("zzzLast");

  for (const SharedState* state : {&full, &bare, &outcomeOnly}) {
    const std::string left = serializeSharedState(*state);
    SCOPED_TRACE(left);
    const std::optional<std::string> edited = run::handOffText(left);
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(*edited, serializeSharedState(handedOn(parseSharedState(left, "left"))));
  }
}

// A module's account is read from its own entry of the text it left.
TEST(HandOffTest, AnEntryIsReadAloneFromTheWrittenText) {
  SharedState state;
  state.returnNames = "A, B";
  state.otherKeys[kModuleOutcomeKey] = R"({"module":"QZP3903","pages":1,"bytes":5450,"readerGone":true})";
  state.otherKeys["zzzLast"] = R"([1,{"a":2}])";
  const std::string text = serializeSharedState(state);
  for (const char* key : {kModuleOutcomeKey, "zzzLast"}) {
    SCOPED_TRACE(key);
    const std::optional<std::string> value = run::writtenValue(text, key);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(nlohmann::json::parse(*value), nlohmann::json::parse(state.otherKeys[key]));
  }
  EXPECT_EQ(run::writtenValue(text, "returnNames"), "\"A, B\"");
  EXPECT_FALSE(run::writtenValue(text, "noSuchKey").has_value());
  EXPECT_FALSE(run::writtenValue(R"({"moduleOutcome":{}})", kModuleOutcomeKey).has_value());
}

TEST(HandOffTest, ATextInAnotherFormIsLeftToTheParser) {
  for (const char* text : {"{}", "{\"instanceCount\":3,\"returnModule\":\"QZPW2\"}", "", "{\n}\n",
                           "{\n  \"clientBaseName\": \"A\"\n}\n"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(run::handOffText(text).has_value());
  }
}

}  // namespace
}  // namespace qz
