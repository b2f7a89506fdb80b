// A client's files are one version whatever stops their writer: a rename
// that fails puts the old files back, and a writer killed at any moment
// leaves a journal from which the next command that touches the client
// finishes or undoes the write, with no temporary copy left.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "clientfiles/client_folder.h"
#include "platform/process.h"
#include "platform/replace_files.h"
#include "platform/write_journal.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ScratchClient;
using Files = std::map<std::string, std::string>;

// Every entry of a folder and its bytes ("folder" for a folder).
Files filesOf(const std::string& folder) {
  Files files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] =
        entry.is_directory() ? "folder" : testing::bytesOf(entry.path().string());
  return files;
}

// The three files of a set, as `version` has them.
std::vector<FileContents> versionOf(const std::string& folder, const std::string& version) {
  return {{folder + "/A", "A of " + version}, {folder + "/B", "B of " + version}, {folder + "/C", "C of " + version}};
}

void writeAll(const std::vector<FileContents>& files) {
  for (const FileContents& file : files) std::ofstream(file.path, std::ios::binary) << file.bytes;
}

Files expected(const std::vector<FileContents>& files) {
  Files all;
  for (const FileContents& file : files) all[fs::path(file.path).filename().string()] = file.bytes;
  return all;
}

// The last rename fails (the third target became a folder after the new
// files were written): the two renamed before it are undone.
TEST(CutWriteTest, ARenameThatFailsAfterOthersPutsTheOldFilesBack) {
  for (const bool journal : {false, true}) {
    SCOPED_TRACE(journal ? "with a journal" : "without");
    ScratchClient client;
    const std::string folder = client.path("office");
    fs::create_directory(folder);
    writeAll(versionOf(folder, "old"));
    FileReplacement replacement(versionOf(folder, "new"),
                                {.sync = Sync::none, .journalFolder = journal ? folder : ""});
    ASSERT_TRUE(replacement.prepared().ok()) << replacement.prepared().detail;
    fs::remove(folder + "/C");
    fs::create_directory(folder + "/C");
    client.writeFile("office/C/inside", "keeps the folder from being replaced");
    const Status placed = replacement.putInPlace();
    EXPECT_FALSE(placed.ok());
    EXPECT_NE(placed.detail.find("cannot write " + folder + "/C"), std::string::npos) << placed.detail;
    Files old = expected(versionOf(folder, "old"));
    old["C"] = "folder";
    EXPECT_EQ(filesOf(folder), old) << "A and B back, nothing else left";
  }
}

