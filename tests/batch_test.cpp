// QZMAIN batch as an office meets it: every client into its own file, a
// client that failed in any way counted and named with its log, outputs
// under their final names only when complete, a stopped batch that says what
// finished and leaves no work behind, names and links that cannot make it
// write or delete anything but its own, and outputs that would replace an
// input refused before anything is written.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "modules/registry.h"
#include "platform/process.h"
#include "description/client_description.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ScratchClient;

struct BatchRun {
  int status;
  std::string errors;
};

// QZMAIN with the arguments, as a shell would split them, in the folder.
BatchRun qzmain(const ScratchClient& client, const std::string& arguments, const std::string& environment = "") {
  const std::string command = "cd '" + client.folder() + "' && env " + environment + " '" + QZ_BIN_DIR +
                              "/QZMAIN' " + arguments + " </dev/null >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  BatchRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, client.readFile("stderr.txt")};
  fs::remove(client.path("stdout.txt"));
  fs::remove(client.path("stderr.txt"));
  return run;
}

// Every entry under `folder`, by its path there: a file's bytes, a link's
// target, a folder's mark. Links are not followed.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().lexically_relative(folder).string();
    if (it->is_symlink()) entries[name] = "link to " + fs::read_symlink(it->path()).string();
    else if (it->is_directory()) entries[name] = "folder";
    else entries[name] = testing::bytesOf(it->path().string());
  }
  return entries;
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : snapshot(folder)) names.push_back(entry.first);
  return names;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What QZMAIN print makes of a sample on its own.
std::string printedAlone(const std::string& sampleName) {
  ScratchClient alone;
  alone.writeFile("client.json", testing::sample(sampleName).dump());
  EXPECT_EQ(qzmain(alone, "print --client client.json --device out.prn").status, 0);
  return alone.readFile("out.prn");
}

// Quill's client whose directory entry points past the return data: the
// description is usable, but QZP2210 ends in a report (error 62).
json clientWithAMissingRecord() {
  ScratchClient files;
  writeClientFiles(testing::sample("quill.json"), files.baseName());
  json dumped = dumpClientFiles(files.baseName());
  dumped["directory"][1]["dataRecord"] = 40;
  return dumped;
}

TEST(BatchTest, PrintsEveryClientIntoItsOwnFileAndNamesTheOnesThatFailed) {
  ScratchClient client;
  client.writeFile("quill.json", testing::sample("quill.json").dump());
  client.writeFile("election.json", testing::sample("election.json").dump());
  json damaged = testing::sample("moving.json");
  damaged["forms"][0]["fields"]["amount1"] = "not a number";
  client.writeFile("damaged.json", damaged.dump());
  BatchRun run = qzmain(client, "batch quill.json damaged.json election.json --out office --jobs 2");
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_TRUE(contains(run.errors, "damaged: the description or its files are unusable; see " +
                                       client.path("office/damaged.log")))
      << run.errors;
  EXPECT_TRUE(contains(run.errors, "QZMAIN: 3 clients: 2 printed normally, 1 did not\n")) << run.errors;
  // Every module ran for each client: the file holds their forms in order.
  EXPECT_EQ(client.readFile("office/quill.prn"), printedAlone("quill.json"));
  EXPECT_EQ(client.readFile("office/election.prn"), printedAlone("election.json"));
  EXPECT_TRUE(contains(client.readFile("office/quill.log"), "QZP2210: printed, 2 pages"));
  EXPECT_TRUE(contains(client.readFile("office/damaged.log"), "amount1 must be a number"));
  // A failed client leaves its log only; no work folder is left.
  EXPECT_EQ(namesIn(client.path("office")),
            (std::vector<std::string>{"damaged.log", "election.log", "election.prn", "quill.log", "quill.prn"}));
}

