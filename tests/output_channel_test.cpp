// The output channel's line width and columns, and the printer prompt's
// retry: a failing device resumes at the first byte it did not accept.

#include <gtest/gtest.h>

#include <algorithm>

#include "frame/error_handler.h"
#include "frame/output_channel.h"
#include "errors/run_time_error.h"
#include "platform/console.h"

namespace qz {
namespace {

// A device that records what it took and fails on the scripted writes,
// after taking part of the bytes.
class FlakyDevice : public OutputDevice {
 public:
  struct Fault {
    int onWrite;         // the write (from 1) that fails
    std::size_t takes;   // bytes it takes before failing
    int errorNumber;
  };
  FlakyDevice(std::string& sink, std::vector<Fault> faults) : sink_(sink), faults_(std::move(faults)) {}
  DeviceWrite write(std::string_view bytes) override {
    ++writes_;
    for (const Fault& f : faults_)
      if (f.onWrite == writes_) {
        std::size_t taken = std::min(f.takes, bytes.size());
        sink_.append(bytes.substr(0, taken));
        return {taken, f.errorNumber};
      }
    sink_.append(bytes);
    return {bytes.size(), 0};
  }
  DeviceClose close() override { return {}; }
  int defaultLineWidth() const override { return 0; }

 private:
  std::string& sink_;
  std::vector<Fault> faults_;
  int writes_ = 0;
};

std::unique_ptr<OutputChannel> channel(std::string& sink, int width,
                                       std::vector<FlakyDevice::Fault> faults = {},
                                       ErrorHandler* handler = nullptr) {
  return std::make_unique<OutputChannel>(std::make_unique<FlakyDevice>(sink, faults), width, handler);
}

TEST(OutputChannelTest, WidthRuleStartsANewLineBeforeAnItemThatWouldPassIt) {
  std::string out;
  auto c = channel(out, 10);
  c->print("abcdef");
  c->print("ghij");     // exactly to the width: stays
  c->print("k");        // would pass it: new line first
  c->print("0123456789ABCDEFGHIJxy");  // longer than the width: broken
  c->endLine();
  c->flush();
  EXPECT_EQ(out, "abcdefghij\r\nk\r\n0123456789\r\nABCDEFGHIJ\r\nxy\r\n");
}

TEST(OutputChannelTest, MovingToAColumn) {
  struct Case {
    const char* before;
    int column;
    const char* printed;
  };
  const Case cases[] = {
      {"", 5, "    X"},
      {"abc", 5, "abc X"},
      {"abcd", 5, "abcdX"},            // exactly column − 1: nothing
      {"abcde", 5, "abcde\r\n    X"},  // at or past the column: next line
      {"abcdefgh", 5, "abcdefgh\r\n    X"},
  };
  for (const Case& test : cases) {
    std::string out;
    auto c = channel(out, 140);
    c->print(test.before);
    c->moveToColumn(test.column);
    c->print("X");
    c->flush();
    EXPECT_EQ(out, test.printed) << test.before << " to " << test.column;
  }
}

TEST(OutputChannelTest, ControlTextsCountAndFormFeedHasNoLineEnd) {
  std::string out;
  auto c = channel(out, 140);
  c->print("\x1b[W");
  c->moveToColumn(6);
  c->print("x");
  EXPECT_EQ(c->lineLength(), 6);
  c->formFeed();
  EXPECT_EQ(out, "\x1b[W  x\f");
}

TEST(OutputChannelTest, ReturnInThePrinterPromptResumesWhereTheDeviceStopped) {
  std::string out;
  SharedState state;
  VirtualConsole console;
  ErrorHandler handler(state, console);
  // Out of paper after 9 bytes, then a fault taking nothing; the user fixes
  // the printer and presses Return each time.
  console.feedKeys("a\r\r");
  auto c = channel(out, 140, {{1, 9, err::kOutOfPaper}, {2, 0, err::kDeviceFault}}, &handler);
  c->print("first ");
  c->print("second item");
  c->endLine();
  c->flush();
  EXPECT_EQ(out, "first second item\r\n");
  EXPECT_EQ(console.beeps(), 2);
  EXPECT_EQ(state.keyPressed, "\r");
  EXPECT_EQ(console.rowText(12).substr(17, 40), "Printer error detected. Please check the");
}

TEST(OutputChannelTest, EscapeInThePrinterPromptGivesUpWithTheSameError) {
  std::string out;
  SharedState state;
  VirtualConsole console;
  ErrorHandler handler(state, console);
  console.feedKeys("x\x1b");
  auto c = channel(out, 140, {{1, 2, err::kDeviceTimeout}}, &handler);
  try {
    c->print("abcdef");
    c->flush();
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kDeviceTimeout);
    EXPECT_TRUE(error.declined());
  }
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(console.rowText(12).substr(17, 40), "Print Buffer full. Please wait until the");
  // What the user gave up on is not sent again when the channel closes.
  c->close();
  EXPECT_EQ(out, "ab");
}

struct CountingDevice : OutputDevice {
  std::vector<std::string>& writes;
  explicit CountingDevice(std::vector<std::string>& w) : writes(w) {}
  DeviceWrite write(std::string_view bytes) override {
    writes.emplace_back(bytes);
    return {bytes.size(), 0};
  }
  DeviceClose close() override { return {}; }
  int defaultLineWidth() const override { return 0; }
};

// Output goes to the device in large pieces: at a form feed, when 64 KiB
// are held, at flush and at close; a screen channel sends each line.
TEST(OutputChannelTest, OutputIsSentInLargePieces) {
  std::vector<std::string> writes;
  OutputChannel page(std::make_unique<CountingDevice>(writes), 0, nullptr);
  for (int i = 0; i < 100; ++i) {
    page.print("a line");
    page.endLine();
  }
  EXPECT_TRUE(writes.empty());
  page.formFeed();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].size(), 801u);
  const std::string big(70 * 1024, 'x');
  page.print(big);
  EXPECT_EQ(writes.size(), 2u) << "64 KiB held go out";
  page.print("tail");
  page.close();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[2], "tail");

  writes.clear();
  OutputChannel screen(std::make_unique<CountingDevice>(writes), 0, nullptr, Sending::eachLine);
  screen.print("one");
  EXPECT_TRUE(writes.empty());
  screen.endLine();
  screen.print("two");
  screen.endLine();
  EXPECT_EQ(writes, (std::vector<std::string>{"one\r\n", "two\r\n"}));
  screen.print("three");
  screen.formFeed();
  EXPECT_EQ(writes.back(), "three\f") << "a page reaches the screen whole";
}

