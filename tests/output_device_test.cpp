// The devices' write faults as the printer's error numbers, and the bytes a
// device took before it failed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/output_device.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::ScratchClient;

TEST(OutputDeviceTest, APrinterThatTakesNothingForTheTimeoutIsBufferFull) {
  ScratchClient client;
  const std::string fifo = client.path("printer");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OpenedDevice opened = openOutputDevice(fifo, /*timeoutMilliseconds=*/200);
  ASSERT_TRUE(opened.device) << opened.detail;

  const std::string page(200000, 'x');
  DeviceWrite first = opened.device->write(page);
  EXPECT_EQ(first.errorNumber, 24);
  EXPECT_GT(first.accepted, 0u);
  EXPECT_LT(first.accepted, page.size());

  // The printer takes paper again: the rest goes out, nothing twice.
  std::string received;
  std::string rest = page.substr(first.accepted);
  DeviceWrite second;
  char buffer[65536];
  while (!rest.empty()) {
    ssize_t n;
    while ((n = ::read(reader, buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
    second = opened.device->write(rest);
    rest.erase(0, second.accepted);
  }
  opened.device->close();
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
  ::close(reader);
  EXPECT_EQ(received, page);
}

TEST(OutputDeviceTest, FaultsMapToThePrintersNumbers) {
  ScratchClient client;
  client.writeFile("devices.json", R"({"FULL:": "/dev/full", "GONE:": "|exit 0", "EMPTY:": ""})");
  ::setenv("QZDEVICES", client.path("devices.json").c_str(), 1);
  struct Case {
    const char* device;
    int openError;   // 0 when the device opens
    int writeError;  // the number of a write of 100 000 bytes
  };
  const Case cases[] = {
      {"FULL:", 0, 27},       // out of paper
      {"GONE:", 0, 25},       // the printer's command went away: a fault
      {"LPT1:", 68, 0},       // not in the table
      {"EMPTY:", 68, 0},      // not a path or a command
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.device);
    OpenedDevice opened = openOutputDevice(test.device, 2000);
    EXPECT_EQ(opened.errorNumber, test.openError) << opened.detail;
    if (!opened.device) continue;
    ::usleep(100000);  // let the command end
    EXPECT_EQ(opened.device->write(std::string(100000, 'x')).errorNumber, test.writeError);
    opened.device->close();
  }
  ::unsetenv("QZDEVICES");
  // Named as a plain file, the same full device is a full disk.
  OpenedDevice plain = openOutputDevice("/dev/full", 2000);
  ASSERT_TRUE(plain.device) << plain.detail;
  EXPECT_EQ(plain.device->write("x").errorNumber, 61);
  EXPECT_EQ(openOutputDevice("NONE:").errorNumber, 68);
  EXPECT_EQ(openOutputDevice(client.path("no/such/folder/out.prn")).errorNumber, 53);
}

TEST(OutputDeviceTest, AFileBeyondTheFileSizeLimitIsADiskFault) {
  ScratchClient client;
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  OpenedDevice opened = openOutputDevice(client.path("out.prn"), 2000);
  DeviceWrite written = opened.device ? opened.device->write(std::string(10000, 'x')) : DeviceWrite{};
  if (opened.device) opened.device->close();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  ASSERT_TRUE(opened.device) << opened.detail;
  EXPECT_EQ(written.accepted, 4096u);
  EXPECT_EQ(written.errorNumber, 61);
  EXPECT_EQ(written.osError, EFBIG);
}

TEST(OutputDeviceTest, AnUnusableDeviceTableIsSaidToBeSo) {
  struct Case {
    const char* table;
    const char* problem;  // what the detail must hold besides "is unusable"
  };
  const Case cases[] = {
      {R"({"LPT1:": "out.prn",})", "parse error"},  // nlohmann's own message
      {"", "parse error"},
      {R"(["LPT1:", "out.prn"])", "not a JSON object"},
      {R"({"LPT1:": "out.prn", "PRN:": 5})", "the entry \"PRN:\" is not a text"},
      {R"({"LPT1:": "out.prn", "OFFICE:": {"pdf": 5}})", "the entry \"OFFICE:\" is not a text"},
      {R"({"LPT1:": "out.prn", "OFFICE:": {"pdf": ""}})", "the entry \"OFFICE:\" is not a text"},
      {R"({"LPT1:": {"pdf": "|lp", "copies": 2}})", "the entry \"LPT1:\" is not a text"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.table);
    ScratchClient client;
    client.writeFile("devices.json", test.table);
    ::setenv("QZDEVICES", client.path("devices.json").c_str(), 1);
    OpenedDevice opened = openOutputDevice("LPT1:");
    ::unsetenv("QZDEVICES");
    EXPECT_FALSE(opened.device);
    EXPECT_EQ(opened.errorNumber, 68);
    EXPECT_NE(opened.detail.find("devices.json is unusable"), std::string::npos) << opened.detail;
    EXPECT_NE(opened.detail.find(test.problem), std::string::npos) << opened.detail;
    EXPECT_EQ(opened.detail.find("not in the device table"), std::string::npos) << opened.detail;
  }
}

TEST(OutputDeviceTest, TheSampleDeviceTableIsUsable) {
  ::setenv("QZDEVICES", QZ_SOURCE_DIR "/samples/devices.json", 1);
  OpenedDevice opened = openOutputDevice("NOSUCH:");
  ::unsetenv("QZDEVICES");
  EXPECT_EQ(opened.detail, "device NOSUCH: is not in the device table");
}

// The screen shows CP437 as UTF-8, several bytes for one: when the output
// stops part way, it counts the printer's bytes whose characters went out
// whole, so that going on from there shows no character twice nor half.
TEST(OutputDeviceTest, TheScreenCountsTheBytesWhoseCharactersWentOutWhole) {
  const std::string printed = "ab\xB3\xB3" "cd";  // "ab││cd": 10 bytes of UTF-8
  struct Case {
    rlim_t room;           // bytes the screen's file takes
    std::size_t accepted;  // printer bytes counted as taken
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3},
                        {7, 3}, {8, 4}, {9, 5}, {10, 6}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.room);
    ScratchClient client;
    const std::string shown = client.path("shown.txt");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      // The screen is a file that fills up after `room` bytes.
      const int fd = ::open(shown.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, STDOUT_FILENO);
      ::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit{test.room, test.room};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      OpenedDevice opened = openOutputDevice("SCRN:");
      const DeviceWrite written = opened.device->write(printed);
      const std::size_t accepted = written.accepted;
      ssize_t ignored = ::write(report[1], &accepted, sizeof accepted);
      (void)ignored;
      ::_exit(written.errorNumber == 0 ? 0 : 1);
    }
    ::close(report[1]);
    std::size_t accepted = 99;
    ASSERT_EQ(::read(report[0], &accepted, sizeof accepted), static_cast<ssize_t>(sizeof accepted));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(accepted, test.accepted);
    EXPECT_EQ(WEXITSTATUS(status), test.accepted == printed.size() ? 0 : 1);
  }
}