// A replacement cut before its commit is undone; one cut after it, with
// some files renamed and some not, is finished. The writer is a child
// process that stops dead at that point, as SIGKILL would stop it.
TEST(CutWriteTest, TheNextLookUndoesAWriteCutBeforeItsCommitAndFinishesOneCutAfter) {
  struct Case {
    const char* name;
    int renamedBeforeTheCut;  // -1: cut before the commit
    CutWrite what;
    const char* version;
  };
  for (const Case& c : {Case{"before the commit", -1, CutWrite::undone, "old"},
                        Case{"at the commit", 0, CutWrite::finished, "new"},
                        Case{"after one rename", 1, CutWrite::finished, "new"},
                        Case{"after every rename", 3, CutWrite::finished, "new"}}) {
    SCOPED_TRACE(c.name);
    ScratchClient client;
    const std::string folder = client.path("office");
    fs::create_directory(folder);
    writeAll(versionOf(folder, "old"));
    const pid_t writer = ::fork();
    if (writer == 0) {
      // The journal's own steps, stopped part way.
      auto* cut = new FileReplacement(versionOf(folder, "new"), {.sync = Sync::none, .journalFolder = folder});
      if (!cut->prepared().ok()) ::_exit(3);
      if (c.renamedBeforeTheCut >= 0) {
        std::vector<JournalEntry> entries;
        if (!parseJournal(testing::bytesOf(folder + "/" + kIntentJournalName), entries)) ::_exit(4);
        for (const JournalEntry& entry : entries)
          if (::link((folder + "/" + entry.target).c_str(), (folder + "/" + entry.backup).c_str()) != 0) ::_exit(5);
        ::rename((folder + "/" + kIntentJournalName).c_str(), (folder + "/" + kCommitJournalName).c_str());
        for (int i = 0; i < c.renamedBeforeTheCut; ++i)
          ::rename((folder + "/" + entries[i].fresh).c_str(), (folder + "/" + entries[i].target).c_str());
      }
      ::_exit(0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(cutWritePending(folder));
    EXPECT_GT(filesOf(folder).size(), 3u) << "the cut write left its files";
    const CutWriteRecovery recovery = finishCutWrite(folder);
    EXPECT_EQ(recovery.errorNumber, 0) << recovery.detail;
    EXPECT_EQ(recovery.what, c.what);
    EXPECT_EQ(filesOf(folder), expected(versionOf(folder, c.version)));
    EXPECT_EQ(finishCutWrite(folder).what, CutWrite::none) << "once only";
  }
}

// What lists a folder's clients (a batch of a folder, the archive) finds
// them after a cut write is made whole.
TEST(CutWriteTest, ReadingAFoldersClientsFinishesACutWriteFirst) {
  ScratchClient client;
  const std::string folder = client.path("office");
  fs::create_directory(folder);
  const std::vector<FileContents> fresh = {{folder + "/NEW.FOR", "directory"}, {folder + "/NEW.CLI", "data"}};
  const pid_t writer = ::fork();
  if (writer == 0) {
    auto* cut = new FileReplacement(fresh, {.sync = Sync::none, .journalFolder = folder});
    ::_exit(cut->prepared().ok() &&
                    ::rename((folder + "/" + kIntentJournalName).c_str(), (folder + "/" + kCommitJournalName).c_str()) == 0
                ? 0
                : 3);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_EQ(status, 0);
  const ClientFolder listed(folder);
  ASSERT_EQ(listed.clients().size(), 1u);
  EXPECT_EQ(listed.clients()[0].returnData, "NEW.CLI");
  EXPECT_EQ(filesOf(folder), expected(fresh));
}

// A journal is only acted on when it is one whole: a cut one is dropped,
// and one that names a path outside its folder is not followed.
TEST(CutWriteTest, AJournalThatIsNotWholeOrNamesAnotherFolderIsNotFollowed) {
  std::vector<JournalEntry> entries;
  const std::string whole = journalText({{"QUILL.CLI", ".QUILL.CLI.new.1", ".QUILL.CLI.old.1", true}});
  EXPECT_TRUE(parseJournal(whole, entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].target, "QUILL.CLI");
  for (std::size_t cut = 0; cut < whole.size(); ++cut)
    EXPECT_FALSE(parseJournal(whole.substr(0, cut), entries)) << cut;
  for (const char* name : {"../victim", "/etc/passwd", "..", "."})
    EXPECT_FALSE(parseJournal(journalText({{name, "fresh", "backup", true}}), entries)) << name;

  // A commit that leads out: the file outside is untouched, the journal kept.
  ScratchClient client;
  fs::create_directory(client.path("office"));
  client.writeFile("victim", "the office's own file");
  client.writeFile("office/fresh", "planted");
  client.writeFile(std::string("office/") + kCommitJournalName,
                   "qzwrite 1\n1 2e2e2f76696374696d 6672657368 6f6c64\nend\n");  // "../victim"
  const CutWriteRecovery recovery = finishCutWrite(client.path("office"));
  EXPECT_NE(recovery.errorNumber, 0);
  EXPECT_EQ(client.readFile("victim"), "the office's own file");
}

// QZMAIN started in `folder` with `argv`, no terminal, what it says kept
// in `said`.
ProcessStart startQzmain(const std::string& folder, const std::vector<std::string>& arguments,
                         const std::string& said) {
  std::vector<std::string> argv{"QZMAIN"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return startProcess({.program = std::string(QZ_BIN_DIR) + "/QZMAIN",
                       .argv = argv,
                       .folder = folder,
                       .input = Redirection::file("/dev/null"),
                       .output = Redirection::file(said),
                       .errors = Redirection::toOutput()});
}

int runQzmain(const std::string& folder, const std::vector<std::string>& arguments, const std::string& said) {
  const ProcessStart started = startQzmain(folder, arguments, said);
  if (started.errorNumber != 0) return -1;
  const ProcessEnd end = waitProcess(started.pid);
  return end.signalNumber ? -end.signalNumber : end.exitStatus;
}

// The client files in a folder (not the descriptions).
Files clientFilesIn(const std::string& folder) {
  Files files = filesOf(folder);
  for (auto it = files.begin(); it != files.end();)
    it = it->first.ends_with(".json") && !it->first.ends_with(".state.json") ? files.erase(it) : std::next(it);
  return files;
}

// `QZMAIN write` killed (SIGKILL) at many moments of its write, each
// followed by one of the commands that touch the client: the client's
// files are then wholly the old version or wholly the new, and nothing else
// is left beside them.
TEST(CutWriteTest, AWriteKilledAtAnyMomentLeavesOneVersionOnceTheNextCommandHasRun) {
  ScratchClient client;
  const std::string office = client.path("office");
  fs::create_directory(office);
  // The two versions differ in every file: another client's forms, names
  // and a long notepad, under QUILL's name.
  json old = testing::sample("quill.json");
  old["notepad"] = json::array({"an old note"});
  json fresh = testing::sample("moving.json");
  fresh["client"] = "QUILL";
  fresh["notepad"] = json::array();
  for (int line = 0; line < 30000; ++line) fresh["notepad"].push_back("a new note of the client's, line " + std::to_string(line));
  client.writeFile("office/old.json", old.dump());
  client.writeFile("office/new.json", fresh.dump());
  const std::string said = client.path("said.txt");

  // Each version as a whole write leaves it, and how long the new one takes.
  ASSERT_EQ(runQzmain(office, {"write", "new.json"}, said), 0) << testing::bytesOf(said);
  const Files newVersion = clientFilesIn(office);
  std::chrono::steady_clock::duration took{};
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(runQzmain(office, {"write", "old.json"}, said), 0) << testing::bytesOf(said);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runQzmain(office, {"write", "new.json"}, said), 0) << testing::bytesOf(said);
    took = std::max(took, std::chrono::steady_clock::now() - start);
  }
  ASSERT_EQ(runQzmain(office, {"write", "old.json"}, said), 0) << testing::bytesOf(said);
  const Files oldVersion = clientFilesIn(office);
  ASSERT_EQ(oldVersion.size(), 4u);
  for (const auto& [name, bytes] : oldVersion) ASSERT_NE(newVersion.at(name), bytes) << name;

  const std::vector<std::vector<std::string>> nextCommands = {
      {"dump", "--base", "QUILL"},
      {"print", "--base", "QUILL", "--device", "/dev/null", "--modules", "QZPNOTE"},
      {"batch", ".", "--out", client.path("out"), "--jobs", "1"},
  };
  constexpr int kMoments = 60;
  int cutOld = 0, cutNew = 0;
  for (int moment = 0; moment < kMoments; ++moment) {
    SCOPED_TRACE("killed at moment " + std::to_string(moment));
    const ProcessStart writer = startQzmain(office, {"write", "new.json"}, said);
    ASSERT_EQ(writer.errorNumber, 0) << writer.detail;
    // Spread over the whole write, from its start to a little past its end.
    std::this_thread::sleep_for(took * moment / (kMoments - 12));
    ::kill(writer.pid, SIGKILL);
    waitProcess(writer.pid);
    const std::vector<std::string>& next = nextCommands[moment % nextCommands.size()];
    const int status = runQzmain(office, next, said);
    EXPECT_TRUE(status == 0 || status == 1) << next[0] << ": " << testing::bytesOf(said);
    const Files after = clientFilesIn(office);
    const bool isOld = after == oldVersion, isNew = after == newVersion;
    EXPECT_TRUE(isOld || isNew) << "after " << next[0] << ", " << after.size() << " entries";
    cutOld += isOld;
    cutNew += isNew;
    if (isNew) {
      ASSERT_EQ(runQzmain(office, {"write", "old.json"}, said), 0) << testing::bytesOf(said);
    }
  }
  // Which moments a busy machine gives is its own; each one held.
  std::printf("killed writes: %d left the old version, %d the new\n", cutOld, cutNew);
}

}  // namespace
}  // namespace qz
