// QZMAIN's print run as a user meets it: every form of the run in the one
// output file, a summary line a user can act on, an exit status that says
// whether every module ended normally, arguments checked before anything is
// written, names kept beside the client files, a module that dies noticed,
// and dumps that write back the very bytes.

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/shared_state.h"
#include "description/client_description.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ScratchClient;

struct RunResult {
  int status;
  std::string errors;
  std::string printed;  // out.prn
};

// QZMAIN (from `bin`, default the build's) run in the client's folder with
// the arguments as a shell would split them.
RunResult qzmain(const ScratchClient& client, const std::string& arguments,
                 const std::string& bin = QZ_BIN_DIR, const std::string& environment = "") {
  std::string command = "cd '" + client.folder() + "' && " + environment + " '" + bin +
                        "/QZMAIN' " + arguments + " </dev/null >stdout.txt 2>stderr.txt";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, client.readFile("stderr.txt"),
          client.readFile("out.prn")};
}

std::string printedAlone(const std::string& sampleName, const std::string& program) {
  ScratchClient direct;
  direct.write(testing::sample(sampleName));
  return direct.run(program, direct.state()).printed;
}

// Every file of the client's folder with its bytes (folders as "<folder>").
std::map<std::string, std::string> filesWithBytes(const ScratchClient& client) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(client.folder()))
    files[entry.path().filename().string()] =
        entry.is_directory() ? "<folder>" : client.readFile(entry.path().filename().string());
  return files;
}

// quill.json without the amounts it prints as overflow and narrowed on
// purpose, which QZMAIN warns of.
json soundQuill() {
  return testing::sampleWith("quill.json", {{"amount45", 1.0}, {"amount43", 33554436.0}});
}

TEST(QzmainTest, APrintRunToAFileKeepsEveryFormInQueueOrder) {
  ScratchClient client;
  client.writeFile("quill.json", soundQuill().dump());
  client.writeFile("out.prn", "an older run\r\n");
  RunResult run = qzmain(client, "print --client quill.json --device out.prn --modules QZP2210,qzp3903,QZP2210");
  EXPECT_EQ(run.status, 0) << run.errors;
  ScratchClient direct;
  direct.write(soundQuill());
  const std::string form = direct.run("QZP2210", direct.state()).printed;
  ASSERT_NE(form, "");
  EXPECT_EQ(run.printed, form + form) << "the file is started once; each module adds to it";
  EXPECT_EQ(run.errors,
            "QZP2210: printed, 2 pages\n"
            "QZP3903: nothing to print for this client\n"
            "QZP2210: printed, 2 pages\n"
            "QZMAIN: 3 modules: 2 printed, 1 with nothing to print, 0 did not end normally\n");
  // The run's state was its own: none is left in the folder.
  EXPECT_FALSE(fs::exists(client.path("qzstate.json")));
}

// A batch's print of a client writes its files as working copies (not
// synced): the same files and the same print as a user's run, and an
// option no user is shown, in the help or in a hint.
TEST(QzmainTest, WorkingCopiesAreTheSameFilesAndNoOptionForUsers) {
  std::map<std::string, std::string> files[2];
  for (int copies = 0; copies < 2; ++copies) {
    ScratchClient client;
    client.writeFile("quill.json", soundQuill().dump());
    RunResult run = qzmain(client, std::string("print --client quill.json --device out.prn") +
                                       (copies ? " --working-copies" : ""));
    EXPECT_EQ(run.status, 0) << run.errors;
    files[copies] = filesWithBytes(client);
    files[copies].erase("stderr.txt");
  }
  EXPECT_EQ(files[0], files[1]);
  ScratchClient client;
  EXPECT_EQ(qzmain(client, "print --help").status, 0);
  EXPECT_EQ(client.readFile("stdout.txt").find("--working"), std::string::npos);
  const RunResult typo = qzmain(client, "print --working-copy");
  EXPECT_NE(typo.errors.find("print has no option --working-copy"), std::string::npos) << typo.errors;
  EXPECT_EQ(typo.errors.find("--working-copies"), std::string::npos) << typo.errors;
}

TEST(QzmainTest, AModuleThatEndsWithAReportMakesTheRunFailSayingItOnce) {
  ScratchClient client;
  client.writeFile("quill.json", soundQuill().dump());
  // A printer that opens but takes no byte: out of paper.
  client.writeFile("devices.json", R"({"LPT1:": "/dev/full"})");
  RunResult run = qzmain(client, "print --client quill.json --device LPT1: --modules QZP2210",
                         QZ_BIN_DIR, "QZDEVICES=devices.json");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors.find("QZP2210: error 27: Out of paper ("), 0u) << run.errors;
  EXPECT_EQ(run.errors.find("QZP2210: error", 1), std::string::npos) << "said twice:\n" << run.errors;
  EXPECT_EQ(run.errors.find(" at line 0"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("QZMAIN: 1 module: 0 printed, 0 with nothing to print, 1 did not end "
                            "normally\n"),
            std::string::npos)
      << run.errors;
}

