/*
 * Checks the console at two levels: an in-memory console is inspected directly, by row text,
 * cursor and fed keys, while the consoles made for real standard input run in forked children. A
 * gtest failure inside a child would not reach the parent's result, so a child reports through
 * pipes and its exit status and the parent does the checking. For terminal tests the parent holds
 * the master of a pseudo terminal, types into it, reads what was drawn, and compares the
 * terminal's mode with the one recorded before the fork. Waits on a child are bounded by polling,
 * and typing or signalling starts only once the terminal is seen to be raw.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

namespace qz {
namespace {

const std::string kBlankRow(kConsoleColumns, ' ');

// ---- the virtual console

TEST(VirtualConsoleTest, StartsBlank) {
  VirtualConsole console;
  for (int row = 1; row <= kConsoleRows; ++row) EXPECT_EQ(console.rowText(row), kBlankRow) << row;
  EXPECT_EQ(console.cursorRow(), 1);
  EXPECT_EQ(console.cursorColumn(), 1);
  EXPECT_EQ(console.beeps(), 0);
}

TEST(VirtualConsoleTest, WritesBytesInPlaceAndCutsAtColumn80) {
  VirtualConsole console;
  console.writeAt(3, 5, "\xDA\xC4\xBF");  // ┌─┐
  // Four blanks for columns 1 to 4, three bytes in columns 5 to 7 and 73 blanks make up the 80
  // columns.
  EXPECT_EQ(console.rowText(3), "    \xDA\xC4\xBF" + std::string(73, ' '));
  // The cell has to compare as 196; a signed char would give -60 here.
  EXPECT_EQ(console.cell(3, 6), 0xC4);
  EXPECT_EQ(console.cursorRow(), 3);
  EXPECT_EQ(console.cursorColumn(), 8);

  // Columns 78, 79 and 80 take "abc"; "def" is dropped, and the cursor stays at 80 instead of
  // going on to 81.
  console.writeAt(25, 78, "abcdef");
  EXPECT_EQ(console.rowText(25), std::string(77, ' ') + "abc");
  EXPECT_EQ(console.cursorColumn(), kConsoleColumns);
  EXPECT_EQ(console.rowText(24), kBlankRow);  // nothing wraps

  console.moveCursor(12, 40);
  console.beep();
  EXPECT_EQ(console.cursorRow(), 12);
  EXPECT_EQ(console.cursorColumn(), 40);
  EXPECT_EQ(console.beeps(), 1);
}

TEST(VirtualConsoleTest, FedKeysComeInOrderThenEscape) {
  VirtualConsole console;
  console.feedKeys("a\r");
  // Both calls take from the same queue, so polling for 'a' leaves Return for the wait. Once the
  // queue is empty both give Escape, and a wait cannot hang a test.
  EXPECT_EQ(console.pollKey(), 'a');
  EXPECT_EQ(console.waitKey(), kKeyReturn);
  EXPECT_EQ(console.pollKey(), kKeyEscape);
  EXPECT_EQ(console.waitKey(), kKeyEscape);
}

TEST(VirtualConsoleTest, ReadLineTakesKeysThroughReturnAndEchoesThem) {
  VirtualConsole console;
  console.feedKeys("ok\rzy");
  console.moveCursor(24, 54);
  EXPECT_EQ(console.readLine(), "ok");
  // Column 54 is offset 53 in the row's text.
  EXPECT_EQ(console.rowText(24).substr(53, 2), "ok");
  // The Return was used up with the line, so the next key is the 'z' after it.
  EXPECT_EQ(console.pollKey(), 'z');
  EXPECT_EQ(console.readLine(), "y");  // no Return left: what there is
  EXPECT_EQ(console.readLine(), "");
  // The read that found no keys counts too: "ok", "y" and "".
  EXPECT_EQ(console.linesRead(), 3);
}

TEST(ProcessConsoleTest, CanBeReplacedAndRestored) {
  VirtualConsole console;
  // The console is a local of this test, so it has to be taken out again with nullptr before the
  // test ends. The checks between are EXPECTs, which do not return early and skip that step.
  setProcessConsole(&console);
  processConsole().beep();
  EXPECT_EQ(&processConsole(), &console);
  EXPECT_EQ(console.beeps(), 1);
  setProcessConsole(nullptr);
  EXPECT_NE(&processConsole(), &console);
}

// ---- child processes for the real consoles

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() { closeEnd(0); }
  void closeWrite() { closeEnd(1); }
  // Marking the end with -1 makes a second close do nothing. Otherwise the destructor could close
  // an unrelated descriptor that had since been given the same number.
  void closeEnd(int end) {
    if (fds[end] >= 0) ::close(fds[end]);
    fds[end] = -1;
  }
  int readEnd() const { return fds[0]; }
  int writeEnd() const { return fds[1]; }
  int fds[2] = {-1, -1};
};

void writeText(int fd, const std::string& text) {
  std::string_view rest = text;
  // A write may take only part of the text, so the loop goes on with the rest; on an error it
  // gives up silently, and the reader's check then shows the missing text.
  while (!rest.empty()) {
    ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Everything up to end of file.
std::string readAll(int fd) {
  std::string text;
  char buffer[512];
  // A pipe reports end of file only when every copy of its write end is closed, so a parent must
  // close its own before calling this.
  ssize_t count;
  while ((count = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(count));
  return text;
}

// One line, or nullopt when none comes within five seconds.
std::optional<std::string> readReport(int fd) {
  std::string line;
  // One deadline covers the whole line, so bytes trickling in do not extend the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now()).count());
    pollfd input{fd, POLLIN, 0};
    // The check on the time left has to come first, because poll takes a negative timeout as
    // waiting without limit.
    if (left <= 0 || ::poll(&input, 1, left) <= 0) return std::nullopt;
    char byte;
    // Reading single bytes leaves a following report in the pipe for the next call. End of file
    // before the newline gives nullopt, even when part of a line was read.
    if (::read(fd, &byte, 1) != 1) return std::nullopt;
    if (byte == '\n') return line;
    line += byte;
  }
}

// The exit of a child: its wait status, killed first if it is still running
// after five seconds.
int waitForChild(pid_t child) {
  int status = 0;
  // 500 rounds of 10 ms make the five seconds; WNOHANG returns 0 while the child still runs.
  for (int i = 0; i < 500; ++i) {
    if (::waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  // After the kill this normally shows death by SIGKILL, so a caller checking WIFEXITED fails
  // instead of hanging.
  return status;
}

TEST(StandInConsoleTest, WaitsForNothingAndDrawsNothing) {
  Pipe errors;
  Pipe results;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(errors.writeEnd(), STDERR_FILENO);
    // Made only after the redirections, so that it finds /dev/null as standard input and anything
    // it drew on standard error would land in the pipe.
    std::unique_ptr<Console> console = makeConsoleForStandardInput();
    // Status 3 tells this failed check from other endings. The child leaves with _exit so that it
    // does not run the test program's exit handlers or flush output buffers copied by the fork.
    if (console->isTerminal()) ::_exit(3);
    console->beginScreen();
    console->beep();
    console->writeAt(5, 10, "\xDA\xC4\xBF");  // ┌─┐
    console->moveCursor(6, 10);
    console->writeAt(1, 78, "abcdef");      // cut at column 80
    console->writeAt(30, 1, "off screen");  // not drawn
    console->writeAt(2, 1, "a\x07z\nb");    // control bytes shown as blanks
    std::string keys = std::to_string(console->pollKey()) + " " + std::to_string(console->waitKey()) + " [" +
                       console->readLine() + "]";
    console->endScreen();
    writeText(results.writeEnd(), keys);
    ::_exit(0);
  }
  // Without these closes the parent would hold the write ends itself, and readAll would never see
  // end of file.
  errors.closeWrite();
  results.closeWrite();
  std::string written = readAll(errors.readEnd());
  std::string keys = readAll(results.readEnd());
  int status = waitForChild(child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(written, "");
  // 27 is Escape, given by both the poll and the wait; the line read is empty.
  EXPECT_EQ(keys, "27 27 []");
}

// A pseudo terminal whose slave side a child uses as its standard input.
// The test keeps the slave open too, to read the terminal's mode.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    // O_NOCTTY keeps the pseudo terminal from becoming the test program's own controlling
    // terminal. If any step fails, slave_ stays -1, which ready() reports.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slaveName_ = ::ptsname(master_);
    slave_ = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
    // Recorded before any child exists, as the mode that inFoundMode() later compares with.
    if (slave_ >= 0) ::tcgetattr(slave_, &foundMode_);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool ready() const { return slave_ >= 0; }

  // In the child: the slave as standard input, in a session of its own (the
  // terminal then is its /dev/tty) or only in a process group of its own.
  void becomeStandardInput(bool ownSession) const {
    // As a shell with job control starts a program, whatever the test
    // runner itself ignores.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGTSTP}) ::signal(signalNumber, SIG_DFL);
    if (ownSession) {
      ::setsid();
    } else {
      ::setpgid(0, 0);
    }
    // Opened without O_NOCTTY on purpose: a session leader that has no controlling terminal gets
    // this one by opening it.
    int fd = ::open(slaveName_.c_str(), O_RDWR);
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
    ::close(master_);
    ::close(slave_);
  }

  bool isRaw() const {
    termios mode{};
    ::tcgetattr(slave_, &mode);
    // Both line editing and echo must be off; either one still on counts as not raw.
    return (mode.c_lflag & (ICANON | ECHO)) == 0;
  }
  // Waits up to five seconds for the child to put the terminal raw.
  bool waitUntilRaw() const {
    for (int i = 0; i < 500; ++i) {
      if (isRaw()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool inFoundMode() const {
    termios mode{};
    ::tcgetattr(slave_, &mode);
    return mode.c_iflag == foundMode_.c_iflag && mode.c_oflag == foundMode_.c_oflag &&
           mode.c_lflag == foundMode_.c_lflag && mode.c_cflag == foundMode_.c_cflag &&
           mode.c_cc[VMIN] == foundMode_.c_cc[VMIN] && mode.c_cc[VTIME] == foundMode_.c_cc[VTIME];
  }

  void type(std::string_view keys) const { writeText(master_, std::string(keys)); }
  // What the child has shown on the terminal so far.
  std::string shown() const {
    std::string text;
    char buffer[512];
    pollfd output{master_, POLLIN, 0};
    // Stops once nothing has come for 100 ms. What is read is consumed, so a second call would
    // give only later output.
    while (::poll(&output, 1, 100) > 0) {
      ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
  termios foundMode_{};
};

TEST(TerminalConsoleTest, DrawsWithEscapesReadsKeysRawAndLinesCooked) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ready());
  Pipe reports;
  Pipe goAhead;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    terminal.becomeStandardInput(true);
    std::unique_ptr<Console> console = makeConsoleForStandardInput();
    console->writeAt(22, 24, "\xDA\xC4\xBF");  // ┌─┐
    console->beep();
    console->writeAt(3, 79, "xyz");
    console->moveCursor(24, 54);
    writeText(reports.writeEnd(), std::to_string(console->pollKey()) + "\n");
    // One wait for each entry of the parent's table of keys; the two counts have to agree.
    for (int i = 0; i < 5; ++i) writeText(reports.writeEnd(), std::to_string(console->waitKey()) + "\n");
    char go;
    // Holds the child back from readLine() until the parent has checked the mode between the last
    // key and the line.
    if (::read(goAhead.readEnd(), &go, 1) != 1) ::_exit(1);
    writeText(reports.writeEnd(), "[" + console->readLine() + "]\n");
    // _exit runs no destructors, so the console is destroyed by hand for the parent's last mode
    // check to cover it.
    console.reset();
    ::_exit(0);
  }
  reports.closeWrite();
  goAhead.closeRead();

  EXPECT_EQ(readReport(reports.readEnd()), "-1");  // nothing typed yet
  struct {
    std::string_view typed;
    int key;
  } const keys[] = {
      {"x", 'x'},
      {"\x1b[A", kKeyFunction},     // cursor up
      {"\x1b[15~", kKeyFunction},   // F5
      {"\x1bOP", kKeyFunction},     // F1
      {"\x1b", kKeyEscape},         // Escape alone
  };
  for (const auto& key : keys) {
    // The mode goes back after each key, so the next one must wait for raw again; typed earlier,
    // it would be echoed and held for a whole line.
    ASSERT_TRUE(terminal.waitUntilRaw()) << "waiting for " << key.key;
    terminal.type(key.typed);
    EXPECT_EQ(readReport(reports.readEnd()), std::to_string(key.key));
  }
  // Once it has its key, the program has the terminal's own mode back.
  EXPECT_TRUE(terminal.inFoundMode());
  writeText(goAhead.writeEnd(), "g");
  terminal.type("typed text\r");
  EXPECT_EQ(readReport(reports.readEnd()), "[typed text]");

  int status = waitForChild(child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(terminal.inFoundMode());

  std::string shown = terminal.shown();
  EXPECT_NE(shown.find("\x1b[22;24H┌─┐"), std::string::npos);
  // From column 79 only two columns are left, so 'z' is cut.
  EXPECT_NE(shown.find("\x1b[3;79Hxy"), std::string::npos);
  EXPECT_EQ(shown.find("xyz"), std::string::npos);
  EXPECT_NE(shown.find('\a'), std::string::npos);
  // The echo directly follows the cursor move, which also shows that none of the earlier keys were
  // echoed in between.
  EXPECT_NE(shown.find("\x1b[24;54Htyped text"), std::string::npos);  // the line is echoed
}

class TerminalSignalTest : public testing::TestWithParam<int> {};

TEST_P(TerminalSignalTest, EndingSignalPutsTheModeBack) {
  const int signalNumber = GetParam();
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ready());
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    terminal.becomeStandardInput(true);
    std::unique_ptr<Console> console = makeConsoleForStandardInput();
    console->waitKey();
    ::_exit(0);
  }
  // A signal sent before the terminal is raw would leave nothing to put back, and the mode check
  // would pass without proving anything.
  ASSERT_TRUE(terminal.waitUntilRaw());
  ::kill(child, signalNumber);
  int status = waitForChild(child);
  // The child must die of the signal itself; restoring the mode and then exiting normally would
  // fail here.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), signalNumber);
  EXPECT_TRUE(terminal.inFoundMode());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& paramInfo) {
                           // Names each instance by the short signal name, such as INT for SIGINT.
                           return std::string(sigabbrev_np(paramInfo.param));
                         });

TEST(TerminalStopTest, StopPutsTheModeBackAndContinueTakesItAgain) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ready());
  Pipe reports;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Not a session of its own: a stop in an orphaned process group would
    // be dropped.
    terminal.becomeStandardInput(false);
    std::unique_ptr<Console> console = makeConsoleForStandardInput();
    writeText(reports.writeEnd(), std::to_string(console->waitKey()) + "\n");
    ::_exit(0);
  }
  reports.closeWrite();
  ASSERT_TRUE(terminal.waitUntilRaw());
  ::kill(child, SIGTSTP);
  int status = 0;
  // WUNTRACED makes waitpid report a stop as well as an end; 0 means neither has happened yet.
  for (int i = 0; i < 500 && ::waitpid(child, &status, WUNTRACED | WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child that never stopped is ended here, because the ASSERT below leaves the test at once.
  if (!WIFSTOPPED(status)) waitForChild(child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(terminal.inFoundMode());
  ::kill(child, SIGCONT);
  // The child is still inside the same waitKey() call, which must take the terminal raw again and
  // then deliver the Return typed next.
  EXPECT_TRUE(terminal.waitUntilRaw());
  terminal.type("\r");
  EXPECT_EQ(readReport(reports.readEnd()), std::to_string(kKeyReturn));
  status = waitForChild(child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(terminal.inFoundMode());
}

}  // namespace
}  // namespace qz
