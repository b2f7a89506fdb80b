// What looks wrong in a client's files is said, each finding once, and a
// sound client gives no warning at all.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "modules/form2210/layout.h"
#include "clientfiles/client_checks.h"
#include "description/record_description.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using testing::ScratchClient;

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// quill.json (and household.json with it) prints one amount as overflow on
// purpose; the others are sound.
TEST(ClientChecksTest, SoundSamplesGiveNoWarning) {
  for (const char* name : {"wages.json", "recapture.json", "tips.json", "moving.json",
                           "election.json", "kiddie.json", "estimated.json", "business.json",
                           "notes.json"}) {
    SCOPED_TRACE(name);
    ScratchClient client;
    client.write(testing::sample(name));
    EXPECT_EQ(joined(clientWarnings(client.baseName())), "");
  }
}

TEST(ClientChecksTest, EachDamageIsNamed) {
  struct Case {
    const char* name;
    json fields = nullptr;               // for the first form of quill.json
    std::vector<std::string> directory = {};  // replaces the directory when given
    std::string said;
  };
  // A field is named as a dump names it.
  const std::string amount3 = describedName(kForm2210Layout.field("amount"), 3);
  const Case cases[] = {
      {.name = "an amount too wide",
       .fields = {{"amount3", 88777891687.0}},
       .said = "CLIENT.CLI record 3 (Form 2210) " + amount3 +
               " holds 88777891687, wider than any form's amount column: it prints as %88,777,891,840"},
      {.name = "the widest amount that prints", .fields = {{"amount3", 99999999.0}}, .said = ""},
      {.name = "a control byte in a flag",
       .fields = {{"flag2", "\u001b"}},
       .said = "record 3 (Form 2210) flag2 holds the control byte 0x1B"},
      {.name = "a record beyond the file",
       .directory = {testing::directoryRecord("ET ", "1", "9", "0")},
       .said = "CLIENT.FOR entry 2 (Form 2210) names return data record 9, but"},
      {.name = "two entries share a record",
       .directory = {testing::directoryRecord("ET ", "1", "3", "0"),
                     testing::directoryRecord("ET ", "1", "3", "0")},
       .said = "CLIENT.FOR entry 3 (Form 2210) names return data record 3, as entry 2 does"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchClient client;
    json fields = {{"amount45", 1.0}};  // the sample's own overflow taken out
    if (!c.fields.is_null()) fields.update(c.fields);
    client.write(testing::sampleWith("quill.json", fields));
    if (!c.directory.empty())
      client.writeFile("CLIENT.FOR",
                       testing::directoryOf(std::to_string(c.directory.size() + 1), c.directory));
    const std::string warnings = joined(clientWarnings(client.baseName()));
    if (c.said.empty())
      EXPECT_EQ(warnings, "");
    else
      EXPECT_NE(warnings.find(c.said), std::string::npos) << warnings;
  }
}

}  // namespace
}  // namespace qz