TEST(OutputDeviceTest, APrintCommandThatFailsIsAFaultWhenClosed) {
  struct Case {
    const char* command;
    int closeError;
    const char* detail;
  };
  const Case cases[] = {
      {"|cat >/dev/null", 0, ""},
      {"|cat >/dev/null; exit 7", 25, "exited with status 7"},
      {"|cat >/dev/null; kill -KILL $$", 25, "ended by signal 9"},
      // One that never ends is a printer that stopped: bounded like any wait.
      {"|exec sleep 1000", 24, "did not end within"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.command);
    ScratchClient client;
    client.writeFile("devices.json", nlohmann::json{{"LPT1:", test.command}}.dump());
    ::setenv("QZDEVICES", client.path("devices.json").c_str(), 1);
    OpenedDevice opened = openOutputDevice("LPT1:", 300);
    ::unsetenv("QZDEVICES");
    ASSERT_TRUE(opened.device) << opened.detail;
    EXPECT_EQ(opened.device->write("a page\f").errorNumber, 0);
    DeviceClose closed = opened.device->close();
    EXPECT_EQ(closed.errorNumber, test.closeError) << closed.detail;
    EXPECT_NE(closed.detail.find(test.detail), std::string::npos) << closed.detail;
    EXPECT_EQ(opened.device->close().errorNumber, 0);  // once only
  }
}

