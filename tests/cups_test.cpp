// Printing through the system spooler as an office does: print runs sent to
// queues of a private cupsd with `lp`, and what reached each queue's device
// compared with the same run printed to a plain file.

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/shared_state.h"
#include "tests/support/pdf_text.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"
#include "tests/support/private_cups.h"

namespace qz {
namespace {

using testing::havePoppler;
using testing::split;
using testing::wordsByLine;

namespace fs = std::filesystem;
using nlohmann::json;
using testing::PrivateCups;
using testing::ScratchClient;

constexpr int kJobSeconds = 30;

struct RunResult {
  int status = -1;
  std::string errors;
};

// QZMAIN run in the client's folder with the device table devices.json,
// bounded in time.
RunResult qzmain(const ScratchClient& client, const std::string& arguments) {
  const std::string command = "cd '" + client.folder() +
                              "' && QZSTATE=qzstate.json QZDEVICES=devices.json timeout 120 '" +
                              QZ_BIN_DIR + "/QZMAIN' " + arguments + " </dev/null >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, client.readFile("stderr.txt")};
}

std::vector<std::string> sampleNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(std::string(QZ_SOURCE_DIR) + "/samples"))
    if (entry.path().extension() == ".json" && entry.path().filename() != "devices.json")  // not a client
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A command's standard output, run in the folder.
std::string outputIn(const ScratchClient& folder, const std::string& command) {
  const std::string line = "cd '" + folder.folder() + "' && " + command + " </dev/null >command.txt 2>&1";
  (void)std::system(line.c_str());
  return folder.readFile("command.txt");
}

// Pages cut at form feeds, without the empty rest after the last one.
std::vector<std::string> pagesOf(const std::string& text) {
  std::vector<std::string> pages = split(text, "\f");
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

int formFeedsIn(const std::string& printed) {
  return static_cast<int>(std::count(printed.begin(), printed.end(), '\f'));
}

// A PDF as pdftotext reads it back, a page's words by line; its page count
// from pdfinfo.
struct PdfReading {
  int pages = -1;
  std::vector<std::vector<std::string>> text;
};

PdfReading readPdf(const ScratchClient& folder, const std::string& name) {
  PdfReading reading;
  const std::string info = outputIn(folder, "pdfinfo '" + name + "'");
  const std::size_t at = info.find("Pages:");
  if (at != std::string::npos) reading.pages = std::stoi(info.substr(at + 6));
  for (const std::string& page : pagesOf(outputIn(folder, "pdftotext -layout '" + name + "' -")))
    reading.text.push_back(wordsByLine(page, "\n"));
  return reading;
}

// The first line where two pages' words differ, both versions; "" when
// they do not.
std::string firstDifferentLine(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  for (std::size_t line = 0; line < std::max(actual.size(), expected.size()); ++line) {
    const std::string got = line < actual.size() ? actual[line] : "(no line)";
    const std::string wanted = line < expected.size() ? expected[line] : "(no line)";
    if (got != wanted) return "line " + std::to_string(line + 1) + ": \"" + got + "\", expected \"" + wanted + "\"";
  }
  return "";
}

// Printer codes with visible wide-line codes: a PDF rendered
// without the module's printer codes would show them.
const json kVisibleWideLines = {"", "", "", "", "", "", "<W>", "</W>"};

// The summary lines "QZP2210: printed, 2 pages" of a run.
// A listing of no statements still ends its page: a job of one form feed.
std::size_t modulesThatPrinted(const std::string& summary) {
  std::size_t count = 0;
  for (const char* said : {": printed, ", " (a form feed only)"})
    for (std::size_t at = 0; (at = summary.find(said, at)) != std::string::npos; ++at) ++count;
  return count;
}

class CupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    cups_ = PrivateCups::start({"Dotmatrix", "Office"}, whyNot);
    if (!cups_) GTEST_SKIP() << whyNot;
  }

  std::string lp(const std::string& queue) const { return "lp -h " + cups_->socket() + " -d " + queue; }

  std::unique_ptr<PrivateCups> cups_;
};