TEST(QzmainTest, BadArgumentsWriteNothing) {
  struct Case {
    const char* name;
    std::string arguments;
    const char* message;
    int status = 2;  // refused; 64 for a wrong argument
  };
  json badState = testing::sample("quill.json");
  badState["state"]["returnNames"] = 12;
  const Case cases[] = {
      {"unknown module", "print --client quill.json --modules QZP2201 --device out.prn",
       "no module \"QZP2201\"; the modules are QZPW2, QZP2210,"},
      {"description not JSON", "print --client broken.json --device out.prn",
       "broken.json is not valid JSON"},
      {"description missing", "print --client none.json --device out.prn", "cannot read none.json"},
      {"not a description", "print --client devices.json --device out.prn",
       "a client description has no part \"LPT1:\""},
      {"state part of the wrong type", "print --client badstate.json --device out.prn",
       "\"state.returnNames\" must be a text such as \"12\", not a number"},
      {"no such client files", "print --base NOBODY --device out.prn",
       "no client files NOBODY.FOR or NOBODY.CLI"},
      {"unknown option", "print --client quill.json --colour --device out.prn", "--colour", 64},
      // The device and the preview, once, before the client's files.
      {"a printer the table lacks", "print --client quill.json --device LPT9:",
       "device LPT9: is not in the device table"},
      {"an unusable table", "print --client quill.json --device LPT1:", "device table broken.json is unusable"},
      {"a device file in a missing folder", "print --client quill.json --device gone/out.prn",
       "there is no folder gone"},
      {"a device file that is a folder", "print --client quill.json --device sub", "but a folder"},
      {"a preview in a missing folder", "print --client quill.json --preview gone/p.pdf",
       "there is no folder gone"},
      {"a preview that is neither", "print --client quill.json --preview p.txt", "must end in .pdf or .png"},
      // Outputs that would land on inputs.
      {"the device file on the description", "print --client quill.json --device quill.json",
       "is quill.json, which the run reads"},
      {"the device file on the return data", "print --client quill.json --device QUILL.CLI",
       "which the run reads"},
      {"the same in another letter case", "print --client quill.json --device quill.cli",
       "which the run reads"},
      {"the preview on the printed file", "print --client quill.json --device out.png --preview OUT.PNG",
       "which the run reads"},
      {"the dump's output on the return data", "dump --base QUILL --output QUILL.CLI",
       "which the run reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchClient client;
    client.writeFile("quill.json", testing::sample("quill.json").dump());
    client.writeFile("broken.json", "{\"forms\": [");
    client.writeFile("devices.json", R"({"LPT1:": "/dev/usb/lp0"})");
    client.writeFile("badstate.json", badState.dump());
    client.writeFile("QUILL.CLI", "the return data as it was");
    client.writeFile("QUILL.png", "a picture");
    fs::create_directory(client.path("sub"));
    const std::string table = std::string(c.name) == "an unusable table" ? "broken.json" : "devices.json";
    const auto before = filesWithBytes(client);
    RunResult run = qzmain(client, c.arguments, QZ_BIN_DIR, "QZDEVICES=" + table);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    if (run.errors.starts_with("QZMAIN:")) {  // not the command line's own words
      EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << "one message:\n" << run.errors;
    }
    auto after = filesWithBytes(client);
    after.erase("stderr.txt");
    after.erase("stdout.txt");
    EXPECT_EQ(after, before) << "nothing written";
  }
}

TEST(QzmainTest, PrintingExistingFilesKeepsTheNamesWrittenBesideThem) {
  ScratchClient client;
  client.writeFile("quill.json", testing::sample("quill.json").dump());
  ASSERT_EQ(qzmain(client, "write quill.json --base SAVED").status, 0);
  RunResult run = qzmain(client, "print --base SAVED --device out.prn --modules QZP2210");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.printed, printedAlone("quill.json", "QZP2210"));
  EXPECT_EQ(run.errors.find("is empty"), std::string::npos) << run.errors;

  // Files without the saved values: the blank heads are announced.
  fs::remove(client.path("SAVED.state.json"));
  run = qzmain(client, "print --base SAVED --device out.prn --modules QZP2210");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("QZMAIN: returnNames is empty"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("QZMAIN: taxpayerSsn is empty"), std::string::npos) << run.errors;
}

// A wrong argument ends every program of the package alike, QZMAIN too.
TEST(QzmainTest, EveryProgramExits64ForAWrongArgument) {
  ScratchClient client;
  const std::pair<const char*, const char*> programs[] = {
      {"QZMAIN", "print"}, {"QZMAIN", ""}, {"QZVIEW", ""}, {"QZSERVE", ""}, {"QZP2210", ""}};
  for (const auto& [program, subcommand] : programs) {
    SCOPED_TRACE(std::string(program) + " " + subcommand);
    const std::string command = "cd '" + client.folder() + "' && '" + std::string(QZ_BIN_DIR) + "/" + program +
                                "' " + subcommand + " --colour </dev/null >/dev/null 2>stderr.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 64) << client.readFile("stderr.txt");
    EXPECT_NE(client.readFile("stderr.txt"), "");  // it says what is wrong
  }
}

