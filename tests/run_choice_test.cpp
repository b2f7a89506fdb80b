// What a default print run starts for a client: the forms printed from the
// shared line values alone (Forms 1040EZ and 6251) only when the state has
// values of their lines, every module still when asked for by name, and a
// statement listing of nothing but its form feed not counted as printed.

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::ScratchClient;

struct RunResult {
  int status;
  std::string errors;
};

RunResult qzmain(const ScratchClient& client, const std::string& arguments) {
  const std::string command = "cd '" + client.folder() + "' && '" QZ_BIN_DIR "/QZMAIN' " + arguments +
                              " </dev/null >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, client.readFile("stderr.txt")};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RunChoiceTest, TheLineValueFormsStartOnlyForAClientWithTheirLines) {
  struct Case {
    const char* name;
    const char* description;
    const char* modules;  // --modules, or "" for the default
    bool ez, altmin;      // QZP1040Z and QZP6251 started
  };
  const Case cases[] = {
      {"no line values", R"({"client": "MINIMAL"})", "", false, false},
      {"a line of Form 1040EZ", R"({"client": "EZ", "state": {"returnLineValues": {"form1040ez.line1": 12000}}})",
       "", true, false},
      {"a line of Form 6251 by its number",
       R"({"client": "ALT", "state": {"returnLineValues": {"form6251.line1": 5, "9": 7}}})", "", false, true},
      {"a line no form prints", R"({"client": "NONE", "state": {"returnLineValues": {"9": 7}}})", "", false,
       false},
      {"asked for by name", R"({"client": "ASKED"})", " --modules QZP6251,QZP1040Z", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchClient client;
    client.writeFile("given.json", c.description);
    const RunResult run = qzmain(client, std::string("print --client given.json --device out.prn") + c.modules);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(contains(run.errors, "QZP1040Z: "), c.ez) << run.errors;
    EXPECT_EQ(contains(run.errors, "QZP6251: "), c.altmin) << run.errors;
    if (c.ez && !*c.modules) {
      EXPECT_TRUE(contains(run.errors, "QZP1040Z: printed, 1 page")) << run.errors;
    }
  }
}

// A client with nothing of any form prints nothing but the listing's form
// feed, and the summary says so: no module "printed".
TEST(RunChoiceTest, AClientWithNothingPrintsNoFormAndSaysSo) {
  ScratchClient client;
  client.writeFile("given.json", R"({"client": "MINIMAL"})");
  const RunResult run = qzmain(client, "print --client given.json --device out.prn");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(client.readFile("out.prn"), "\f");
  EXPECT_TRUE(contains(run.errors, "QZPW2: no statements (a form feed only)\n")) << run.errors;
  EXPECT_FALSE(contains(run.errors, ": printed")) << run.errors;
  EXPECT_TRUE(contains(run.errors, " 0 printed, ")) << run.errors;
}

}  // namespace
}  // namespace qz