// A plain file takes its pages 64 KiB at a time, exactly, not one write each; a page
// counts once its form feed went out, as it does when each page is sent.
TEST(OutputChannelTest, AFileIsSentOnlyWhenFull) {
  std::vector<std::string> writes;
  OutputChannel file(std::make_unique<CountingDevice>(writes), 0, nullptr, Sending::whenFull);
  const std::string line(78, 'x');
  int pages = 0;
  while (writes.empty()) {
    for (int i = 0; i < 63; ++i) {
      file.print(line);
      file.endLine();
    }
    file.formFeed();
    ++pages;
  }
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].size(), 64u * 1024) << "whole pieces of the buffer";
  EXPECT_LT(file.formFeeds(), pages) << "the last page is partly held";
  EXPECT_EQ(file.formFeeds(), static_cast<int>(std::count(writes[0].begin(), writes[0].end(), '\f')));
  file.flush();
  EXPECT_EQ(file.formFeeds(), pages);

  // A device that fails partway: the pages whose form feed it took count,
  // and the retry resumes at the first byte it did not take.
  std::string out;
  SharedState state;
  VirtualConsole console;
  ErrorHandler handler(state, console);
  console.feedKeys("\r\x1b");
  auto failing = std::make_unique<OutputChannel>(
      std::make_unique<FlakyDevice>(out, std::vector<FlakyDevice::Fault>{{1, 4, err::kOutOfPaper},
                                                                         {2, 3, err::kOutOfPaper}}),
      0, &handler, Sending::whenFull);
  for (const char* page : {"one", "two", "six"}) {
    failing->print(page);
    failing->formFeed();
  }
  EXPECT_EQ(failing->formFeeds(), 0);
  EXPECT_THROW(failing->flush(), RunTimeError);
  EXPECT_EQ(out, "one\ftwo");
  EXPECT_EQ(failing->formFeeds(), 1);
}

// A form feed that is the very byte filling the 64 KiB buffer goes out with
// it and counts once, with the pages held ahead of it and those after.
TEST(OutputChannelTest, AFormFeedThatFillsTheBufferCountsOnce) {
  constexpr std::size_t kBuffer = 64 * 1024;
  for (const int heldAhead : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(heldAhead) + " pages held ahead of it");
    std::vector<std::string> writes;
    OutputChannel file(std::make_unique<CountingDevice>(writes), 0, nullptr, Sending::whenFull);
    for (int i = 0; i < heldAhead; ++i) {
      file.print("a");
      file.formFeed();
    }
    file.print(std::string(kBuffer - 1 - 2 * static_cast<std::size_t>(heldAhead), 'x'));
    ASSERT_TRUE(writes.empty());
    file.formFeed();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].size(), kBuffer);
    EXPECT_EQ(writes[0].back(), '\f');
    EXPECT_EQ(file.formFeeds(), heldAhead + 1);
    file.print("y");
    file.formFeed();
    file.flush();
    EXPECT_EQ(file.formFeeds(), heldAhead + 2);
    file.close();
    EXPECT_EQ(file.formFeeds(), heldAhead + 2);
  }
}

TEST(ErrorHandlerTest, OnlyThePrinterPromptRetries) {
  SharedState state;
  VirtualConsole console;
  ErrorHandler handler(state, console);
  EXPECT_FALSE(handler.offerRetry(RunTimeError(err::kOverflow)));
  EXPECT_FALSE(handler.offerRetry(RunTimeError(err::kFileNotFound)));
  handler.setPrinterPrompt(false);
  EXPECT_FALSE(handler.offerRetry(RunTimeError(err::kOutOfPaper)));
  EXPECT_EQ(console.beeps(), 0);
}

TEST(LineLabelTest, ErrorsCarryTheInnermostLabel) {
  EXPECT_EQ(RunTimeError(5).lineLabel(), 0);
  LineLabel outer(100);
  {
    LineLabel inner(250);
    EXPECT_EQ(RunTimeError(5).lineLabel(), 250);
  }
  EXPECT_EQ(RunTimeError(5).lineLabel(), 100);
}

}  // namespace
}  // namespace qz
