// Printing through the system spooler as an office does: print runs sent to
// queues of a private cupsd with `lp`, and what reached each queue's device
// compared with the same run printed to a plain file.

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"
#include "tests/support/private_cups.h"

namespace qz {
namespace {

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
    if (entry.path().extension() == ".json") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The summary lines "QZP2210: printed, 2 pages" of a run.
std::size_t modulesThatPrinted(const std::string& summary) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = summary.find(": printed, ", at)) != std::string::npos; ++at) ++count;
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
    client.writeFile("devices.json", json{{"LPT1:", "|" + lp("Dotmatrix") + " -o raw"}}.dump());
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

}  // namespace
}  // namespace qz
