// The two consoles of a real process: the terminal, and the stand-in used
// when standard input is not a terminal.
//
// The terminal is raw (no echo, no line editing, keys as they come) only
// while a key is being waited for: pollKey leaves it raw while it reports no
// key, so that keys typed between two polls are not echoed over the screen,
// and puts the mode the program found back as soon as it returns a key. So
// the terminal is in its own mode whenever the program goes on after a key,
// in particular when it starts the next program in its place, which no exit
// handler would see. Exit, the signals that end a program and a stop from
// the keyboard put the mode back as well.
//
// A box or prompt (beginScreen to endScreen) is drawn on the terminal's
// alternate screen, with echo off from its first row to its end, the line
// read of the box included; the user's screen is back at endScreen, and on
// exit or an ending signal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"

namespace qz {
namespace {

// How long the bytes after an Escape may take to count as one key (a cursor
// or function key); a lone Escape waits this long before it is reported.
constexpr int kEscapeSequenceWaitMs = 50;
constexpr int kNoByte = -1;

// ---- what the signal handlers need: plain globals, and only calls that are
// safe in a handler (tcsetattr, sigaction, sigprocmask, raise).

int gTerminalFd = -1;
int gScreenFd = -1;
termios gOriginalMode{};
termios gCurrentMode{};
volatile sig_atomic_t gModeChanged = 0;
volatile sig_atomic_t gOnAlternateScreen = 0;

constexpr char kEnterAlternateScreen[] = "\x1b[?1049h\x1b[H\x1b[2J";
constexpr char kLeaveAlternateScreen[] = "\x1b[?1049l";

// write() is safe in a signal handler; what does not go out is lost.
void writeSequence(const char* sequence, std::size_t length) {
  if (gScreenFd < 0) return;
  while (::write(gScreenFd, sequence, length) < 0 && errno == EINTR) {
  }
}

void setMode(const termios& mode) {
  while (::tcsetattr(gTerminalFd, TCSANOW, &mode) != 0 && errno == EINTR) {
  }
}

extern "C" void restoreModeAndReraise(int signalNumber) {
  int savedErrno = errno;
  if (gModeChanged) setMode(gOriginalMode);
  if (gOnAlternateScreen) writeSequence(kLeaveAlternateScreen, sizeof kLeaveAlternateScreen - 1);
  // SA_RESETHAND has put the default action back; the signal is blocked
  // while the handler runs and takes effect as soon as it returns.
  ::raise(signalNumber);
  errno = savedErrno;
}

void installStopHandler();

// Ctrl-Z: the shell gets the terminal back in its own mode; after the
// program is continued, the mode it was using is set again.
extern "C" void restoreModeAndStop(int) {
  int savedErrno = errno;
  bool changed = gModeChanged;
  bool alternate = gOnAlternateScreen;
  if (changed) setMode(gOriginalMode);
  if (alternate) writeSequence(kLeaveAlternateScreen, sizeof kLeaveAlternateScreen - 1);
  struct sigaction defaultAction{};
  defaultAction.sa_handler = SIG_DFL;
  ::sigemptyset(&defaultAction.sa_mask);
  ::sigaction(SIGTSTP, &defaultAction, nullptr);
  ::raise(SIGTSTP);
  sigset_t stopSignal;
  ::sigemptyset(&stopSignal);
  ::sigaddset(&stopSignal, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stopSignal, nullptr);  // stopped here until continued
  installStopHandler();
  if (changed) setMode(gCurrentMode);
  if (alternate) writeSequence(kEnterAlternateScreen, sizeof kEnterAlternateScreen - 1);
  errno = savedErrno;
}

// A signal the program ignores or handles itself keeps its disposition (so
// does one already ours, from an earlier console).
bool hasDefaultAction(int signalNumber) {
  struct sigaction current{};
  return ::sigaction(signalNumber, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
         current.sa_handler == SIG_DFL;
}

void installStopHandler() {
  struct sigaction action{};
  action.sa_handler = restoreModeAndStop;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTSTP, &action, nullptr);
}

void installSignalHandlers() {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
    if (!hasDefaultAction(signalNumber)) continue;
    struct sigaction action{};
    action.sa_handler = restoreModeAndReraise;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signalNumber, &action, nullptr);
  }
  if (hasDefaultAction(SIGTSTP)) installStopHandler();
}

// ---- drawing on the terminal

