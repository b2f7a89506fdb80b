// QZMAIN's client descriptions: files written from one, dumped back, and
// written again give the same bytes, also for files QZMAIN did not write.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "frame/client_files.h"
#include "frame/mbf.h"
#include "modules/form2210/layout.h"
#include "modules/statements/layout.h"
#include "description/client_description.h"
#include "description/record_description.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using testing::ScratchClient;

json sample(const std::string& name) {
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/samples/" + name);
  return json::parse(in);
}

TEST(ClientDescriptionTest, WriteDumpWriteGivesTheSameBytes) {
  for (const auto& file : std::filesystem::directory_iterator(std::string(QZ_SOURCE_DIR) + "/samples")) {
    if (file.path().filename() == "devices.json") continue;  // the device table, not a client
    SCOPED_TRACE(file.path().filename().string());
    ScratchClient first;
    first.write(sample(file.path().filename()));
    json dumped = dumpClientFiles(first.baseName());
    ScratchClient second;
    writeClientFiles(dumped, second.baseName());
    EXPECT_EQ(second.readFile("CLIENT.FOR"), first.readFile("CLIENT.FOR"));
    EXPECT_EQ(second.readFile("CLIENT.CLI"), first.readFile("CLIENT.CLI"));
    EXPECT_EQ(second.readFile("CLIENT.state.json"), first.readFile("CLIENT.state.json"));
    EXPECT_EQ(dumpClientFiles(second.baseName()), dumped);
  }
}

// A dump writes a field by its form line where it has one, by its position
// where the form prints none (Form 3903's amounts 24 to 30), and a
// returnLineValues key by the line a form prints it on; the saved state
// keeps the entry numbers.
TEST(ClientDescriptionTest, ADumpWritesTheFormLines) {
  ScratchClient client;
  client.write(json::parse(R"({"forms": [{"form": "ME ", "fields":
      {"amount11": 11, "amount24": 24, "line17CheckBox": "2"}}],
      "state": {"returnLineValues": {"55": 1, "form6251.line1": 2, "9": 3}}})"));
  const json dumped = dumpClientFiles(client.baseName());
  EXPECT_EQ(dumped["state"]["returnLineValues"],
            json({{"form1040ez.line7", 1}, {"form6251.line1", 2}, {"9", 3}}));
  EXPECT_EQ(json::parse(client.readFile("CLIENT.state.json"))["returnLineValues"],
            json({{"55", 1}, {"700", 2}, {"9", 3}}));
  const json fields = dumped["records"][2]["fields"];
  std::set<std::string> expected{"line17CheckBox", "line18CheckBox"};
  for (int k = 1; k <= 30; ++k) expected.insert((k <= 23 ? "line" : "amount") + std::to_string(k));
  std::set<std::string> names;
  for (auto it = fields.begin(); it != fields.end(); ++it) names.insert(it.key());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(fields["line11"], 11);
  EXPECT_EQ(fields["amount24"], 24);
  EXPECT_EQ(fields["line17CheckBox"], "box b");
}

TEST(ClientDescriptionTest, FormsAreLaidOutAndNamedFieldsLandAtTheirOffsets) {
  ScratchClient client;
  client.write(json::parse(R"({
    "clientRecord": {"city": "Millbrook", "campaignFund": "Y"},
    "forms": [{"form": "ET ", "fields": {"amount2": 12, "flag8": "Z"}},
              {"form": "ET ", "fields": {"amount63": -63}}]})"));
  std::string directory = client.readFile("CLIENT.FOR");
  ASSERT_EQ(directory.size(), 3u * 32);
  EXPECT_EQ(directory.substr(9, 3), "3  ");                  // directorySize
  EXPECT_EQ(directory.substr(32, 18), "ET       1  3  3  ");  // chained to record 3
  EXPECT_EQ(directory.substr(64, 18), "ET       2  4  0  ");
  std::string data = client.readFile("CLIENT.CLI");
  ASSERT_EQ(data.size(), 4u * 512);
  EXPECT_EQ(data.substr(139, 20), "Millbrook           ");
  EXPECT_EQ(data[200], 'Y');
  EXPECT_EQ(data.substr(1024 + 8, 8), std::string("\0\0\0\0\0\0\x40\x84", 8));
  EXPECT_EQ(data[1024 + 511], 'Z');
  EXPECT_EQ(decodeMbfDouble(reinterpret_cast<const std::uint8_t*>(data.data()) + 1536 + 62 * 8), -63);
}

// The codes of a wage statement's owner and type may be given by name; a
// dump names them where the field holds the code as written, and keeps any
// other value as stored.
TEST(ClientDescriptionTest, StatementCodesGoByName) {
  ScratchClient client;
  client.write(json::parse(R"({"forms": [
      {"form": "W2 ", "fields": {"ownerCode": "spouse", "statementType": "church wages"}},
      {"form": "W2 ", "fields": {"ownerCode": "X", "statementType": " 7"}}]})"));
  std::string data = client.readFile("CLIENT.CLI");
  EXPECT_EQ(data.substr(1024 + 104, 3), "S10");
  EXPECT_EQ(data.substr(1536 + 104, 3), "X 7");
  json dumped = dumpClientFiles(client.baseName());
  const std::string owner = describedName(kWageStatementLayout.field("ownerCode"), 1);
  const std::string type = describedName(kWageStatementLayout.field("statementType"), 1);
  EXPECT_EQ(dumped["records"][2]["fields"][owner], "spouse");
  EXPECT_EQ(dumped["records"][2]["fields"][type], "church wages");
  EXPECT_EQ(dumped["records"][3]["fields"][owner], "X");
  EXPECT_EQ(dumped["records"][3]["fields"][type], " 7");
}

