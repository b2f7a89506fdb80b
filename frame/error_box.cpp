#include "frame/error_box.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>

#include "platform/error_numbers.h"
#include "platform/files.h"

namespace qz {
namespace {

// Box-drawing characters as CP437 bytes.
constexpr char kTopLeft = '\xDA';      // ┌
constexpr char kTopRight = '\xBF';     // ┐
constexpr char kBottomLeft = '\xC0';   // └
constexpr char kBottomRight = '\xD9';  // ┘
constexpr char kRule = '\xC4';         // ─
constexpr char kSide = '\xB3';         // │
constexpr char kRuleLeft = '\xC3';     // ├
constexpr char kRuleRight = '\xB4';    // ┤

// "┤Press Return To Continue...├", 29 characters.
const std::string kContinueLabel = std::string(1, kRuleRight) + "Press Return To Continue..." + kRuleLeft;

// The widest message line that keeps the box (3 more, made odd) within 80
// columns, and the most lines whose box (2 N + 1 rows) fits 25 rows.
constexpr std::size_t kLongestMessageLine = 76;
constexpr std::size_t kMostMessageLines = 12;
constexpr int kNarrowestBox = 32;

constexpr int kPrinterBoxTop = 11;
constexpr int kPrinterBoxColumn = 16;
constexpr int kPrinterHintColumn = 18;

// The number that the first two characters of a message-file line spell:
// leading blanks, then digits. None when they hold no digit, so that a blank
// or stray line never matches.
std::optional<int> lineNumber(std::string_view line) {
  std::string_view field = line.substr(0, 2);
  std::size_t at = field.find_first_not_of(' ');
  if (at == std::string_view::npos || field[at] < '0' || field[at] > '9') return std::nullopt;
  int number = 0;
  for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) number = number * 10 + (field[at] - '0');
  return number;
}

// A line longer than the box allows, in pieces broken at the last blank that
// keeps a piece short enough (the blank itself dropped), or hard where the
// text has none.
void appendBroken(std::string line, std::vector<std::string>& lines) {
  while (line.size() > kLongestMessageLine) {
    std::size_t blank = line.rfind(' ', kLongestMessageLine);
    if (blank == std::string::npos || blank == 0) {
      lines.push_back(line.substr(0, kLongestMessageLine));
      line.erase(0, kLongestMessageLine);
    } else {
      lines.push_back(line.substr(0, blank));
      line.erase(0, blank + 1);
    }
  }
  lines.push_back(std::move(line));
}

int boxWidth(const std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  int width = std::max(static_cast<int>(longest) + 3, kNarrowestBox);
  return width % 2 == 0 ? width + 1 : width;
}

std::string ruleRow(char left, char right, int width) {
  return left + std::string(static_cast<std::size_t>(width - 2), kRule) + right;
}

// The top row of a box of `lineCount` lines from the wanted row.
int boxTopRow(float wantedRow, int lineCount) {
  float row = wantedRow;
  if (!(row >= 1 && row <= kConsoleRows)) row = kConsoleRows;  // NaN too
  int top = static_cast<int>(std::lround(row));
  int half = lineCount / 2;
  if (top + lineCount + 2 + half > kConsoleRows) top = kConsoleRows - half - lineCount - 2;
  // The placement above keeps boxes of up to four lines on the screen; taller
  // ones are moved up to end on row 25 at the lowest, never above row 1.
  int height = 2 * lineCount + 1;
  top = std::min(top, kConsoleRows - height + 1);
  return std::max(top, 1);
}

}  // namespace

namespace {

// The bytes of a message file, when it is a regular file of at most
// kMaxMessageFileBytes (any letter case of its name); nothing for anything
// else, read or not: a pipe or a device is not waited on.
std::optional<std::string> messageFileText(const std::string& path) {
  WholeFile file = readDataFile(path, kMaxMessageFileBytes, /*insideFolder=*/false);
  if (file.errorNumber != 0) return std::nullopt;
  return std::move(file.bytes);
}

std::optional<std::string> messageOf(std::string content, int errorNumber);

}  // namespace

std::optional<std::string> findShippedErrorMessage(int errorNumber) {
  // The current folder's file first, when it is one that can be read;
  // anything else there is passed over for the one beside the programs.
  std::optional<std::string> content = messageFileText("error.msg");
  if (!content) content = messageFileText(programFolder() + "/error.msg");
  return content ? messageOf(std::move(*content), errorNumber) : std::nullopt;
}

std::optional<std::string> findErrorMessage(const std::string& path, int errorNumber) {
  std::optional<std::string> content = messageFileText(path);
  return content ? messageOf(std::move(*content), errorNumber) : std::nullopt;
}