TEST_F(CupsTest, ARawQueueGetsEveryByteOfEverySampleOnce) {
  std::size_t deliveredBefore = 0, jobsBefore = 0;
  for (const std::string& name : sampleNames()) {
    SCOPED_TRACE(name);
    ScratchClient client;
    client.writeFile(name, testing::sample(name).dump());
    std::string command = "|";
    command += lp("Dotmatrix");
    command += " -o raw";
    client.writeFile("devices.json", json{{"LPT1:", command}}.dump());
    RunResult toFile = qzmain(client, "print --client " + name + " --device out.prn");
    ASSERT_EQ(toFile.status, 0) << toFile.errors;
    const std::string printed = client.readFile("out.prn");
    ASSERT_FALSE(printed.empty());

    RunResult toQueue = qzmain(client, "print --client " + name + " --device LPT1:");
    EXPECT_EQ(toQueue.status, 0) << toQueue.errors;
    ASSERT_TRUE(cups_->waitUntilIdle(kJobSeconds)) << cups_->diagnostics();
    const std::string delivered = cups_->delivered("Dotmatrix");
    ASSERT_GE(delivered.size(), deliveredBefore);
    const std::string thisRun = delivered.substr(deliveredBefore);
    deliveredBefore = delivered.size();
    EXPECT_EQ(thisRun.size(), printed.size());
    EXPECT_TRUE(thisRun == printed) << testing::firstDifference(printed, thisRun);
    // One job for each module that printed; none for those with nothing.
    const std::size_t jobs = cups_->deliveredJobs("Dotmatrix").size();
    EXPECT_EQ(jobs - jobsBefore, modulesThatPrinted(toQueue.errors)) << toQueue.errors;
    jobsBefore = jobs;
  }
}

TEST_F(CupsTest, AnOfficeQueueGetsOnePdfOfRenderedPagesPerModule) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) is not installed";
  ScratchClient client;
  json household = testing::sample("household.json");
  household["state"]["printerCodes"] = kVisibleWideLines;
  client.writeFile("household.json", household.dump());
  client.writeFile("devices.json", json{{"OFFICE:", {{"pdf", "|" + lp("Office")}}}}.dump());
  RunResult toFile = qzmain(client, "print --client household.json --device out.prn");
  ASSERT_EQ(toFile.status, 0) << toFile.errors;
  // The same run in the print preview, read back the same way.
  client.writeFile("view.json", json{{"printerCodes", kVisibleWideLines}}.dump());
  outputIn(client, "'" + std::string(QZ_BIN_DIR) + "/QZVIEW' out.prn --state view.json -o preview.pdf");
  const PdfReading preview = readPdf(client, "preview.pdf");
  ASSERT_EQ(preview.pages, formFeedsIn(client.readFile("out.prn")));

  RunResult toQueue = qzmain(client, "print --client household.json --device OFFICE:");
  ASSERT_EQ(toQueue.status, 0) << toQueue.errors;
  ASSERT_TRUE(cups_->waitUntilIdle(kJobSeconds)) << cups_->diagnostics();
  const std::vector<std::string> jobs = cups_->deliveredJobs("Office");
  EXPECT_EQ(jobs.size(), modulesThatPrinted(toQueue.errors)) << toQueue.errors;

  // The jobs' pages, one after the other, are the preview's pages, with no
  // printer code to be seen.
  std::vector<std::vector<std::string>> received;
  for (std::size_t job = 0; job < jobs.size(); ++job) {
    SCOPED_TRACE("job " + std::to_string(job + 1));
    EXPECT_TRUE(jobs[job].starts_with("%PDF-"));
    client.writeFile("job.pdf", jobs[job]);
    PdfReading reading = readPdf(client, "job.pdf");
    EXPECT_GE(reading.pages, 1);
    EXPECT_EQ(static_cast<std::size_t>(reading.pages), reading.text.size());
    received.insert(received.end(), reading.text.begin(), reading.text.end());
  }
  ASSERT_EQ(received.size(), preview.text.size());
  for (std::size_t page = 0; page < received.size(); ++page) {
    EXPECT_EQ(firstDifferentLine(received[page], preview.text[page]), "") << "page " << page + 1;
    for (const std::string& line : received[page])
      EXPECT_TRUE(line.find("<W>") == std::string::npos) << "page " << page + 1 << ": " << line;
  }
}

// A module run alone, printing to a {"pdf": TARGET} entry, with its
// temporary files in the folder's tmp/ and its programs in `bin`; `limits`
// is shell put before it (a ulimit).
struct PdfRun {
  int exitStatus = -1;
  json report;  // the moduleOutcome's report, null when none
  std::vector<std::string> leftInTmp;
};