// A client whose run goes through but whose module ends in a report is a
// failure like an unusable one: counted, named with its log, exit 1.
TEST(BatchTest, AClientWhoseModuleEndsInAReportCountsAsFailed) {
  ScratchClient client;
  client.writeFile("quill.json", testing::sample("quill.json").dump());
  client.writeFile("broken.json", clientWithAMissingRecord().dump());
  BatchRun run = qzmain(client, "batch broken.json quill.json --out office --jobs 2 --preview");
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_TRUE(contains(run.errors, "broken: a module did not end normally; see " +
                                       client.path("office/broken.log") + "\n"))
      << run.errors;
  EXPECT_TRUE(contains(run.errors, "QZMAIN: 2 clients: 1 printed normally, 1 did not\n")) << run.errors;
  const std::string log = client.readFile("office/broken.log");
  EXPECT_TRUE(contains(log, "QZP2210: error 62")) << log;
  EXPECT_TRUE(contains(log, "1 did not end normally")) << log;
  // Its incomplete printout and preview are not put under the final names.
  EXPECT_EQ(namesIn(client.path("office")),
            (std::vector<std::string>{"broken.log", "quill.log", "quill.pdf", "quill.prn"}));
  EXPECT_EQ(client.readFile("office/quill.pdf").substr(0, 5), "%PDF-");
}

// A folder bin/ in the client's folder with QZMAIN and every module, where
// the notepad module of a client whose notepad says HOLD marks that it has
// started (its number in marks/, by its work folder's name) and then
// never ends.
void programsHoldingNotepads(const ScratchClient& client) {
  fs::create_directory(client.path("bin"));
  fs::create_directory(client.path("marks"));
  std::vector<std::string> names{"QZMAIN", "QZVIEW", "error.msg"};
  for (const RegisteredModule& row : registeredModules()) names.emplace_back(row.identity.name);
  for (const std::string& name : names) fs::copy_file(std::string(QZ_BIN_DIR) + "/" + name, client.path("bin/" + name));
  fs::rename(client.path("bin/QZPNOTE"), client.path("bin/QZPNOTE.real"));
  client.writeFile("bin/QZPNOTE", "#!/bin/sh\nif grep -q HOLD CLIENT.Not 2>/dev/null; then\n  echo $$ >'" +
                                      client.path("marks/") + "'\"$(basename \"$PWD\")\"\n  exec sleep 600\nfi\n"
                                      "exec \"$0.real\"\n");
  ::chmod(client.path("bin/QZPNOTE").c_str(), 0755);
}

