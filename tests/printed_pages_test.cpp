/*
 * Checks how a stream of printer bytes is cut into pages, lines and styled runs, and how those
 * pages turn back into text. A table of inputs goes through parsePrinted in one call and through
 * PageCutter in small pieces, and describe flattens both results into one string to compare.
 * Further tests pin down when the cutter hands a page over, the limits at which a page is refused
 * with PreviewError, and the UTF-8 text made by printedText. A cutter is fed any number of times
 * and then finished, which releases a last page that no form feed ended.
 */
#include "qzview/printed_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace qz::view {
namespace {

// Pages as a compact text: every line ends in "\n", every page in "=\n";
// condensed runs are shown in {braces}, bold ones in *stars*.
std::string describe(const std::vector<PrintedPage>& pages) {
  // Bold is marked first and condensed around it, so a run that is both reads {*b*}. An empty page
  // still adds its "=" line, which keeps blank sheets visible in the comparison.
  std::string text;
  for (const PrintedPage& page : pages) {
    for (const PrintedLine& line : page.lines) {
      for (const PrintedRun& run : line.runs) {
        std::string part = cp437ToUtf8(run.text);
        if (run.emphasis) part = "*" + part + "*";
        if (run.wide) part = "{" + part + "}";
        text += part;
      }
      text += "\n";
    }
    text += "=\n";
  }
  return text;
}

// Printer codes as a printer manual gives them: condensed SI / DC2, bold
// ESC E / ESC F, reset ESC @ to start, a form feed with ESC to finish.
PrinterCodes manualCodes() {
  // The order is fixed by position: finish, start, bold on and off, two spare codes, condensed on
  // and off. The literals are split before E and F because both are hex digits and would otherwise
  // be read as part of the \x1B escape.
  return {"\x1B\f", "\x1B@", "\x1B" "E", "\x1B" "F", "\x1B-1", "\x1B-0", "\x0F", "\x12"};
}

// Sets just the condensed pair, in places 6 and 7, to texts that can be read in a case. The other
// codes stay empty, and an empty code must never match.
PrinterCodes visibleCodes(const std::string& on, const std::string& off) {
  PrinterCodes codes;
  codes[6] = on;
  codes[7] = off;
  return codes;
}

struct ParseCase {
  const char* name;
  std::string printed;
  PrinterCodes printerCodes;
  const char* pages;
};

TEST(PrintedPages, CutsPagesLinesAndStyledRuns) {
  const std::string bar = "\xB3";  // "│" in CP437
  // Some cases turn on which reading wins. With ESC FF as the finish code, its form feed belongs
  // to the code and ends no page. With "aab" as a code, "aaab" prints one a and then matches, so a
  // failed match must be retried from the next byte. A tab after "ab" fills six columns to reach
  // column 8, while one after eight characters fills eight more.
  const ParseCase cases[] = {
      // Line and page ends.
      {"CR LF lines, trailing form feed", "a\r\nb\r\n\f", {}, "a\nb\n=\n"},
      {"no form feed at the end", "a\r\nb", {}, "a\nb\n=\n"},
      {"lone LF and lone CR end lines", "a\nb\rc\r\n\r\nd\f", {}, "a\nb\nc\n\nd\n=\n"},
      {"last line without line end before the form feed", "a\r\nfooter\fb\f", {}, "a\nfooter\n=\nb\n=\n"},
      {"a blank sheet fed out between pages", "a\f\fb\f", {}, "a\n=\n=\nb\n=\n"},
      {"nothing printed", "", {}, ""},
      {"what follows the last form feed holds no character",
       "a\f\x1B\f\r\n", manualCodes(), "a\n=\n"},
      {"a line of printer codes only before the form feed",
       "x\r\n</W>\f", visibleCodes("<W>", "</W>"), "x\n=\n"},
      {"CP437 graphics kept", bar + "1 " + bar + "\xB0\xB1\xB2\r\n\f", {}, "│1 │░▒▓\n=\n"},
      {"tab to the next eighth column, other control bytes print nothing",
       "ab\tc\x07" "d\x7F\r\n", {}, "ab      cd\n=\n"},
      {"a tab at the line's start", "\tx\r\n", {}, "        x\n=\n"},
      {"a tab at a tab stop moves a whole stop", "abcdefgh\tx\r\n", {}, "abcdefgh        x\n=\n"},
      {"a tab one past a tab stop", "abcdefghi\tx\r\n", {}, "abcdefghi       x\n=\n"},
      {"a tab a column before a tab stop", "abcdefg\tx\r\n", {}, "abcdefg x\n=\n"},
      {"tabs count from the line's start again", "abc\r\nab\t\tx\r\n", {}, "abc\nab              x\n=\n"},
      {"printer codes take no column before a tab", "<W>ab</W>\tc\r\n", visibleCodes("<W>", "</W>"),
       "{ab}      c\n=\n"},

      // Wide lines.
      {"wide line framed", "\x0F" "wide\x12\r\nplain\r\n\f", manualCodes(), "{wide}\nplain\n=\n"},
      {"wide state spans lines until switched off",
       "<W>a\r\nb\r\n</W>" + bar + "c\r\n", visibleCodes("<W>", "</W>"), "{a}\n{b}\n│c\n=\n"},
      {"wide from the middle of a line",
       bar + "Step 1 " + bar + " <W>Figure</W>\r\n", visibleCodes("<W>", "</W>"),
       "│Step 1 │ {Figure}\n=\n"},
      {"wide state holds across a form feed", "\x0F" "a\fb\x12" "c\f", manualCodes(), "{a}\n=\n{b}c\n=\n"},
      {"off text a single character", "<Wfooter>\f", visibleCodes("<W", ">"), "{footer}\n=\n"},
      {"empty printer codes never match", "<W>a</W>\r\n", {}, "<W>a</W>\n=\n"},

      // The other printer codes.
      {"emphasis in bold, inside a wide line too",
       "\x1B" "ETitle\x1B" "F rest\x0F" "a\x1B" "Eb\x1B" "F\x12\r\n", manualCodes(),
       "*Title* rest{a}{*b*}\n=\n"},
      {"start, finish and spare codes print nothing",
       "\x1B@\x1B-1u\x1B-0 x\r\n\x1B\f", manualCodes(), "u x\n=\n"},
      {"the longest text first", "\x1B\x0F" "a\x1B" "b\r\n",
       PrinterCodes{"", "", "\x1B", "", "", "", "\x1B\x0F", ""}, "{a}{*b*}\n=\n"},
      {"a text that is both on and off toggles", "\x0E" "a\x0E" "b\x0E" "c\r\n",
       visibleCodes("\x0E", "\x0E"), "{a}b{c}\n=\n"},
      {"a code found after a false start", "aaab" "c\r\n", visibleCodes("aab", ""), "a{c}\n=\n"},
      {"a code overlapping itself matches once", "abababc\r\n", visibleCodes("abab", ""), "{abc}\n=\n"},
      {"a code inside a longer code's false start", "<W<W>x\r\n", visibleCodes("<W>", "<W"), "{x}\n=\n"},
      {"a code cut off by the end prints", "x<W", visibleCodes("<W>", "</W>"), "x<W\n=\n"},
      {"CR as the last byte", "x\r", {}, "x\n=\n"},
  };
  for (const ParseCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(describe(parsePrinted(test.printed, test.printerCodes)), test.pages);
    // Fed in pieces of any size, a code or a CR LF split between two of
    // them, the pages are the same.
    for (std::size_t piece = 1; piece <= 4; ++piece) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      // Pieces of one byte split every code and every CR LF, so the cutter has to carry a
      // half-read code or a lone CR over to the next feed.
      std::vector<PrintedPage> pages;
      PageCutter cutter(test.printerCodes, [&](const PrintedPage& page) { pages.push_back(page); });
      for (std::size_t at = 0; at < test.printed.size(); at += piece)
        cutter.feed(std::string_view(test.printed).substr(at, piece));
      // Without this call "a\r\nb" would lose its page, as no form feed ends it. Only here is it
      // certain that the "<W" ending "x<W" is text and not the start of a code.
      cutter.finish();
      EXPECT_EQ(describe(pages), test.pages);
    }
  }
}