// The part of a text that lands on the screen from `column` on (nothing for
// a row off the screen), with control bytes shown as blanks: they would move
// the terminal's cursor or start an escape sequence.
std::string visibleText(int row, int& column, std::string_view cp437) {
  if (row < 1 || row > kConsoleRows) return {};
  if (column < 1) {
    std::size_t cut = static_cast<std::size_t>(1 - static_cast<long>(column));
    cp437.remove_prefix(std::min(cut, cp437.size()));
    column = 1;
  }
  if (column > kConsoleColumns) return {};
  std::string shown(cp437.substr(0, static_cast<std::size_t>(kConsoleColumns - column + 1)));
  for (char& byte : shown) {
    unsigned char value = static_cast<unsigned char>(byte);
    if (value < 0x20 || value == 0x7F) byte = ' ';
  }
  return shown;
}

// A screen that is gone is not written any more: nothing better to do with
// the text.
void toScreen(int fd, std::string_view bytes) { [[maybe_unused]] const int error = writeAll(fd, bytes); }

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(std::clamp(row, 1, kConsoleRows)) + ";" +
         std::to_string(std::clamp(column, 1, kConsoleColumns)) + "H";
}

// What the keyboard typed (UTF-8) as CP437; a character CP437 lacks is "?".
std::string typedTextAsCp437(const std::string& utf8) {
  if (auto cp437 = utf8ToCp437(utf8)) return *cp437;
  std::string text;
  for (char byte : utf8) {
    unsigned char value = static_cast<unsigned char>(byte);
    if (value < 0x80) {
      text += byte;
    } else if (value >= 0xC0) {  // the lead byte of a character
      text += '?';
    }
  }
  return text;
}