// A command stopped at the bound is stopped with all it started: nothing
// of it still runs (or holds this program's output) once close returns.
TEST(OutputDeviceTest, AStoppedPrintCommandIsStoppedWithEverythingItStarted) {
  ScratchClient client;
  const std::string pids = client.path("pids");
  // The shell waits for a command of its own, beside one in the background
  // and one that left for a session (and process group) of its own.
  client.writeFile("devices.json", nlohmann::json{{"LPT1:", "|sleep 1000 & echo $! >'" + pids +
                                                                "'; setsid sleep 1000 & echo $! >>'" + pids +
                                                                "'; sleep 1000; :"}}
                                       .dump());
  ::setenv("QZDEVICES", client.path("devices.json").c_str(), 1);
  OpenedDevice opened = openOutputDevice("LPT1:", 300);
  ::unsetenv("QZDEVICES");
  ASSERT_TRUE(opened.device) << opened.detail;
  EXPECT_EQ(opened.device->write("a page\f").errorNumber, 0);
  const DeviceClose closed = opened.device->close();
  EXPECT_EQ(closed.errorNumber, 24) << closed.detail;
  EXPECT_NE(closed.detail.find("did not end within"), std::string::npos) << closed.detail;
  std::istringstream started(client.readFile("pids"));
  int count = 0;
  for (pid_t pid = 0; started >> pid; ++count) {
    EXPECT_NE(::kill(pid, 0), 0) << "a process the command started still runs";
    EXPECT_EQ(errno, ESRCH);
  }
  EXPECT_EQ(count, 2);
}

TEST(OutputDeviceTest, APrintCommandStartsWithTheFirstByte) {
  // A module with nothing to print opens its device all the same; `lp`
  // given no bytes fails, which must not make an empty job a fault.
  ScratchClient client;
  const std::string started = client.path("started");
  client.writeFile("devices.json",
                   nlohmann::json{{"LPT1:", "|touch '" + started + "'; cat >/dev/null; exit 1"}}.dump());
  ::setenv("QZDEVICES", client.path("devices.json").c_str(), 1);
  OpenedDevice idle = openOutputDevice("LPT1:");
  OpenedDevice printing = openOutputDevice("LPT1:");
  ::unsetenv("QZDEVICES");
  ASSERT_TRUE(idle.device && printing.device);
  EXPECT_EQ(idle.device->close().errorNumber, 0);
  EXPECT_FALSE(std::filesystem::exists(started)) << "started with nothing to print";
  EXPECT_EQ(printing.device->write("a page\f").errorNumber, 0);
  EXPECT_EQ(printing.device->close().errorNumber, 25);
  EXPECT_TRUE(std::filesystem::exists(started));
}

TEST(OutputDeviceTest, AFileWhoseCloseFailsIsAFault) {
  // No file system at hand loses bytes at close; a descriptor closed
  // behind the device's back makes its close fail (EBADF) all the same.
  ScratchClient client;
  int probe = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(probe, 0);
  ::close(probe);  // the number the device's file will get
  OpenedDevice opened = openOutputDevice(client.path("out.prn"));
  ASSERT_TRUE(opened.device) << opened.detail;
  EXPECT_EQ(opened.device->write("a page\f").errorNumber, 0);
  ASSERT_EQ(::close(probe), 0) << "the device's file did not get the free descriptor";
  DeviceClose closed = opened.device->close();
  EXPECT_EQ(closed.errorNumber, 25);
  EXPECT_NE(closed.detail.find("closing the device failed"), std::string::npos) << closed.detail;
}

}  // namespace
}  // namespace qz