std::size_t entriesIn(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Stopped once the first client has finished and the next two are
// printing (their notepads never end): those two are stopped, the last not
// started, the summary says which is which, only complete outputs and the
// logs remain, and nothing goes on writing.
TEST(BatchTest, AStoppedBatchStopsItsClientsSaysWhatFinishedAndLeavesNoWork) {
  ScratchClient client;
  programsHoldingNotepads(client);
  client.writeFile("quill.json", testing::sample("quill.json").dump());
  json held = testing::sample("quill.json");
  held["notepad"] = json::array({"HOLD"});
  client.writeFile("held.json", held.dump());
  for (const char* name : {"b.json", "c.json", "d.json"}) fs::create_symlink("held.json", client.path(name));
  const std::string quill = printedAlone("quill.json");

  for (const int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalName(signalNumber));
    fs::remove_all(client.path("office"));
    for (const auto& mark : fs::directory_iterator(client.path("marks"))) fs::remove(mark.path());
    const ProcessStart batch = startProcess(
        {.program = client.path("bin/QZMAIN"),
         .argv = {"QZMAIN", "batch", "quill.json", "b.json", "c.json", "d.json", "--out", "office", "--jobs", "2"},
         .environment = {{"QZSTATE", "qzstate.json"}},
         .folder = client.folder(),
         .input = Redirection::file("/dev/null"),
         .output = Redirection::file(client.path("stderr.txt")),
         .errors = Redirection::toOutput()});
    ASSERT_EQ(batch.errorNumber, 0) << batch.detail;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((!fs::exists(client.path("office/quill.prn")) || entriesIn(client.path("marks")) < 2) &&
           std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(entriesIn(client.path("marks")), 2u) << "b and c are printing";
    ::kill(batch.pid, signalNumber);
    const ProcessEnd end = waitProcess(batch.pid);
    const std::string errors = client.readFile("stderr.txt");
    fs::remove(client.path("stderr.txt"));
    EXPECT_EQ(end.signalNumber, 0) << errors;
    EXPECT_EQ(end.exitStatus, 1) << errors;

    EXPECT_TRUE(contains(errors, "QZMAIN: the batch was stopped (" + signalName(signalNumber) +
                                     "); printed normally: quill; not started: d\n"))
        << errors;
    for (const char* stopped : {"b", "c"}) {
      EXPECT_TRUE(contains(errors, std::string(stopped) + ": stopped with the batch: ")) << errors;
      EXPECT_TRUE(contains(errors, "; see " + client.path("office/") + stopped + ".log\n")) << errors;
    }
    EXPECT_TRUE(contains(errors, "QZMAIN: 4 clients: 1 printed normally, 3 did not\n")) << errors;

    // What is under a final name is complete; no work folder is left.
    EXPECT_EQ(client.readFile("office/quill.prn"), quill);
    const std::map<std::string, std::string> after = snapshot(client.path("office"));
    EXPECT_EQ(namesIn(client.path("office")), (std::vector<std::string>{"b.log", "c.log", "quill.log", "quill.prn"}));
    // The stopped runs' processes are gone: nothing changes afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(snapshot(client.path("office")), after);
  }
}

// A batch killed outright (SIGKILL) leaves its work folder, with copies of
// its clients' files; the next batch into that folder removes it, and
// only it.
TEST(BatchTest, TheNextBatchRemovesTheWorkFolderOfOneThatWasKilled) {
  ScratchClient client;
  programsHoldingNotepads(client);
  json held = testing::sample("quill.json");
  held["notepad"] = json::array({"HOLD"});
  client.writeFile("held.json", held.dump());
  client.writeFile("quill.json", testing::sample("quill.json").dump());
  fs::create_directory(client.path("office"));
  fs::create_directory(client.path("office/.qzbatch-mine00"));
  client.writeFile("office/.qzbatch-mine00/notes", "the office's own, without an owner's mark");
  const ProcessStart killed = startProcess({.program = client.path("bin/QZMAIN"),
                                            .argv = {"QZMAIN", "batch", "held.json", "--out", "office"},
                                            .folder = client.folder(),
                                            .input = Redirection::file("/dev/null"),
                                            .output = Redirection::file(client.path("killed.txt")),
                                            .errors = Redirection::toOutput()});
  ASSERT_EQ(killed.errorNumber, 0) << killed.detail;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (entriesIn(client.path("marks")) < 1 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The killed batch's client run goes on in a group of its own, which
  // comes to this process once the batch is gone, and is ended here.
  adoptOrphans();
  ::kill(killed.pid, SIGKILL);
  waitProcess(killed.pid);
  const pid_t clientRun = ::getpgid(std::stoi(testing::bytesOf(client.path("marks/0"))));
  ASSERT_GT(clientRun, 1);
  std::vector<std::string> workFolders;
  for (const auto& entry : fs::directory_iterator(client.path("office")))
    if (entry.path().filename() != ".qzbatch-mine00") workFolders.push_back(entry.path().string());
  ASSERT_EQ(workFolders.size(), 1u);
  EXPECT_TRUE(fs::exists(workFolders[0] + "/0/CLIENT.Not")) << "the client's copy is left";
  ::kill(-clientRun, SIGKILL);
  while (!processGroupGone(clientRun) && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));

  const ProcessStart next = startProcess({.program = client.path("bin/QZMAIN"),
                                          .argv = {"QZMAIN", "batch", "quill.json", "--out", "office"},
                                          .folder = client.folder(),
                                          .input = Redirection::file("/dev/null"),
                                          .output = Redirection::file(client.path("next.txt")),
                                          .errors = Redirection::toOutput()});
  ASSERT_EQ(next.errorNumber, 0) << next.detail;
  EXPECT_EQ(waitProcess(next.pid).exitStatus, 0) << client.readFile("next.txt");
  EXPECT_FALSE(fs::exists(workFolders[0]));
  EXPECT_TRUE(fs::exists(client.path("office/.qzbatch-mine00/notes")));
  EXPECT_TRUE(fs::exists(client.path("office/quill.prn")));
}

// A client name taken from a file name is checked up front: "...json"
// would be "..", the output folder's parent, "..json" ".", ".json" none.
TEST(BatchTest, ANameThatIsNoPlainFileNameIsRefusedBeforeAnythingIsWritten) {
  for (const char* name : {"...json", "..json", ".json"}) {
    SCOPED_TRACE(name);
    ScratchClient client;
    client.writeFile("quill.json", testing::sample("quill.json").dump());
    client.writeFile(name, testing::sample("quill.json").dump());
    client.writeFile("keep.txt", "another file of the office\n");
    const std::map<std::string, std::string> before = snapshot(client.folder());
    for (const char* out : {".", "office"}) {
      BatchRun run = qzmain(client, std::string("batch quill.json '") + name + "' --out " + out);
      EXPECT_EQ(run.status, 2) << run.errors;
      EXPECT_TRUE(contains(run.errors, std::string("the client name taken from ") + name)) << run.errors;
      EXPECT_TRUE(contains(run.errors, "is not a client name")) << run.errors;
      EXPECT_EQ(snapshot(client.folder()), before) << out;
    }
  }
}

// Links planted in the output folder, at the old work folder's name and at
// a client's output names, lead nowhere: the batch replaces a link at an
// output name by its file, and deletes nothing through one.
TEST(BatchTest, PlantedLinksInTheOutputFolderAreNeitherFollowedNorDeletedThrough) {
  ScratchClient client;
  client.writeFile("quill.json", testing::sample("quill.json").dump());
  json damaged = testing::sample("moving.json");
  damaged["forms"][0]["fields"]["amount1"] = "not a number";
  client.writeFile("damaged.json", damaged.dump());
  fs::create_directories(client.path("victim/folder"));
  client.writeFile("victim/folder/precious.txt", "kept\n");
  for (const char* name : {"log", "prn", "damaged-log", "damaged-prn"})
    client.writeFile(std::string("victim/") + name, std::string("the victim's ") + name + "\n");
  fs::create_directory(client.path("office"));
  fs::create_directory_symlink(client.path("victim/folder"), client.path("office/.work"));
  fs::create_symlink(client.path("victim/log"), client.path("office/quill.log"));
  fs::create_symlink(client.path("victim/prn"), client.path("office/quill.prn"));
  fs::create_symlink(client.path("victim/damaged-log"), client.path("office/damaged.log"));
  fs::create_symlink(client.path("victim/damaged-prn"), client.path("office/damaged.prn"));
  const std::map<std::string, std::string> victim = snapshot(client.path("victim"));

  BatchRun run = qzmain(client, "batch quill.json damaged.json --out office");
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(snapshot(client.path("victim")), victim);
  EXPECT_EQ(client.readFile("office/quill.prn"), printedAlone("quill.json"));
  for (const char* name : {"quill.prn", "quill.log", "damaged.log"})
    EXPECT_FALSE(fs::is_symlink(client.path(std::string("office/") + name))) << name;
  EXPECT_TRUE(contains(client.readFile("office/damaged.log"), "amount1 must be a number"));
  // The failed client's old name is not the batch's to delete.
  EXPECT_TRUE(fs::is_symlink(client.path("office/damaged.prn")));
  EXPECT_EQ(namesIn(client.path("office")),
            (std::vector<std::string>{".work", "damaged.log", "damaged.prn", "quill.log", "quill.prn"}));
}

// An output that would be the same file as an input (a description, the
// device table) is refused before anything is written.
TEST(BatchTest, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::function<void(ScratchClient&)> plant;
    const char* arguments;
    const char* environment;
    const char* clash;  // "OUTPUT is the same file as INPUT"
  };
  const std::string quill = testing::sample("quill.json").dump();
  const std::string table = R"({"LPT1:": "lpt1.prn"})";
  const std::vector<Case> cases = {
      {"a description named as its own printed file",
       [&](ScratchClient& c) { c.writeFile("a.prn", quill); }, "batch quill.json a.prn --out .", "",
       "./a.prn is the same file as a.prn"},
      {"a description named as its own log", [&](ScratchClient& c) { c.writeFile("a.log", quill); },
       "batch a.log --out .", "", "./a.log is the same file as a.log"},
      {"a description named as its own preview", [&](ScratchClient& c) { c.writeFile("a.pdf", quill); },
       "batch a.pdf --out . --preview", "", "./a.pdf is the same file as a.pdf"},
      {"the device table at a client's log",
       [&](ScratchClient& c) {
         fs::create_directory(c.path("office"));
         c.writeFile("office/quill.log", table);
       },
       "batch quill.json --out office", "QZDEVICES=office/quill.log",
       "office/quill.log is the same file as office/quill.log"},
      {"a description linked hard at a client's printed file",
       [&](ScratchClient& c) {
         fs::create_directory(c.path("office"));
         fs::create_hard_link(c.path("quill.json"), c.path("office/quill.prn"));
       },
       "batch quill.json --out office", "", "office/quill.prn is the same file as quill.json"},
      {"a client's file linked hard at its printed file",
       [&](ScratchClient& c) {
         writeClientFiles(testing::sample("quill.json"), c.path("QUILL"));
         fs::create_directory(c.path("office"));
         fs::create_hard_link(c.path("QUILL.CLI"), c.path("office/QUILL.prn"));
       },
       "batch QUILL --out office", "", "office/QUILL.prn is the same file as QUILL.CLI"},
      {"a client's kept names linked hard at its log",
       [&](ScratchClient& c) {
         fs::create_directory(c.path("archive"));
         writeClientFiles(testing::sample("quill.json"), c.path("archive/QUILL"));
         fs::rename(c.path("archive/QUILL.state.json"), c.path("archive/quill.State.json"));
         fs::create_hard_link(c.path("archive/quill.State.json"), c.path("archive/QUILL.log"));
       },
       "batch archive --out archive", "", "archive/QUILL.log is the same file as archive/quill.State.json"},
      {"a description that is a link at a client's printed file",
       [&](ScratchClient& c) {
         fs::create_directory(c.path("office"));
         fs::create_symlink(c.path("quill.json"), c.path("office/quill.prn"));
       },
       "batch office/quill.prn --out office", "",
       "office/quill.prn is the same file as office/quill.prn"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScratchClient client;
    client.writeFile("quill.json", quill);
    test.plant(client);
    const std::map<std::string, std::string> before = snapshot(client.folder());
    BatchRun run = qzmain(client, test.arguments, test.environment);
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_TRUE(contains(run.errors, test.clash)) << run.errors;
    EXPECT_EQ(snapshot(client.folder()), before);
  }
  // A link at an output name that leads to an input is replaced, not
  // written through: no clash, the input kept.
  ScratchClient client;
  client.writeFile("quill.json", quill);
  fs::create_directory(client.path("office"));
  fs::create_symlink(client.path("quill.json"), client.path("office/quill.prn"));
  BatchRun run = qzmain(client, "batch quill.json --out office");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(client.readFile("quill.json"), quill);
  EXPECT_EQ(client.readFile("office/quill.prn"), printedAlone("quill.json"));
}

// An office's archive printed in one command: each client of the folder by
// its base name, exactly as `QZMAIN print --base` prints it alone (with the
// names kept beside its files, or without them), files in any letter case
// one client, a client named again by one of its files printed once,
// damaged clients named with their logs (a file that leads out of the
// archive refused as the modules refuse it), a description beside them;
// and the archive left as it was.
TEST(BatchTest, AFolderOfClientFilesPrintsEachClientAsPrintBaseDoes) {
  ScratchClient client;
  fs::create_directory(client.path("archive"));
  for (const auto& [sample, base] : std::vector<std::pair<std::string, std::string>>{
           {"quill.json", "QUILL"}, {"tips.json", "TIPS"}, {"notes.json", "NOTES"}, {"moving.json", "MOVING"}})
    writeClientFiles(testing::sample(sample), client.path("archive/" + base));
  writeClientFiles(clientWithAMissingRecord(), client.path("archive/BROKEN"));
  // Tips' files as another system spelt them; moving's names were never kept.
  fs::rename(client.path("archive/TIPS.CLI"), client.path("archive/tips.cli"));
  fs::rename(client.path("archive/TIPS.FOR"), client.path("archive/Tips.For"));
  fs::rename(client.path("archive/TIPS.state.json"), client.path("archive/tips.STATE.JSON"));
  fs::remove(client.path("archive/MOVING.state.json"));
  // Notes' files spelt for the base "notes", and a directory under another
  // spelling, which the modules pass over for the exact name.
  fs::rename(client.path("archive/NOTES.CLI"), client.path("archive/notes.cli"));
  fs::rename(client.path("archive/NOTES.FOR"), client.path("archive/notes.FOR"));
  client.writeFile("archive/NOTES.FOR", testing::directoryOf("  0", {}));
  // Return data that leads out of the archive: read where it is, refused.
  writeClientFiles(testing::sample("quill.json"), client.path("OUTSIDE"));
  writeClientFiles(testing::sample("quill.json"), client.path("archive/LEAKY"));
  fs::remove(client.path("archive/LEAKY.CLI"));
  fs::create_symlink(client.path("OUTSIDE.CLI"), client.path("archive/LEAKY.CLI"));
  client.writeFile("archive/index.txt", "not a client\n");
  client.writeFile("election.json", testing::sample("election.json").dump());
  const std::map<std::string, std::string> archive = snapshot(client.path("archive"));
  std::map<std::string, std::string> alone;
  for (const char* base : {"QUILL", "tips", "notes", "MOVING"}) {
    fs::create_directories(client.path("alone"));
    const std::string printed = std::string("alone/") + base + ".prn";
    EXPECT_EQ(qzmain(client, std::string("print --base archive/") + base + " --device " + printed).status, 0);
    alone[base] = client.readFile(printed);
  }

  BatchRun run = qzmain(client, "batch archive archive/QUILL.FOR election.json --out office --jobs 3");
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_TRUE(contains(run.errors, "BROKEN: a module did not end normally; see " +
                                       client.path("office/BROKEN.log") + "\n"))
      << run.errors;
  EXPECT_TRUE(contains(run.errors, "QZMAIN: 7 clients: 5 printed normally, 2 did not\n")) << run.errors;
  for (const auto& [base, printed] : alone) EXPECT_EQ(client.readFile("office/" + base + ".prn"), printed) << base;
  EXPECT_EQ(client.readFile("office/election.prn"), printedAlone("election.json"));
  // The names kept beside the files, in whatever case, head the forms.
  EXPECT_TRUE(contains(alone["QUILL"], "Harriet M. & Oskar T. Quill"));
  EXPECT_TRUE(contains(alone["tips"], "Rosalind M. Quennell"));
  EXPECT_TRUE(contains(client.readFile("office/MOVING.log"), "returnNames is empty"));
  EXPECT_TRUE(contains(client.readFile("office/BROKEN.log"), "QZP2210: error 62"));
  EXPECT_TRUE(contains(client.readFile("office/LEAKY.log"), "archive/LEAKY.CLI leads out of its folder"));
  EXPECT_EQ(namesIn(client.path("office")),
            (std::vector<std::string>{"BROKEN.log", "LEAKY.log", "MOVING.log", "MOVING.prn", "QUILL.log",
                                      "QUILL.prn", "election.log", "election.prn", "notes.log", "notes.prn",
                                      "tips.log", "tips.prn"}));
  EXPECT_EQ(snapshot(client.path("archive")), archive);
}

// A name that is no client, or two clients with one output name, are
// refused before anything is written.
TEST(BatchTest, ANameThatIsNoClientOrAClashIsRefusedBeforeAnythingIsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"batch archive/QUIL --out office",
       "no client archive/QUIL: neither a description, a folder nor a base name with client files "
       "(archive/QUIL.CLI, .FOR or .Not)"},
      {"batch quil.json --out office", "cannot read the description quil.json"},
      {"batch empty --out office", "the folder empty holds no client files"},
      {"batch archive/QUILL other/QUILL --out office", "two clients print to QUILL.prn: archive/QUILL and other/QUILL"},
      {"batch archive QUILL.json --out office", "two clients print to QUILL.prn: archive and QUILL.json"},
  };
  ScratchClient client;
  for (const char* folder : {"archive", "other"}) fs::create_directory(client.path(folder));
  writeClientFiles(testing::sample("quill.json"), client.path("archive/QUILL"));
  writeClientFiles(testing::sample("quill.json"), client.path("other/QUILL"));
  client.writeFile("QUILL.json", testing::sample("quill.json").dump());
  fs::create_directory(client.path("empty"));
  client.writeFile("empty/quill.json", testing::sample("quill.json").dump());
  const std::map<std::string, std::string> before = snapshot(client.folder());
  for (const auto& [arguments, says] : cases) {
    SCOPED_TRACE(arguments);
    BatchRun run = qzmain(client, arguments);
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_EQ(run.errors, std::string("QZMAIN: ") + says + "\n");
    EXPECT_EQ(snapshot(client.folder()), before);
  }
}

TEST(BatchTest, ClashingNamesAreRefusedBeforeAnythingIsPrinted) {
  ScratchClient client;
  fs::create_directory(client.path("other"));
  client.writeFile("quill.json", testing::sample("quill.json").dump());
  client.writeFile("other/quill.json", testing::sample("quill.json").dump());
  BatchRun run = qzmain(client, "batch quill.json other/quill.json --out office");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(contains(run.errors, "two descriptions print to quill.prn")) << run.errors;
  EXPECT_FALSE(fs::exists(client.path("office")));
}

}  // namespace
}  // namespace qz
