// Writing a client's files: all of them or none, never outside the folder
// the description names, never through a link at a client file's name.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ScratchClient;

// Every file of a folder (links as links) and its bytes.
std::map<std::string, std::string> filesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    files[name] = entry.is_symlink() ? "link to " + fs::read_symlink(entry.path()).string()
                                     : testing::bytesOf(entry.path().string());
  }
  return files;
}

// QZMAIN with the arguments in the folder, its outputs kept out of the
// folder; `limit` caps the size of every file it writes (in blocks of 512
// bytes), the way a full disk stops a write part way.
int qzmainIn(const std::string& folder, const std::string& arguments, std::string& errors,
             const std::string& limit = "") {
  const std::string errorFile = folder + "/../qzmain-errors.txt";
  std::string command = "cd '" + folder + "' && ";
  if (!limit.empty()) command += "ulimit -f " + limit + "; trap '' XFSZ; ";
  command += "'" QZ_BIN_DIR "/QZMAIN' " + arguments + " </dev/null >/dev/null 2>'" + errorFile + "'";
  int status = std::system(command.c_str());
  errors = testing::bytesOf(errorFile);
  ::unlink(errorFile.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The sample quill.json with a notepad of `lines` lines; a long one needs
// many blocks. `amount` changes the return data too.
json quillWithNotepad(int lines, double amount = 1.0) {
  json description = testing::sampleWith("quill.json", {{"amount1", amount}});
  json notepad = json::array();
  for (int i = 0; i < lines; ++i) notepad.push_back("a note of the client's, line " + std::to_string(i));
  description["notepad"] = notepad;
  return description;
}

TEST(ClientWriteTest, AFailedRewriteLeavesTheOldFilesAsTheyWere) {
  ScratchClient client;
  fs::create_directory(client.path("office"));
  const std::string office = client.path("office");
  client.writeFile("office/quill.json", quillWithNotepad(3).dump());
  std::string errors;
  ASSERT_EQ(qzmainIn(office, "write quill.json", errors), 0) << errors;
  client.writeFile("office/longer.json", quillWithNotepad(400, 2.0).dump());
  const auto before = filesOf(office);
  ASSERT_TRUE(before.count("QUILL.Not"));

  // Room for the small files, not for the notepad: the write stops part way.
  EXPECT_EQ(qzmainIn(office, "write longer.json", errors, "16"), 2);
  EXPECT_NE(errors.find("QUILL.Not"), std::string::npos) << errors;
  EXPECT_NE(errors.find("as they were"), std::string::npos) << errors;
  EXPECT_EQ(filesOf(office), before);
}

TEST(ClientWriteTest, AFailedNewClientLeavesNoFile) {
  ScratchClient client;
  fs::create_directory(client.path("office"));
  const std::string office = client.path("office");
  client.writeFile("office/longer.json", quillWithNotepad(400).dump());
  const auto before = filesOf(office);
  std::string errors;
  EXPECT_EQ(qzmainIn(office, "write longer.json", errors, "16"), 2);
  EXPECT_EQ(filesOf(office), before);
  // And the same again with room for everything.
  EXPECT_EQ(qzmainIn(office, "write longer.json", errors), 0) << errors;
  EXPECT_EQ(filesOf(office).size(), before.size() + 4);  // .FOR .CLI .Not .state.json
}

TEST(ClientWriteTest, ALinkAtAClientFileIsReplacedNotWrittenThrough) {
  ScratchClient client;
  fs::create_directory(client.path("office"));
  const std::string office = client.path("office");
  client.writeFile("victim.txt", "the office's own file\n");
  fs::create_symlink(client.path("victim.txt"), office + "/QUILL.FOR");
  client.writeFile("office/quill.json", testing::sample("quill.json").dump());
  std::string errors;
  ASSERT_EQ(qzmainIn(office, "write quill.json", errors), 0) << errors;
  EXPECT_EQ(client.readFile("victim.txt"), "the office's own file\n");
  EXPECT_FALSE(fs::is_symlink(office + "/QUILL.FOR"));
  EXPECT_GT(fs::file_size(office + "/QUILL.FOR"), 0u);
}

// A description's client name is a plain file name; so is one taken from
// the description's file name.
TEST(ClientWriteTest, AClientNameMustBeAPlainFileName) {
  struct Case {
    const char* file;
    json client;  // null: no "client" key
    const char* said;
  };
  const Case cases[] = {
      {.file = "d.json", .client = "../escape", .said = "not a client name"},
      {.file = "d.json", .client = "a/b", .said = "not a client name"},
      {.file = "d.json", .client = "/tmp/qz-absolute", .said = "not a client name"},
      {.file = "d.json", .client = "..", .said = "not a client name"},
      {.file = "d.json", .client = ".", .said = "not a client name"},
      {.file = "d.json", .client = "", .said = "not a client name"},
      {.file = "d.json", .client = 5, .said = "must be a text"},
      {.file = "...json", .client = nullptr, .said = "not a client name"},
      {.file = "..json", .client = nullptr, .said = "not a client name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.client.dump());
    ScratchClient client;
    fs::create_directory(client.path("office"));
    const std::string office = client.path("office");
    json description = testing::sample("quill.json");
    description.erase("client");
    if (!c.client.is_null()) description["client"] = c.client;
    client.writeFile(std::string("office/") + c.file, description.dump());
    const auto inside = filesOf(office);
    const auto outside = filesOf(client.folder());
    std::string errors;
    EXPECT_EQ(qzmainIn(office, std::string("write '") + c.file + "'", errors), 2);
    EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
    EXPECT_EQ(filesOf(office), inside);
    EXPECT_EQ(filesOf(client.folder()), outside);
    EXPECT_FALSE(fs::exists("/tmp/qz-absolute.FOR"));
  }
}

TEST(ClientWriteTest, BaseMayStillNameAPath) {
  ScratchClient client;
  fs::create_directory(client.path("office"));
  fs::create_directory(client.path("elsewhere"));
  client.writeFile("office/quill.json", testing::sample("quill.json").dump());
  std::string errors;
  ASSERT_EQ(qzmainIn(client.path("office"), "write quill.json --base ../elsewhere/QUILL", errors), 0)
      << errors;
  EXPECT_TRUE(fs::exists(client.path("elsewhere/QUILL.CLI")));
}

// A description is data from someone else: what would take the program's
// stack or memory is refused with a message, and nothing is written.
TEST(ClientWriteTest, DescriptionsBeyondTheFormatsBoundsAreRefused) {
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  struct Case {
    const char* name;
    std::string text;
    const char* said;
  };
  const Case cases[] = {
      {.name = "deep in an unknown state key",
       .text = R"({"client":"DEEP","state":{"zz":)" + deep + "}}",
       .said = "levels deep"},
      {.name = "deep in a field",
       .text = R"({"client":"DEEP","forms":[{"form":"ET ","fields":{"amount1":)" + deep + "}}]}",
       .said = "levels deep"},
      {.name = "a record the directory cannot name",
       .text = R"({"client":"HUGE","records":[{"record":200000000,"hex":"00"}]})",
       .said = "from 1 to 999"},
      {.name = "a record number past 32 bits",
       .text = R"({"client":"HUGE","records":[{"record":4294967297,"hex":"00"}]})",
       .said = "from 1 to 999"},
      {.name = "one past the highest record",
       .text = R"({"client":"HUGE","records":[{"record":1000,"hex":"00"}]})",
       .said = "from 1 to 999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchClient client;
    fs::create_directory(client.path("office"));
    client.writeFile("office/d.json", c.text);
    const auto before = filesOf(client.path("office"));
    std::string errors;
    EXPECT_EQ(qzmainIn(client.path("office"), "write d.json", errors), 2);
    EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
    EXPECT_EQ(filesOf(client.path("office")), before);
  }
}

TEST(ClientWriteTest, TheHighestRecordNumberIsWritten) {
  ScratchClient client;
  fs::create_directory(client.path("office"));
  client.writeFile("office/d.json",
                   R"({"client":"TOP","records":[{"record":999,"hex":")" + std::string(1024, '0') +
                       R"("}]})");
  std::string errors;
  ASSERT_EQ(qzmainIn(client.path("office"), "write d.json", errors), 0) << errors;
  EXPECT_EQ(fs::file_size(client.path("office/TOP.CLI")), 999u * 512u);
}

}  // namespace
}  // namespace qz