class TerminalConsole final : public Console {
 public:
  explicit TerminalConsole(const termios& foundMode) {
    gModeChanged = 0;
    gTerminalFd = STDIN_FILENO;
    gOriginalMode = foundMode;
    gCurrentMode = foundMode;
    // The screen is the terminal itself, whatever standard output is
    // redirected to (the screen device's output goes there).
    outputFd_ = ::open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY);
    ownsOutput_ = outputFd_ >= 0;
    if (!ownsOutput_) outputFd_ = STDIN_FILENO;
    gScreenFd = outputFd_;
    installSignalHandlers();
  }

  ~TerminalConsole() override {
    if (screenDepth_ > 0) {
      screenDepth_ = 1;
      endScreen();
    }
    enterMode(Mode::found);
    gScreenFd = -1;
    if (ownsOutput_) ::close(outputFd_);
  }

  void beginScreen() override {
    if (screenDepth_++ > 0) return;
    toScreen(outputFd_, kEnterAlternateScreen);
    gOnAlternateScreen = 1;
    quiet_ = true;
    enterMode(mode_, true);
  }

  void endScreen() override {
    if (screenDepth_ == 0 || --screenDepth_ > 0) return;
    // What was typed at the box was meant for it, not for the shell.
    ::tcflush(gTerminalFd, TCIFLUSH);
    pending_.clear();
    quiet_ = false;
    enterMode(Mode::found, true);
    toScreen(outputFd_, kLeaveAlternateScreen);
    gOnAlternateScreen = 0;
  }

  void beep() override { toScreen(outputFd_, "\a"); }

  void writeAt(int row, int column, std::string_view cp437) override {
    std::string shown = visibleText(row, column, cp437);
    if (shown.empty()) {
      moveCursor(row, column);
      return;
    }
    toScreen(outputFd_, cursorTo(row, column) + cp437ToUtf8(shown));
  }

  void moveCursor(int row, int column) override { toScreen(outputFd_, cursorTo(row, column)); }

  int pollKey() override {
    if (pending_.empty()) {
      if (inputGone_) return kKeyEscape;
      enterMode(Mode::raw);
      int byte = readByte(0);
      if (byte == kNoByte) return inputGone_ ? gotKey(kKeyEscape) : kNoByte;
      pending_.push_front(static_cast<unsigned char>(byte));
    }
    return gotKey(decodeKey());
  }

  int waitKey() override {
    if (pending_.empty()) {
      if (inputGone_) return kKeyEscape;
      enterMode(Mode::raw);
      int byte = readByte(-1);
      if (byte == kNoByte) return gotKey(kKeyEscape);
      pending_.push_front(static_cast<unsigned char>(byte));
    }
    return gotKey(decodeKey());
  }

  std::string readLine() override {
    pending_.clear();
    if (inputGone_) return {};
    enterMode(Mode::cooked);
    std::string line;
    char buffer[256];
    for (;;) {
      ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      line.append(buffer, static_cast<std::size_t>(count));
      // A full buffer may hold part of a longer line; anything shorter is a
      // line (or what Ctrl-D sent).
      if (line.back() == '\n' || static_cast<std::size_t>(count) < sizeof buffer) break;
    }
    enterMode(Mode::found);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return typedTextAsCp437(line);
  }

 private:
  enum class Mode { found, raw, cooked };

  // `force`: also when the mode is the one set, because quiet_ changed.
  void enterMode(Mode mode, bool force = false) {
    if (mode == mode_ && !force) return;
    termios wanted = gOriginalMode;
    if (mode == Mode::raw) {
      // Keys one by one, unechoed, Return as 13; Ctrl-C still interrupts.
      wanted.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
      wanted.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
      wanted.c_cc[VMIN] = 0;
      wanted.c_cc[VTIME] = 0;
    } else if (mode == Mode::cooked) {
      wanted.c_lflag |= ICANON | ECHO | ECHOE | ECHOK;
      wanted.c_iflag |= ICRNL;
      wanted.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
    }
    // While a box is shown nothing typed is echoed, not even the line read.
    if (quiet_) wanted.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    const bool changed = mode != Mode::found || quiet_;
    gCurrentMode = wanted;
    if (changed) gModeChanged = 1;
    setMode(wanted);
    if (!changed) gModeChanged = 0;
    mode_ = mode;
  }

  int gotKey(int key) {
    enterMode(Mode::found);
    return key;
  }

  // The next byte within timeoutMs (-1: as long as it takes), or kNoByte.
  int readByte(int timeoutMs) {
    if (!pending_.empty()) {
      unsigned char byte = pending_.front();
      pending_.pop_front();
      return byte;
    }
    if (inputGone_) return kNoByte;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    for (;;) {
      int ready = ::poll(&input, 1, timeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return kNoByte;
      break;
    }
    unsigned char byte = 0;
    for (;;) {
      ssize_t count = ::read(STDIN_FILENO, &byte, 1);
      if (count == 1) return byte;
      if (count < 0 && errno == EINTR) continue;
      if (count < 0 && errno == EAGAIN) return kNoByte;
      // Ready but nothing to read: the terminal has hung up. From now on
      // every key read is Escape, so that no prompt waits for ever.
      inputGone_ = true;
      return kNoByte;
    }
  }

  // One key from the bytes at hand: an Escape that starts a terminal's
  // sequence (a cursor or function key, an Alt key) is that other key.
  int decodeKey() {
    int first = readByte(0);
    if (first != kKeyEscape) return first;
    int next = readByte(kEscapeSequenceWaitMs);
    if (next == kNoByte) return kKeyEscape;
    if (next == kKeyEscape) {  // Escape pressed twice
      pending_.push_front(kKeyEscape);
      return kKeyEscape;
    }
    if (next == '[') {
      // Parameters and intermediates up to the final byte; the Linux
      // console's F1 to F5 have one more "[" before a letter.
      int byte = readByte(kEscapeSequenceWaitMs);
      if (byte == '[') {
        readByte(kEscapeSequenceWaitMs);
      } else {
        while (byte != kNoByte && !(byte >= 0x40 && byte <= 0x7E)) byte = readByte(kEscapeSequenceWaitMs);
      }
    } else if (next == 'O') {
      readByte(kEscapeSequenceWaitMs);
    }
    return kKeyFunction;
  }

  int outputFd_ = -1;
  bool ownsOutput_ = false;
  bool inputGone_ = false;
  Mode mode_ = Mode::found;
  int screenDepth_ = 0;
  bool quiet_ = false;  // echo off: a box is shown
  std::deque<unsigned char> pending_;
};

// Standard input is not a terminal (CI, a pipe): nothing waits and nothing
// is drawn; the error handler writes its report as one line on standard
// error instead.
class StandInConsole final : public Console {
 public:
  void beep() override {}
  void writeAt(int, int, std::string_view) override {}
  bool isTerminal() const override { return false; }

  void moveCursor(int, int) override {}
  int pollKey() override { return kKeyEscape; }
  std::string readLine() override { return {}; }
  int waitKey() override { return kKeyEscape; }
};

}  // namespace

std::unique_ptr<Console> makeConsoleForStandardInput() {
  termios foundMode{};
  if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &foundMode) == 0) {
    return std::make_unique<TerminalConsole>(foundMode);
  }
  return std::make_unique<StandInConsole>();
}

}  // namespace qz
