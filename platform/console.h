// The text console: 80 columns by 25 rows, numbered from 1.
//
// Three kinds: the terminal (VT100 escapes, raw mode for single keys, cooked
// mode with echo for lines, CP437 shown as UTF-8, the terminal's mode always
// put back, also on a signal); the stand-in used when standard input is not a
// terminal (nothing waits: a key read gives Escape, a line read gives an
// empty line, nothing is drawn); and a virtual console that tests read back
// cell by cell and feed keys to.
//
// The terminal is raw only while a key is awaited: after pollKey or waitKey
// has returned a key, and after readLine, it is back in the mode the program
// found, so a program that starts another in its place hands on a sane
// terminal. Text is drawn to the terminal itself (/dev/tty), whatever
// standard output is redirected to. Control bytes in a text are drawn as
// blanks by the terminal and the stand-in, so data never steers the terminal.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace qz {

inline constexpr int kConsoleRows = 25;
inline constexpr int kConsoleColumns = 80;
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyEscape = 27;
// What a terminal's function, cursor and Alt keys (escape sequences) read as:
// a key that is neither Return nor Escape.
inline constexpr int kKeyFunction = 256;

class Console {
 public:
  virtual ~Console() = default;

  virtual void beep() = 0;
  // Writes CP437 text from (row, column) on; what passes column 80 is cut off.
  // Leaves the cursor after the text.
  virtual void writeAt(int row, int column, std::string_view cp437) = 0;
  virtual void moveCursor(int row, int column) = 0;
  // The next key without waiting, or -1 when none is pending.
  virtual int pollKey() = 0;
  // Reads a line ended by Return, shown as it is typed; returns it.
  virtual std::string readLine() = 0;
  // Waits for one key and returns it.
  virtual int waitKey() = 0;

  // False for the stand-in without a terminal, where nothing is drawn and
  // nothing waits: a report then goes to standard error as one line.
  virtual bool isTerminal() const { return true; }
  // A box or prompt is shown from beginScreen to the matching endScreen. On
  // the terminal it is drawn on the alternate screen, echo is off the whole
  // time (typed keys never land on its border), and at the end the user's
  // own screen is back and what was typed at the box is dropped. Calls nest.
  virtual void beginScreen() {}
  virtual void endScreen() {}
};

// beginScreen while it lives, endScreen after.
class ConsoleScreen {
 public:
  explicit ConsoleScreen(Console& console) : console_(console) { console_.beginScreen(); }
  ~ConsoleScreen() { console_.endScreen(); }
  ConsoleScreen(const ConsoleScreen&) = delete;
  ConsoleScreen& operator=(const ConsoleScreen&) = delete;

 private:
  Console& console_;
};

// The console of this process: the terminal when standard input is one,
// otherwise the stand-in on standard error. Created on first use and alive
// until the process ends.
Console& processConsole();

// Replaces the process console (tests); nullptr restores the default. The
// console is not taken over: it must outlive its use as the process console.
void setProcessConsole(Console* console);

// A new console for standard input as it is now: the terminal when it is one,
// otherwise the stand-in. processConsole() makes its own with this once.
std::unique_ptr<Console> makeConsoleForStandardInput();

class VirtualConsole : public Console {
 public:
  // `terminal` false: stands for a process without a terminal.
  explicit VirtualConsole(bool terminal = true);

  bool isTerminal() const override { return terminal_; }
  void beginScreen() override { ++screenDepth_; }
  void endScreen() override { --screenDepth_; }
  // How many boxes or prompts are shown now (beginScreen minus endScreen).
  int screenDepth() const { return screenDepth_; }

  void beep() override { ++beeps_; }
  void writeAt(int row, int column, std::string_view cp437) override;
  void moveCursor(int row, int column) override;
  // Fed keys in order; when they run out, Escape (as without a terminal).
  int pollKey() override;
  // Consumes fed keys up to and including Return (all that are left when
  // there is none) and echoes the line at the cursor.
  std::string readLine() override;
  int waitKey() override;

  void feedKeys(std::string_view keys);
  // The 80 CP437 bytes of a row (blank where nothing was written).
  std::string rowText(int row) const;
  unsigned char cell(int row, int column) const;
  int beeps() const { return beeps_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  int linesRead() const { return linesRead_; }

 private:
  std::array<std::array<unsigned char, kConsoleColumns>, kConsoleRows> cells_;
  std::deque<unsigned char> keys_;
  int beeps_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int linesRead_ = 0;
  bool terminal_ = true;
  int screenDepth_ = 0;
};

}  // namespace qz