// The names kept beside the files are at most what a module takes as its
// state file, for printing and dumping alike; nothing is written past it.
TEST(QzmainTest, KeptNamesLargerThanAStateFileAreRefusedByPrintAndDump) {
  ScratchClient client;
  client.writeFile("quill.json", testing::sample("quill.json").dump());
  ASSERT_EQ(qzmain(client, "write quill.json --base SAVED").status, 0);
  fs::resize_file(client.path("SAVED.state.json"), (16 << 20) + 1);
  RunResult run = qzmain(client, "print --base SAVED --device out.prn --modules QZP2210");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("SAVED.state.json is larger than a kept state can be (16 MiB)"), std::string::npos)
      << run.errors;
  EXPECT_FALSE(fs::exists(client.path("out.prn")));
  run = qzmain(client, "dump --base SAVED --output dump.json");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("SAVED.state.json is larger than such a file can be"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(client.path("dump.json")));
}

// A copy of the programs in which QZP2210 dies by a signal and QZP3903
// ends without starting QZMAIN again.
class BrokenModules {
 public:
  BrokenModules() {
    bin_ = client_.path("bin");
    fs::create_directory(bin_);
    for (const char* name : {"QZMAIN", "QZP8814", "error.msg"})
      fs::copy_file(std::string(QZ_BIN_DIR) + "/" + name, bin_ + "/" + name);
    script("QZP2210", "#!/bin/sh\nkill -SEGV $$\n");
    script("QZP3903", "#!/bin/sh\nexit 3\n");
  }
  const ScratchClient& client() const { return client_; }
  const std::string& bin() const { return bin_; }

 private:
  void script(const char* name, const char* text) {
    std::string path = bin_ + "/" + name;
    client_.writeFile("bin/" + std::string(name), text);
    ::chmod(path.c_str(), 0755);
  }
  ScratchClient client_;
  std::string bin_;
};

// Both hand-offs: QZMAIN starting each module, and the package's chain in
// which each module starts QZMAIN again.
TEST(QzmainTest, AModuleThatDiesIsNamedAndTheRunGoesOn) {
  struct Case {
    const char* handOff;
    const char* endedWithoutAccount;
  };
  const Case cases[] = {
      {.handOff = "", .endedWithoutAccount = "QZP3903: exited with status 3 and left no account of its run"},
      {.handOff = " --chain",
       .endedWithoutAccount = "QZP3903: ended with exit status 3 without starting QZMAIN again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handOff);
    BrokenModules programs;
    const ScratchClient& client = programs.client();
    client.writeFile("election.json", testing::sample("election.json").dump());
    RunResult run = qzmain(client,
                           std::string("print --client election.json --device out.prn") + c.handOff +
                               " --modules QZP2210,QZP3903,QZP8814",
                           programs.bin());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("QZP2210: died (signal 11"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.endedWithoutAccount), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("QZP8814: printed, 1 page\n"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("QZMAIN: 3 modules: 1 printed, 0 with nothing to print, 2 did not end "
                              "normally"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.printed, printedAlone("election.json", "QZP8814"));
  }
}

// Whatever bytes a client file holds, a dump written back gives the same
// bytes, whatever its size: no record is added that the file lacked.
TEST(QzmainTest, ADumpWritesBackEveryFileByteForByte) {
  std::mt19937 random(1989);
  const std::size_t sizes[] = {0, 1, 31, 32, 92, 511, 512, 513, 622, 1023, 1024, 1536, 2000};
  for (std::size_t size : sizes) {
    ScratchClient client;
    std::string directory = testing::directoryOf("2", {testing::directoryRecord("ET ", "1", "3", "0")});
    std::string data(size, '\0');
    for (char& byte : data) byte = static_cast<char>(random() & 0xFF);
    client.writeFile("CLIENT.FOR", directory);
    client.writeFile("CLIENT.CLI", data);
    json dumped = dumpClientFiles(client.baseName());
    ScratchClient again;
    writeClientFiles(dumped, again.baseName());
    EXPECT_EQ(again.readFile("CLIENT.CLI"), data) << size << " bytes";
    EXPECT_EQ(again.readFile("CLIENT.FOR"), directory) << size << " bytes";
  }
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// The preview of a run is a PDF of its pages (read back by poppler when it
// is installed).
TEST(QzmainTest, APreviewRendersWhatTheRunPrinted) {
  ScratchClient client;
  client.writeFile("quill.json", testing::sample("quill.json").dump());
  RunResult run = qzmain(client, "print --client quill.json --modules QZP2210 --preview quill.pdf");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("QZMAIN: preview in quill.pdf"), std::string::npos) << run.errors;
  std::string pdf = client.readFile("quill.pdf");
  ASSERT_GT(pdf.size(), 1000u);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  if (std::system("command -v pdfinfo >/dev/null") == 0) {
    std::string command = "pdfinfo '" + client.path("quill.pdf") + "' | grep -q '^Pages: *2$'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "two pages";
  }
  run = qzmain(client, "print --client quill.json --device LPT1: --preview quill.pdf");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("a preview is made from a file"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace qz