TEST(ClientDescriptionTest, BytesANumberCannotHoldAreDumpedRaw) {
  ScratchClient client;
  client.write(json::parse(R"({"forms": [{"form": "ET ", "fields": {"amount1": 1}}]})"));
  std::string directory = client.readFile("CLIENT.FOR");
  directory.replace(32 + 12, 3, " 3 ");  // a digit text not as QZMAIN writes it
  std::string data = client.readFile("CLIENT.CLI");
  data[1024] = 0x01;                     // low fraction bits a double cannot hold
  data[1024 + 8 + 7] = 0;                // exponent 0 with a mantissa left over
  data[1024 + 8 + 3] = 0x55;
  data[1024 + 505] = 0x07;               // a flag byte
  data += "tail";                        // a partial record at the end
  directory += "xy";                     // and one of the directory
  client.writeFile("CLIENT.FOR", directory);
  client.writeFile("CLIENT.CLI", data);
  json dumped = dumpClientFiles(client.baseName());
  EXPECT_EQ(dumped["directory"][1]["dataRecord"], " 3");
  EXPECT_TRUE(dumped["records"][2]["fields"][describedName(kForm2210Layout.field("amount"), 1)]
                  .contains("mbf"));
  ScratchClient again;
  writeClientFiles(dumped, again.baseName());
  EXPECT_EQ(again.readFile("CLIENT.FOR"), directory);
  EXPECT_EQ(again.readFile("CLIENT.CLI"), data);
}

TEST(ClientDescriptionTest, MistakesAreRefusedWithTheirPlace) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"forms": [{"form": "ZZZ"}]})", "ZZZ"},
      {R"({"forms": [{"form": "ET ", "fields": {"amount64": 1}}]})", "amount64"},
      {R"({"forms": [{"form": "ET ", "fields": {"flag1": "XY"}}]})", "flag1"},
      {R"({"forms": [{"form": "ET ", "fields": {"amount1": "12"}}]})", "amount1"},
      {R"({"clientRecord": {"state": "OHIO"}})", "clientRecord.state"},
  };
  for (const auto& [text, place] : cases) {
    ScratchClient client;
    try {
      writeClientFiles(json::parse(text), client.baseName());
      ADD_FAILURE() << text << " was written";
    } catch (const Refusal& problem) {
      EXPECT_NE(std::string(problem.what()).find(place), std::string::npos) << problem.what();
    }
  }
}

TEST(ClientDescriptionTest, StateTakesOnlyWhatTheMainModuleFillsFromTheClient) {
  SharedState state;
  state.outputDevice = "SCRN:";
  applyDescriptionState(json::parse(R"({"state": {"returnNames": "Jo Quill",
      "printerCodes": ["a", "b", "c", "d", "e", "f", "g", "h"],
      "returnLineValues": {"38": 2.5}, "messageBoxRow": 10}})"),
                        state);
  EXPECT_EQ(state.returnNames, "Jo Quill");
  EXPECT_EQ(state.printerCodes[wideLineOff], "h");
  EXPECT_EQ(state.returnLineValue(38), 2.5);
  EXPECT_EQ(state.messageBoxRow, 10.0f);
  EXPECT_EQ(state.outputDevice, "SCRN:");  // what was not given stays
  for (const char* key : {"outputDevice", "clientBaseName", "instanceCount", "menuChoice"}) {
    json description = {{"state", {{key, 1}}}};
    if (std::string(key) != "instanceCount") description["state"][key] = "X";
    EXPECT_THROW(applyDescriptionState(description, state), Refusal) << key;
  }
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// A dump copies only the client's own files: a pipe, a device or a link
// that leads out of the client's folder in a file's place is refused with a
// message, at once, and no file of someone else's reaches the description.
TEST(ClientDescriptionTest, ADumpRefusesWhatIsNoClientFile) {
  struct Case {
    const char* file;
    std::function<void(const std::string& path, const testing::ScratchClient& outside)> make;
    const char* problem;
  };
  const Case cases[] = {
      {"CLIENT.Not",
       [](const std::string& path, const testing::ScratchClient& outside) {
         outside.writeFile("shadow", "root:secret\r\n");
         std::filesystem::create_symlink(outside.path("shadow"), path);
       },
       "leads out of its folder"},
      {"CLIENT.CLI", [](const std::string& path, const testing::ScratchClient&) { ::mkfifo(path.c_str(), 0600); },
       "is not a regular file"},
      {"CLIENT.Not",
       [](const std::string& path, const testing::ScratchClient&) { std::filesystem::create_symlink("/dev/zero", path); },
       "is not a regular file"},
      {"CLIENT.FOR",
       [](const std::string& path, const testing::ScratchClient&) {
         std::ofstream(path) << std::string(32 * 1000, ' ');
       },
       "is larger than such a file can be (32000 bytes, at most 31999)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.file) + " " + test.problem);
    ScratchClient client;
    ScratchClient outside;
    client.write(sample("notes.json"));
    std::filesystem::remove(client.path(test.file));
    test.make(client.path(test.file), outside);
    try {
      dumpClientFiles(client.baseName());
      ADD_FAILURE() << "dumped";
    } catch (const Refusal& problem) {
      EXPECT_NE(std::string(problem.what()).find(client.path(test.file) + " " + test.problem), std::string::npos)
          << problem.what();
    }
  }
}

}  // namespace
}  // namespace qz
