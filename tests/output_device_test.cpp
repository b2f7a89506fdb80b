// The devices' write faults as the printer's error numbers, and the bytes a
// device took before it failed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  client.writeFile("devices.json", R"({"FULL:": "/dev/full", "GONE:": "|exit 0", "ODD:": 5})");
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
      {"ODD:", 68, 0},        // not a path or a command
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
  EXPECT_EQ(openOutputDevice("NONE:").errorNumber, 68);
  EXPECT_EQ(openOutputDevice(client.path("no/such/folder/out.prn")).errorNumber, 53);
}

}  // namespace
}  // namespace qz
