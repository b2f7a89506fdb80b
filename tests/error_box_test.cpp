/*
 * Checks how a run-time error reaches the user: its text is looked up by number in a message file,
 * split into labelled lines and drawn in a box on the console, while printer errors get a prompt
 * of their own that ends in retry or abandon. The box tests feed the output of the lookup and of
 * the line splitting into the drawing, so the stages are also checked together. A virtual console
 * stands in for the screen and keyboard; its rows are compared as CP437 bytes, one byte to a
 * column. Keys must be fed before the call that waits for them.
 */
#include "frame/error_box.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/console.h"
#include "platform/cp437.h"

namespace qz {
namespace {

std::string cp437(std::string_view utf8) {
  auto bytes = utf8ToCp437(utf8);
  EXPECT_TRUE(bytes.has_value()) << utf8;
  // A failed conversion is reported above but does not stop the test; the empty string only lets
  // the comparison go on.
  return bytes.value_or("");
}

// An 80-column screen row holding `utf8` from `column` on.
std::string screenRow(int column, std::string_view utf8) {
  std::string row(kConsoleColumns, ' ');
  std::string text = cp437(utf8);
  // Columns count from 1 and string positions from 0. Replacing as many blanks as the text has
  // bytes keeps the row at full width, which works only because the text is already CP437.
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

std::string shippedMessageFile() {
#ifdef QZ_SOURCE_DIR
  return std::string(QZ_SOURCE_DIR) + "/frame/error.msg";
#else
  // Without the macro the path comes from this source file's own place: up from tests, then down
  // into frame.
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "frame" / "error.msg").string();
#endif
}

class MessageFile {
 public:
  // The process id and the counter keep names apart between test programs running side by side and
  // between files of one test. The stream is a temporary, closed at the end of its statement, so
  // the content is on disk before a lookup opens the file.
  explicit MessageFile(std::string_view content)
      : path_(testing::TempDir() + "qz_error_msg_" + std::to_string(::getpid()) + "_" +
              std::to_string(counter_++)) {
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~MessageFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::string path_;
};

// ---- the message file

struct LookupCase {
  const char* name;
  const char* content;
  int errorNumber;
  const char* expected;
};
// GoogleTest calls this to print a parameter, so a failure shows the case name and not the raw
// bytes of the struct.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class FindErrorMessageTest : public testing::TestWithParam<LookupCase> {};

TEST_P(FindErrorMessageTest, FindsTheMessageText) {
  const LookupCase& c = GetParam();
  MessageFile file(c.content);
  // The expected text is wrapped in an optional, so a line that is found but has no text, "",
  // stays distinct from no message at all.
  EXPECT_EQ(findErrorMessage(file.path(), c.errorNumber), std::optional<std::string>(c.expected));
}

// The number stands in columns 1 and 2 and the text starts in column 4. The bare 7 is a line that
// ends before its text, and the last line answers for numbers that have none of their own.
constexpr const char* kDosFile = " 5 Illegal function call\r\n53 File not found\r\n53 Second line 53\r\n7\r\n 0 Unprintable error\r\n";

// Number 0 in the "xx junk" case shows that letters are not read as 0, which would give "junk".
// The literal after \x1A is split because a hex escape would otherwise take the digits 99 into
// itself.
INSTANTIATE_TEST_SUITE_P(
    Lookups, FindErrorMessageTest,
    testing::Values(
        LookupCase{"BlankAndDigit", kDosFile, 5, "Illegal function call"},
        LookupCase{"FirstMatchWins", kDosFile, 53, "File not found"},
        LookupCase{"UnknownNumberGivesLastLine", kDosFile, 99, "Unprintable error"},
        LookupCase{"LineShorterThanThreeColumns", kDosFile, 7, ""},
        LookupCase{"LinuxLineEnds", "53 File not found\n 0 Last\n", 53, "File not found"},
        LookupCase{"LastLineWithoutLineEnd", "53 File not found\n 0 Last", 62, "Last"},
        LookupCase{"TextAfterCtrlZIsNotRead", "53 File not found\n 0 Last\n\x1A" "99 junk\n", 99, "Last"},
        LookupCase{"LineWithoutDigitsMatchesNothing", "xx junk\n 0 Last\n", 0, "Last"},
        LookupCase{"ColumnThreeIsNotRead", "53:File:not found\n 0 Last\n", 53, "File:not found"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(MessageFileTest, NoMessageWithoutALine) {
  EXPECT_EQ(findErrorMessage(testing::TempDir() + "qz_no_such_error.msg", 53), std::nullopt);
  MessageFile empty("");
  EXPECT_EQ(findErrorMessage(empty.path(), 53), std::nullopt);
  // The end mark is the first byte, so the file has no line at all, not even a last one to fall
  // back on.
  MessageFile onlyCtrlZ("\x1A");
  EXPECT_EQ(findErrorMessage(onlyCtrlZ.path(), 53), std::nullopt);
}

TEST(MessageFileTest, ShippedFileHasALineForEveryNumberOfThePackage) {
  const std::string path = shippedMessageFile();
  // No line is numbered 99 for the package, so this gives the last line's text. A listed number
  // that gives the same text would have lost its own line.
  const std::optional<std::string> fallback = findErrorMessage(path, 99);
  ASSERT_TRUE(fallback.has_value()) << path;
  for (int number : {5, 6, 24, 25, 27, 52, 53, 57, 61, 62, 63, 68, 70, 75, 76}) {
    std::optional<std::string> message = findErrorMessage(path, number);
    ASSERT_TRUE(message.has_value());
    EXPECT_FALSE(message->empty()) << number;
    EXPECT_NE(message, fallback) << number;
  }
}

// ---- the message lines

struct LinesCase {
  const char* name;
  std::string text;
  // A label of 0 leaves out the "At Line" part.
  int lineLabel;
  const char* moduleName;
  std::vector<std::string> expected;
};
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class BuildMessageLinesTest : public testing::TestWithParam<LinesCase> {};

TEST_P(BuildMessageLinesTest, SplitsAndLabels) {
  const LinesCase& c = GetParam();
  EXPECT_EQ(buildMessageLines(c.text, c.lineLabel, c.moduleName), c.expected);
}

// Gives 10 * count - 1 characters, with blanks at indexes 9, 19, 29 and so on. words(10) is 99
// long, and its last blank within the limit is at index 69, so the first line is words(7).
std::string words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += "abcdefghi";
  }
  return text;
}

// The label joins the first colon piece before that piece is broken, so it ends up on the last
// part of a broken line. 71 characters and " In M" make exactly 76 and stay whole. In
// "BlankPastThatIsNot" the second blank is at index 77, so the break falls back to index 10.
INSTANTIATE_TEST_SUITE_P(
    Messages, BuildMessageLinesTest,
    testing::Values(
        LinesCase{"NoColonOneLine", "File not found", 0, "QZP2210", {"File not found In QZP2210"}},
        LinesCase{"LineLabel", "Disk full", 100, "QZP4255", {"Disk full At Line 100 In QZP4255"}},
        LinesCase{"EveryColonStartsALine", "One:Two:Three", 20, "M", {"One At Line 20 In M", "Two", "Three"}},
        LinesCase{"TrailingColonGivesEmptyLine", "Full:", 0, "M", {"Full In M", ""}},
        LinesCase{"SeventySixCharactersStayWhole", std::string(71, 'x'), 0, "M",
                  {std::string(71, 'x') + " In M"}},
        LinesCase{"LongLineBrokenAtLastFittingBlank", words(10), 0, "QZP2210",
                  {words(7), words(3) + " In QZP2210"}},
        // The break at the last blank that keeps 76 characters: one at
        // column 77 (index 76) is that blank, one further right is not.
        LinesCase{"BlankJustPastSeventySixIsTheBreak", std::string(76, 'x') + " yyy", 0, "M",
                  {std::string(76, 'x'), "yyy In M"}},
        LinesCase{"BlankPastThatIsNot",
                  std::string(10, 'a') + " " + std::string(66, 'x') + " yyy", 0, "M",
                  {std::string(10, 'a'), std::string(66, 'x') + " yyy In M"}},
        LinesCase{"LongLineWithoutBlankBrokenHard", std::string(100, 'x'), 0, "M",
                  {std::string(76, 'x'), std::string(24, 'x') + " In M"}},
        LinesCase{"AtMostTwelveLines", "1:2:3:4:5:6:7:8:9:10:11:12:13:14", 0, "M",
                  {"1 In M", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// ---- the run-time error box

TEST(RunTimeErrorBoxTest, FileNotFoundInQzp2210) {
  std::optional<std::string> message = findErrorMessage(shippedMessageFile(), 53);
  ASSERT_EQ(message, std::optional<std::string>("File not found"));
  VirtualConsole console;
  console.feedKeys("\r");
  float row = 0;
  float column = 0;
  // The row and column go in as the wanted place and come back as where the box was put. A row of
  // 0 puts this box at the bottom, in rows 22 to 24.
  showRunTimeErrorBox(console, buildMessageLines(*message, 0, "QZP2210"), row, column);

  for (int r = 1; r <= kConsoleRows; ++r) {
    std::string expected(kConsoleColumns, ' ');
    if (r == 22) expected = screenRow(24, "┌───────────────────────────────┐");
    if (r == 23) expected = screenRow(24, "│   File not found In QZP2210   │");
    if (r == 24) expected = screenRow(24, "└─┤Press Return To Continue...├─┘");
    EXPECT_EQ(console.rowText(r), expected) << "row " << r;
  }
  EXPECT_EQ(console.cursorRow(), 24);
  // The frame starts at column 24 and the 27 characters of the label fill columns 27 to 53, so the
  // cursor waits at 54, on the closing tee.
  EXPECT_EQ(console.cursorColumn(), 54);
  EXPECT_EQ(row, 24.0f);
  EXPECT_EQ(column, 23.5f);
  EXPECT_EQ(console.beeps(), 1);
  EXPECT_EQ(console.linesRead(), 1);
}

TEST(RunTimeErrorBoxTest, TypedLineIsShownAfterTheDots) {
  VirtualConsole console;
  console.feedKeys("ok\r");
  float row = 10;
  float column = 0;
  showRunTimeErrorBox(console, {"Disk full In QZP4255"}, row, column);
  // The typed text starts on the tee at column 54 and overwrites it and the rule after it; two
  // characters just reach the corner at 56.
  EXPECT_EQ(console.rowText(12), screenRow(24, "└─┤Press Return To Continue...ok┘"));
  EXPECT_EQ(console.linesRead(), 1);
}

struct BoxCase {
  const char* name;
  std::vector<std::string> lines;
  float wantedRow;
  // Both rows count from 1 and belong to the box, and the width includes the frame.
  int topRow;
  int bottomRow;
  int width;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class RunTimeErrorBoxGeometryTest : public testing::TestWithParam<BoxCase> {};

// Checks the drawn box by its shape: frame, rules between the lines, each
// line centred (an odd blank on the left), the label centred on the bottom
// row with the cursor after its dots, nothing drawn outside.
TEST_P(RunTimeErrorBoxGeometryTest, DrawsTheBoxInPlace) {
  const BoxCase& c = GetParam();
  VirtualConsole console;
  float row = c.wantedRow;
  float column = 0;
  // No keys are fed, so the bottom row keeps its right-hand tee, which the checks below rely on.
  showRunTimeErrorBox(console, c.lines, row, column);

  const int width = c.width;
  // Widths here are odd, so column 40 is the middle: width 33 covers columns 24 to 56, and 79
  // covers 1 to 79.
  const int left = 40 - (width - 1) / 2;
  ASSERT_GE(left, 1);
  ASSERT_LE(left + width - 1, kConsoleColumns);
  const auto inBox = [&](int r) { return console.rowText(r).substr(static_cast<std::size_t>(left - 1), static_cast<std::size_t>(width)); };
  const auto outsideBoxIsBlank = [&](int r) {
    std::string text = console.rowText(r);
    // The box's own cells are blanked in a copy of the row, so whatever remains was drawn outside
    // it.
    text.replace(static_cast<std::size_t>(left - 1), static_cast<std::size_t>(width), static_cast<std::size_t>(width), ' ');
    return text == std::string(kConsoleColumns, ' ');
  };
  const std::string rules(static_cast<std::size_t>(width - 2), '\xC4');

  // Each line takes a row, with a rule between neighbours and a frame row above and below: three
  // lines need 7 rows. This checks the case's own numbers before the screen is judged by them.
  ASSERT_EQ(c.bottomRow - c.topRow + 1, 2 * static_cast<int>(c.lines.size()) + 1);
  for (int r = 1; r <= kConsoleRows; ++r) {
    if (r < c.topRow || r > c.bottomRow) {
      EXPECT_EQ(console.rowText(r), std::string(kConsoleColumns, ' ')) << "row " << r;
    } else {
      EXPECT_TRUE(outsideBoxIsBlank(r)) << "row " << r;
    }
  }
  EXPECT_EQ(inBox(c.topRow), cp437("┌") + rules + cp437("┐"));
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const int lineRow = c.topRow + 1 + 2 * static_cast<int>(i);
    const std::string text = inBox(lineRow);
    const std::string& line = c.lines[i];
    EXPECT_EQ(text.front(), '\xB3');
    EXPECT_EQ(text.back(), '\xB3');
    // Adding 1 before halving gives the odd blank to the left. With 24 characters in width 33
    // there are 7 blanks over, 4 on the left and 3 on the right.
    std::size_t blanksLeft = (static_cast<std::size_t>(width) - 2 - line.size() + 1) / 2;
    EXPECT_EQ(text.substr(1), std::string(blanksLeft, ' ') + line +
                                  std::string(static_cast<std::size_t>(width) - 2 - line.size() - blanksLeft, ' ') + '\xB3')
        << "row " << lineRow;
    if (i + 1 < c.lines.size()) {
      EXPECT_EQ(inBox(lineRow + 1), cp437("├") + rules + cp437("┤"));
    }
  }
  // The label, its two tees and the two corners take 31 columns; the rest is shared equally, one
  // rule on each side at width 33 and three at 37.
  const std::string besideLabel(static_cast<std::size_t>(width - 31) / 2, '\xC4');
  EXPECT_EQ(inBox(c.bottomRow), cp437("└") + besideLabel + cp437("┤Press Return To Continue...├") + besideLabel + cp437("┘"));

  EXPECT_EQ(console.cursorRow(), c.bottomRow);
  // The four cells end at the cursor's column, so this shows the cursor resting on the tee right
  // after the dots.
  EXPECT_EQ(console.rowText(c.bottomRow).substr(static_cast<std::size_t>(console.cursorColumn() - 4), 4), "...\xC3");
  EXPECT_EQ(row, static_cast<float>(c.bottomRow));
  // An odd width gives a half column: 33 gives 23.5, although the frame itself starts at 24.
  EXPECT_EQ(column, 40.0f - static_cast<float>(width) / 2.0f);
}

// The lines are short enough to keep the least width of 33, so these cases differ only in height.
std::vector<std::string> numberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

// The wanted row is kept where the box fits and moved up where it does not: six lines need 13
// rows, so row 25 becomes 13 while row 3 stays. The overlong line is first broken to 76
// characters, and 3 more make the width 79.
INSTANTIATE_TEST_SUITE_P(
    Boxes, RunTimeErrorBoxGeometryTest,
    testing::Values(
        BoxCase{"OneLineAtRow10", {"Disk full In QZP4255"}, 10, 10, 12, 33},
        BoxCase{"OddMarginLeansRight", {std::string(24, 'x')}, 10, 10, 12, 33},
        BoxCase{"FractionalRowIsRounded", {"Disk full In QZP4255"}, 9.6f, 10, 12, 33},
        BoxCase{"OneLineAtRow23MovesTo22", {"Disk full In QZP4255"}, 23, 22, 24, 33},
        BoxCase{"RowAbove25MeansRow25", {"Disk full In QZP4255"}, 26, 22, 24, 33},
        BoxCase{"RowNotANumberMeansRow25", {"Disk full In QZP4255"}, std::numeric_limits<float>::quiet_NaN(), 22, 24, 33},
        BoxCase{"TwoLinesAtRow24", {"Disk full In QZP4255", "Check the disk"}, 24, 20, 24, 33},
        BoxCase{"TwoColonsGiveSevenRows", buildMessageLines("One:Two:Three", 0, "QZP2210"), 1, 1, 7, 33},
        BoxCase{"LongestLineDecidesWidth", {std::string(30, 'a'), std::string(32, 'b')}, 1, 1, 5, 35},
        // W = 3 + the longest line, made odd: the line always fits inside
        // the frame, an even one with its one blank on the left.
        BoxCase{"Line31Width35", {std::string(31, 'a')}, 1, 1, 3, 35},
        BoxCase{"Line32Width35", {std::string(32, 'a')}, 1, 1, 3, 35},
        BoxCase{"Line33Width37", {std::string(33, 'a')}, 1, 1, 3, 37},
        BoxCase{"Line34Width37", {std::string(34, 'a')}, 1, 1, 3, 37},
        BoxCase{"ThreeLinesAtRow25", numberedLines(3), 25, 19, 25, 33},
        BoxCase{"FourLinesAtRow20", numberedLines(4), 20, 17, 25, 33},
        BoxCase{"SixLinesLowStayOnScreen", numberedLines(6), 25, 13, 25, 33},
        BoxCase{"SixLinesHighStayWhereWanted", numberedLines(6), 3, 3, 15, 33},
        BoxCase{"TwelveLinesFillTheScreen", numberedLines(12), 10, 1, 25, 33},
        BoxCase{"OverlongLineKeptWithin80Columns", buildMessageLines(std::string(100, 'x'), 0, "QZP2210"), 10, 10, 14, 79}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// ---- the printer prompt

struct PrinterCase {
  int errorNumber;
  const char* hintTop;
  const char* hintBottom;
};
void PrintTo(const PrinterCase& c, std::ostream* os) { *os << "error " << c.errorNumber; }

class PrinterPromptTest : public testing::TestWithParam<PrinterCase> {};

TEST_P(PrinterPromptTest, DrawsTheBoxAndHint) {
  const PrinterCase& c = GetParam();
  VirtualConsole console;
  console.feedKeys("\r");
  // Both strings start with old content to show that the prompt replaces it and does not append.
  std::string top = "stale";
  std::string key = "stale";
  EXPECT_TRUE(printerErrorPrompt(console, c.errorNumber, top, key));

  const auto withHint = [](std::string row, std::string_view hint) {
    // Position 17 is column 18: the frame is at 16 and one blank follows it.
    row.replace(17, hint.size(), hint);
    return row;
  };
  // Rows left empty here, including those past the list, stand for blank screen rows; the box
  // takes rows 11 to 15.
  const std::string expected[kConsoleRows] = {
      "", "", "", "", "", "", "", "", "", "",
      screenRow(16, "┌──────────────────────────────────────────────────┐"),
      withHint(screenRow(16, "│                                                  │"), c.hintTop),
      withHint(screenRow(16, "│                                                  │"), c.hintBottom),
      screenRow(16, "│            ( Press <ESC> to Abort )              │"),
      screenRow(16, "└──────────────────────────────────────────────────┘"),
  };
  for (int r = 1; r <= kConsoleRows; ++r) {
    const std::string& want = expected[r - 1].empty() ? std::string(kConsoleColumns, ' ') : expected[r - 1];
    EXPECT_EQ(console.rowText(r), want) << "row " << r;
  }
  EXPECT_EQ(top, c.hintTop);
  EXPECT_EQ(key, "\r");
  EXPECT_EQ(console.beeps(), 1);
  EXPECT_EQ(console.cursorRow(), 13);
  // The cursor waits right after the second hint line, so its column depends on that hint's
  // length.
  EXPECT_EQ(console.cursorColumn(), 18 + static_cast<int>(std::string_view(c.hintBottom).size()));
}

INSTANTIATE_TEST_SUITE_P(
    PrinterErrors, PrinterPromptTest,
    testing::Values(PrinterCase{24, "Print Buffer full. Please wait until the", "stops and press return to continue..."},
                    PrinterCase{25, "Printer error detected. Please check the", "printer and press return to continue..."},
                    PrinterCase{26, "Printer error detected. Please check the", "printer and press return to continue..."},
                    PrinterCase{27, "Out of Paper. Please add more paper and ", "press return to continue..."}),
    [](const auto& paramInfo) { return std::to_string(paramInfo.param.errorNumber); });

struct KeysCase {
  const char* name;
  std::string keys;
  bool retry;
  std::string keyPressed;
  int nextKey;  // what is left unread after the prompt
};
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class PrinterPromptKeysTest : public testing::TestWithParam<KeysCase> {};

TEST_P(PrinterPromptKeysTest, OnlyReturnAndEscapeEndThePrompt) {
  const KeysCase& c = GetParam();
  VirtualConsole console;
  console.feedKeys(c.keys);
  std::string top;
  std::string key;
  EXPECT_EQ(printerErrorPrompt(console, 27, top, key), c.retry);
  EXPECT_EQ(key, c.keyPressed);
  // Shows that the prompt takes nothing beyond the key that ended it; later input stays for the
  // next reader.
  EXPECT_EQ(console.pollKey(), c.nextKey);
  // Ignored keys must not beep again.
  EXPECT_EQ(console.beeps(), 1);
}

// The lengths are given because the strings hold a zero byte, which would otherwise end them. The
// line feed before \r is ignored like a letter, so only a real Return retries. With no keys at all
// the console answers Escape, and the prompt ends as abandoned.
INSTANTIATE_TEST_SUITE_P(
    Keys, PrinterPromptKeysTest,
    testing::Values(
        // A PC function key arrives as 0 and its scan code (F1: 0, 59).
        KeysCase{"ReturnRetriesAfterIgnoredKeys", std::string("ay \0;\n\rq", 8), true, "\r", 'q'},
        KeysCase{"EscapeAbandons", std::string("Z\0D\x1b\r", 5), false, "\x1b", kKeyReturn},
        KeysCase{"NoKeysLeftAbandons", "", false, "\x1b", kKeyEscape}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A console whose pollKey plays a script, -1 standing for "no key yet".
class ScriptedKeysConsole : public VirtualConsole {
 public:
  explicit ScriptedKeysConsole(std::vector<int> script) : script_(std::move(script)) {}
  int pollKey() override {
    ++polls_;
    // Escape after the script's end stops a prompt that missed its Return, so the test fails
    // instead of hanging.
    if (next_ >= script_.size()) return kKeyEscape;
    return script_[next_++];
  }
  int polls() const { return polls_; }

 private:
  std::vector<int> script_;
  std::size_t next_ = 0;
  int polls_ = 0;
};

TEST(PrinterPromptPollingTest, KeepsPollingWhileNoKeyIsPendingAndIgnoresFunctionKeys) {
  ScriptedKeysConsole console({-1, -1, kKeyFunction, -1, kKeyReturn});
  std::string top;
  std::string key;
  EXPECT_TRUE(printerErrorPrompt(console, 24, top, key));
  // One poll for each entry of the script: the function key and the three empty polls do not end
  // the prompt, and nothing is polled after Return.
  EXPECT_EQ(console.polls(), 5);
  EXPECT_EQ(key, "\r");
}

}  // namespace
}  // namespace qz