namespace {

std::optional<std::string> messageOf(std::string content, int errorNumber) {
  // A Ctrl-Z ends a text file from the old machines.
  content.erase(std::min(content.find('\x1A'), content.size()));
  if (content.empty()) return std::nullopt;

  std::string_view rest = content;
  std::string_view line;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNumber(line) == errorNumber) break;
  }
  // The message starts at column 4; the last line read stands for any
  // number without a line of its own.
  return std::string(line.substr(std::min<std::size_t>(3, line.size())));
}

}  // namespace

std::vector<std::string> buildMessageLines(std::string_view messageText, int lineLabel,
                                           std::string_view moduleName) {
  std::vector<std::string> split;
  for (;;) {
    std::size_t colon = messageText.find(':');
    split.emplace_back(messageText.substr(0, colon));
    if (colon == std::string_view::npos) break;
    messageText.remove_prefix(colon + 1);
  }
  if (lineLabel != 0) split.front() += " At Line " + std::to_string(lineLabel);
  split.front() += " In ";
  split.front() += moduleName;

  std::vector<std::string> lines;
  for (auto& line : split) appendBroken(std::move(line), lines);
  if (lines.size() > kMostMessageLines) lines.resize(kMostMessageLines);
  return lines;
}

void showRunTimeErrorBox(Console& console, const std::vector<std::string>& lines,
                         float& messageBoxRow, float& messageBoxColumn) {
  const int width = boxWidth(lines);
  const int lineCount = static_cast<int>(lines.size());
  messageBoxColumn = 40.0f - static_cast<float>(width) / 2.0f;
  const int left = 40 - (width - 1) / 2;  // the box's middle column is 40

  const std::string blankRow = kSide + std::string(static_cast<std::size_t>(width - 2), ' ') + kSide;
  const std::string rulesBesideLabel(static_cast<std::size_t>((width - 31) / 2), kRule);
  const std::string bottomRow = kBottomLeft + rulesBesideLabel + kContinueLabel + rulesBesideLabel + kBottomRight;

  int row = boxTopRow(messageBoxRow, lineCount);
  ConsoleScreen screen(console);
  console.beep();
  console.writeAt(row, left, ruleRow(kTopLeft, kTopRight, width));
  for (int i = 0; i < lineCount; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    console.writeAt(++row, left, blankRow);
    // Centred, the odd half column to the right.
    int offset = (width - static_cast<int>(line.size()) + 1) / 2;
    console.writeAt(row, left + offset, line);
    if (i + 1 < lineCount) console.writeAt(++row, left, ruleRow(kRuleLeft, kRuleRight, width));
  }
  console.writeAt(++row, left, bottomRow);
  messageBoxRow = static_cast<float>(row);

  console.moveCursor(row, left + (width - 1) / 2 + 14);  // just after the dots
  console.readLine();
}

bool printerErrorPrompt(Console& console, int errorNumber, std::string& printerMessageTop,
                        std::string& keyPressed) {
  const std::string edge(50, kRule);
  const std::string inside(50, ' ');
  const std::string boxRows[] = {
      kTopLeft + edge + kTopRight,
      kSide + inside + kSide,
      kSide + inside + kSide,
      kSide + std::string("            ( Press <ESC> to Abort )              ") + kSide,
      kBottomLeft + edge + kBottomRight,
  };

  std::string hintBottom;
  switch (errorNumber) {
    case err::kDeviceTimeout:
      printerMessageTop = "Print Buffer full. Please wait until the";
      hintBottom = "stops and press return to continue...";
      break;
    case err::kOutOfPaper:
      printerMessageTop = "Out of Paper. Please add more paper and ";
      hintBottom = "press return to continue...";
      break;
    default:  // 25 and 26, the printer's fault
      printerMessageTop = "Printer error detected. Please check the";
      hintBottom = "printer and press return to continue...";
      break;
  }

  // Without a terminal no one can see to the printer: abandon at once,
  // drawing nothing.
  if (!console.isTerminal()) {
    keyPressed = std::string(1, static_cast<char>(kKeyEscape));
    return false;
  }
  ConsoleScreen screen(console);
  console.beep();
  int row = kPrinterBoxTop;
  for (const auto& boxRow : boxRows) console.writeAt(row++, kPrinterBoxColumn, boxRow);
  console.writeAt(kPrinterBoxTop + 1, kPrinterHintColumn, printerMessageTop);
  console.writeAt(kPrinterBoxTop + 2, kPrinterHintColumn, hintBottom);

  keyPressed.clear();
  for (;;) {
    int key = console.pollKey();
    if (key < 0) {
      // Nothing typed yet; the user is seeing to the printer.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    keyPressed = key < 256 ? std::string(1, static_cast<char>(key)) : std::string();
    if (key == kKeyReturn) return true;
    if (key == kKeyEscape) return false;
  }
}

}  // namespace qz