PdfRun printToPdfEntry(ScratchClient& client, const std::string& target, const std::string& bin = QZ_BIN_DIR,
                       const std::string& limits = "") {
  client.write(testing::sample("business.json"));
  client.writeFile("devices.json", json{{"OFFICE:", {{"pdf", target}}}}.dump());
  fs::create_directories(client.path("tmp"));
  SharedState state = client.state();
  state.outputDevice = "OFFICE:";
  client.writeFile("qzstate.json", serializeSharedState(state));
  const std::string command = "cd '" + client.folder() + "' && " + limits + " QZSTATE=qzstate.json QZDEVICES=devices.json TMPDIR='" +
                              client.path("tmp") + "' timeout 60 '" + bin + "/QZP3800' </dev/null >/dev/null 2>stderr.txt";
  const int status = std::system(command.c_str());
  PdfRun run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const SharedState after = parseSharedState(client.readFile("qzstate.json"), "qzstate.json");
  const json outcome = json::parse(after.otherKeys.at(kModuleOutcomeKey));
  if (outcome.contains("report")) run.report = outcome["report"];
  for (const auto& entry : fs::directory_iterator(client.path("tmp"))) run.leftInTmp.push_back(entry.path().string());
  return run;
}

TEST(PdfPrinterTest, APathGetsThePdfAndNoTemporaryFileStays) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) is not installed";
  ScratchClient client;
  PdfRun run = printToPdfEntry(client, client.path("pages.pdf"));
  EXPECT_EQ(run.exitStatus, 0) << client.readFile("stderr.txt");
  EXPECT_TRUE(run.report.is_null()) << run.report.dump();
  EXPECT_TRUE(run.leftInTmp.empty()) << run.leftInTmp.front();
  EXPECT_TRUE(client.readFile("pages.pdf").starts_with("%PDF-"));
  const PdfReading reading = readPdf(client, "pages.pdf");
  EXPECT_EQ(reading.pages, 1);
  ASSERT_EQ(reading.text.size(), 1u);
  EXPECT_FALSE(reading.text[0].empty());
}

TEST(PdfPrinterTest, ARenderingOrHandOverThatFailsIsADeviceFault) {
  struct Case {
    const char* name;
    const char* target;
    const char* viewer;  // the QZVIEW beside the module: "" the build's, "none", or a script
    const char* detail;
    const char* limits = "";  // shell before the module
  };
  const Case cases[] = {
      {"the command fails", "|cat >/dev/null; exit 3", "", "exited with status 3"},
      {"no QZVIEW", "|cat >/dev/null", "none", "QZVIEW to render the pages"},
      {"QZVIEW fails", "|cat >/dev/null", "echo 'QZVIEW: cannot write the PDF' >&2; exit 1",
       "the pages could not be rendered: QZVIEW: cannot write the PDF"},
      {"QZVIEW ends well with an empty PDF", "|cat >/dev/null", "exit 0", "not a whole PDF (0 bytes)"},
      {"QZVIEW ends well with a cut PDF", "|cat >/dev/null", "printf '%%PDF-1.5\\n1 0 obj' >\"$3\"; exit 0",
       "not a whole PDF (16 bytes)"},
      // The spool (5 KB) fits in 10 KB, the PDF (18 KB) does not; sh counts 512 bytes.
      {"a full temporary folder", "|cat >/dev/null", "", "cannot write", "ulimit -f 20; trap '' XFSZ;"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScratchClient client;
    std::string bin = QZ_BIN_DIR;
    if (*test.viewer) {
      bin = client.path("bin");
      fs::create_directories(bin);
      fs::copy_file(std::string(QZ_BIN_DIR) + "/QZP3800", bin + "/QZP3800");
      fs::copy_file(std::string(QZ_BIN_DIR) + "/error.msg", bin + "/error.msg");
      if (std::string(test.viewer) != "none") {
        client.writeFile("bin/QZVIEW", "#!/bin/sh\n" + std::string(test.viewer) + "\n");
        fs::permissions(bin + "/QZVIEW", fs::perms(0755));
      }
    }
    PdfRun run = printToPdfEntry(client, test.target, bin, test.limits);
    EXPECT_EQ(run.exitStatus, 1);  // run by hand: the report shows in the status
    ASSERT_FALSE(run.report.is_null()) << client.readFile("stderr.txt");
    EXPECT_EQ(run.report["error"], 25);
    EXPECT_NE(run.report["detail"].get<std::string>().find(test.detail), std::string::npos) << run.report.dump();
    EXPECT_NE(client.readFile("stderr.txt").find("QZP3800: error 25"), std::string::npos) << client.readFile("stderr.txt");
    EXPECT_TRUE(run.leftInTmp.empty()) << run.leftInTmp.front();
  }
}

}  // namespace
}  // namespace qz