// The form feed, not the end of a line or of a feed, completes a page. The "b" that arrives in the
// same piece as the first form feed waits for the second one.
TEST(PrintedPages, EachPageIsHandedOverOnceComplete) {
  std::vector<std::string> seen;
  PageCutter cutter({}, [&](const PrintedPage& page) { seen.push_back(describe({page})); });
  cutter.feed("a\r\n");
  EXPECT_TRUE(seen.empty());
  cutter.feed("\fb");
  EXPECT_EQ(seen, std::vector<std::string>{"a\n=\n"});
  cutter.feed("\f\r\n");
  cutter.finish();  // the lines after the last form feed hold no character
  EXPECT_EQ(seen, (std::vector<std::string>{"a\n=\n", "b\n=\n"}));
}

// Both limits are inclusive and start afresh on each page. A tab counts as the spaces it prints:
// 999,993 characters and a tab at a line's start make 1,000,001, one too many, although the input
// itself is shorter than the limit.
TEST(PrintedPages, APageIsBoundedInLinesAndCharacters) {
  const struct {
    const char* name;
    std::string printed;
    const char* refusal;  // "" when the pages are cut
  } cases[] = {
      {"the most lines", std::string(kMaxPageLines, '\n') + "\f", ""},
      {"one line more", std::string(kMaxPageLines + 1, '\n') + "\f", "page 1 holds more than 10000 lines"},
      {"the most lines, then one more on the next page", std::string(kMaxPageLines, '\n') + "\f\n\f", ""},
      {"one line more on the second page", "\f" + std::string(kMaxPageLines + 1, '\n'),
       "page 2 holds more than 10000 lines"},
      {"the most characters", std::string(kMaxPageCharacters, 'x') + "\f", ""},
      {"the most characters a page, two pages", std::string(kMaxPageCharacters, 'x') + "\f" +
                                                    std::string(kMaxPageCharacters, 'x'), ""},
      {"one character more", std::string(kMaxPageCharacters, 'x') + "\r\nx",
       "page 1 holds more than 1000000 characters"},
      {"a tab's spaces count, on every line", std::string(kMaxPageCharacters - 7, 'x') + "\n\t",
       "page 1 holds more than 1000000 characters"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    if (*test.refusal) {
      try {
        parsePrinted(test.printed, {});
        ADD_FAILURE() << "no refusal";
      } catch (const PreviewError& refusal) {
        // Looks for the expected words anywhere in the message, so text around them does not
        // matter. An exception of another type is not caught here and fails the test.
        EXPECT_NE(std::string(refusal.what()).find(test.refusal), std::string::npos) << refusal.what();
      }
    } else {
      EXPECT_NO_THROW(parsePrinted(test.printed, {}));
    }
  }
}

TEST(PrintedPages, TextIsUtf8WithAFormFeedLineBetweenPages) {
  const std::vector<PrintedPage> pages =
      parsePrinted("\x0F" "a\xB3\x12\r\n\r\nb\fc\f", manualCodes());
  // Style is dropped and the empty line kept. The form feed line stands only between pages, so
  // nothing follows the last one, and no pages give an empty text.
  EXPECT_EQ(printedText(pages), "a│\n\nb\n\f\nc\n");
  EXPECT_EQ(printedText({}), "");
}

}  // namespace
}  // namespace qz::view
