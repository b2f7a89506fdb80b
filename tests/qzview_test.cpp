// QZVIEW end to end: the reviewed printed pages rendered, and the result read
// back with tools of their own (pdfinfo, pdftotext, pdffonts; the PNG
// decoded by cairo's reader).

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "platform/cp437.h"
#include "qzview/render.h"
#include "tests/support/pdf_text.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::havePoppler;
using testing::split;
using testing::wordsByLine;

using testing::ScratchClient;

// The status stays -1 when the shell did not end by an exit of its own. The two texts are copies
// of stdout.txt and stderr.txt, which the next run in the same folder overwrites, so an earlier
// result stays usable after a later run.
struct ViewRun {
  int exitStatus = -1;
  std::string out, errors;
};

// Runs a command in the folder with no state variable of the caller's;
// `limits` is shell put before it (a ulimit).
ViewRun runIn(const ScratchClient& folder, const std::string& command, const std::string& limits = "") {
  // The limits come before env so that the shell sets them on itself and the command inherits
  // them. As env drops QZSTATE first and then reads assignments, a command may begin with
  // "QZSTATE=other.json " to set the variable for that run. The redirections are put last, so a
  // command that needs another standard output must redirect inside a shell of its own.
  const std::string line = "cd '" + folder.folder() + "' && " + limits + " env -u QZSTATE " + command +
                           " </dev/null >stdout.txt 2>stderr.txt";
  const int status = std::system(line.c_str());
  // system() gives a wait status, not an exit status: an exit with 2 has to be unpacked by
  // WEXITSTATUS, which means something only when WIFEXITED holds.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, folder.readFile("stdout.txt"),
          folder.readFile("stderr.txt")};
}

std::string qzview() { return std::string("'") + QZ_BIN_DIR + "/QZVIEW'"; }

// A state file holding only the printer codes given (the rest empty).
std::string stateWith(const std::string& wideOn, const std::string& wideOff,
                      const std::string& emphasisOn = "", const std::string& emphasisOff = "") {
  // The codes go by position in a list of eight: emphasis on and off at indexes 2 and 3, wide on
  // and off at 6 and 7. A change of order here would hand the viewer a code in the wrong role.
  nlohmann::json codes = {"", "", emphasisOn, emphasisOff, "", "", wideOn, wideOff};
  return nlohmann::json{{"printerCodes", codes}}.dump();
}

// Takes the text out and puts nothing in its place. The search starts again at the front after
// each removal, so a match formed by the closing gap goes too: "ab" taken out of "aabb" leaves
// nothing. An empty text would be found at 0 for ever, hence the check before the search.
void replaceAll(std::string& text, const std::string& what) {
  for (std::size_t at; !what.empty() && (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
}

// What a printed sample reads as on paper: its printer codes removed (the
// longer first), in UTF-8, pages cut at the form feeds.
std::vector<std::string> paperText(const std::string& name, const std::string& on, const std::string& off) {
  std::string bytes = testing::expectedPage(name);
  // The order matters when one code is part of the other: with "A" and "AB", taking out "A" first
  // would leave stray "B"s. For "<W>" and "</W>" the second branch runs, for "<W" and ">" the
  // first.
  if (on.size() >= off.size()) replaceAll(bytes, on), replaceAll(bytes, off);
  else replaceAll(bytes, off), replaceAll(bytes, on);
  std::vector<std::string> pages = split(cp437ToUtf8(bytes), "\f");
  // A form feed ends a page, so an empty piece after the last one is not a further page: "a\f"
  // counts as one page.
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

// In points from the top left corner of the page, with y growing downwards, so yMin is the top of
// the word and can be compared with kTop directly.
struct Box {
  double xMin, yMin, xMax, yMax;
};

// Every word's box on every page, from pdftotext -bbox.
std::vector<std::vector<Box>> wordBoxes(const ScratchClient& folder, const std::string& pdf) {
  runIn(folder, "pdftotext -bbox '" + pdf + "' boxes.html");
  const std::string html = folder.readFile("boxes.html");
  std::vector<std::vector<Box>> pages;
  // One pattern finds both tags in document order, which is what ties a word to its page. The four
  // groups belong to the word alternative alone, so an empty first group tells a page tag. The
  // pattern is static because compiling it for each call would be repeated work.
  static const std::regex tag(R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)")re");
  for (std::sregex_iterator it(html.begin(), html.end(), tag), end; it != end; ++it) {
    if ((*it)[1].length() == 0) {
      pages.emplace_back();
    } else if (!pages.empty()) {
      // The word goes to the page opened last. A word before the first page tag is dropped, as
      // there would be no list to hold it.
      pages.back().push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    }
  }
  return pages;
}

// One expected print, the wide codes it was printed with, and the number of pages its PDF must
// have. The codes differ between samples, so each test writes a state file to match the sample
// before it runs the viewer.
struct SampleCase {
  const char* printed;
  const char* wideOn;
  const char* wideOff;
  int pages;
};

const SampleCase kSamples[] = {
    {"QZP2210_quill.prn", "<W>", "</W>", 2},   {"QZP3800_business.prn", "<W>", "</W>", 1},
    {"QZP3903_moving.prn", "<W", ">", 1},      {"QZP6251_altmin.prn", "<W", ">", 1},
    {"QZP8615_kiddie.prn", "<W>", "</W>", 1},  {"QZP8814_election.prn", "<W>", "</W>", 1},
};

// Letter paper in points, and the margins of the printed area.
constexpr double kLeft = 18, kRight = 612 - 18, kTop = 36, kBottom = 792 - 36;

TEST(QzviewTest, PdfOfEverySampleReadsBackAsPrintedAndStaysOnThePaper) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
  for (const SampleCase& sample : kSamples) {
    SCOPED_TRACE(sample.printed);
    ScratchClient folder;
    // Without the sample's own codes the viewer would set them as ordinary characters, and both
    // the words and the column positions below would differ.
    folder.writeFile("qzstate.json", stateWith(sample.wideOn, sample.wideOff));
    const std::string printed = std::string(QZ_SOURCE_DIR) + "/tests/expected/" + sample.printed;
    ViewRun run = runIn(folder, qzview() + " '" + printed + "' --state qzstate.json -o out.pdf");
    ASSERT_EQ(run.exitStatus, 0) << run.errors;

    ViewRun info = runIn(folder, "pdfinfo out.pdf");
    EXPECT_NE(info.out.find("Pages:           " + std::to_string(sample.pages) + "\n"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("612 x 792 pts (letter)"), std::string::npos) << info.out;

    runIn(folder, "pdftotext -layout out.pdf out.txt");
    std::vector<std::string> readBack = split(folder.readFile("out.txt"), "\f");
    if (readBack.back().empty()) readBack.pop_back();
    const std::vector<std::string> onPaper = paperText(sample.printed, sample.wideOn, sample.wideOff);
    // The loops below index both lists by the same page number, so a differing count has to stop
    // the test here.
    ASSERT_EQ(readBack.size(), onPaper.size());
    // The line ends differ by source: pdftotext writes LF, the printed sample CR LF.
    for (std::size_t p = 0; p < onPaper.size(); ++p)
      EXPECT_EQ(wordsByLine(readBack[p], "\n"), wordsByLine(onPaper[p], "\r\n")) << "page " << p + 1;

    const std::vector<std::vector<Box>> boxes = wordBoxes(folder, "out.pdf");
    ASSERT_EQ(boxes.size(), onPaper.size());
    for (std::size_t p = 0; p < boxes.size(); ++p) {
      // This must end the test, because the last box of the page is read further down.
      ASSERT_FALSE(boxes[p].empty());
      auto outside = std::find_if(boxes[p].begin(), boxes[p].end(), [](const Box& word) {
        return word.xMin < kLeft - 0.5 || word.xMax > kRight + 0.5 || word.yMin < kTop - 0.5 ||
               word.yMax > kBottom + 0.5;
      });
      // The message reads through the iterator, but it is built only when the check fails, and
      // then the iterator points at a word. The half point allowed on each side absorbs rounding
      // in the boxes.
      EXPECT_TRUE(outside == boxes[p].end()) << "page " << p + 1 << ": a word at x " << outside->xMin << " to "
                                         << outside->xMax << ", y " << outside->yMin << " to " << outside->yMax;
      // The footer, a wide line, is condensed: 137 characters to 8 inches.
      // Its last word ends at the line's last column.
      const std::vector<std::string> lines = split(onPaper[p], "\r\n");
      auto footer = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return !l.empty(); });
      // Columns are counted in CP437, where a character is one byte. In UTF-8 a line drawing
      // character takes several bytes and would make the footer seem too long.
      const double columns = static_cast<double>(utf8ToCp437(*footer)->size());
      const Box& last = boxes[p].back();
      // A column is 576 / 137, about 4.2 points. A footer of 137 columns must end at 594, the
      // right margin, and one of 130 columns at about 564.6.
      EXPECT_NEAR(last.xMax, kLeft + columns * (kRight - kLeft) / 137, 1.0) << *footer;
      // A page of more lines than 60 is set closer and still uses the page.
      const std::size_t lineCount = lines.size() - (lines.back().empty() ? 1 : 0);
      if (lineCount > 60) {
        EXPECT_GT(last.yMax, kBottom - 12) << lineCount << " lines";
      }
    }
  }
}

TEST(QzviewTest, EmphasisIsSetInBold) {
  if (!havePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
  ScratchClient folder;
  // The literals are split after \x1B because E and F are hexadecimal digits and would otherwise
  // be read as part of the escape.
  folder.writeFile("qzstate.json", stateWith("\x0F", "\x12", "\x1B" "E", "\x1B" "F"));
  folder.writeFile("title.prn", "\x1B" "EForm 1040EZ\x1B" "F plain\r\n\f");
  ASSERT_EQ(runIn(folder, qzview() + " title.prn --state qzstate.json -o title.pdf").exitStatus, 0);
  ViewRun fonts = runIn(folder, "pdffonts title.pdf");
  EXPECT_NE(fonts.out.find("DejaVuSansMono-Bold"), std::string::npos) << fonts.out;
  runIn(folder, "pdftotext -layout title.pdf title.txt");
  EXPECT_EQ(wordsByLine(folder.readFile("title.txt"), "\n"), std::vector<std::string>{"Form 1040EZ plain"});

  // The counterpart: the same words and the same state file, but no emphasis codes in the print.
  // It shows that the bold face comes from the codes and is not in every PDF.
  folder.writeFile("plain.prn", "Form 1040EZ plain\r\n\f");
  ASSERT_EQ(runIn(folder, qzview() + " plain.prn --state qzstate.json -o plain.pdf").exitStatus, 0);
  EXPECT_EQ(runIn(folder, "pdffonts plain.pdf").out.find("Bold"), std::string::npos);
}

// The sizes stay 0 when the image cannot be read, so the callers' check of the width reports it.
struct Ink {
  int width = 0, height = 0;
  long dark = 0;         // pixels darker than mid grey
  long outsideText = 0;  // of those, in the margins
};

Ink inkOf(const std::string& png) {
  // For a missing or damaged file cairo returns a surface in an error state, not a null pointer.
  // That is why the status is checked before the data is touched, and why the destroy at the end
  // serves both outcomes.
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  Ink ink;
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    ink.width = cairo_image_surface_get_width(image);
    ink.height = cairo_image_surface_get_height(image);
    // Rows are stepped by the stride and not by width times 4, since cairo may pad a row.
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    // At 1275 pixels across this is about 2.083, so the left margin of 18 points ends at pixel
    // 37.5 and the top margin of 36 points at pixel 75.
    const double dotsPerPoint = ink.width / 612.0;
    for (int y = 0; y < ink.height; ++y)
      for (int x = 0; x < ink.width; ++x) {
        const unsigned char* pixel = data + y * stride + x * 4;  // B G R A
        // The three colours are summed instead of averaged: a sum below 384 is a mean below 128.
        if (pixel[0] + pixel[1] + pixel[2] >= 3 * 128) continue;
        ++ink.dark;
        // One pixel of slack on each side leaves room for the soft edge of a glyph that touches
        // the margin.
        if (x < kLeft * dotsPerPoint - 1 || x > kRight * dotsPerPoint + 1 || y < kTop * dotsPerPoint - 1 ||
            y > kBottom * dotsPerPoint + 1)
          ++ink.outsideText;
      }
  }
  cairo_surface_destroy(image);
  return ink;
}

TEST(QzviewTest, PngPagesAreReadableImagesWithinTheMargins) {
  const struct {
    const char* printed;
    std::vector<std::string> files;
  } cases[] = {
      {"QZP3800_business.prn", {"page.png"}},
      {"QZP2210_quill.prn", {"page-1.png", "page-2.png"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.printed);
    ScratchClient folder;
    folder.writeFile("qzstate.json", stateWith("<W>", "</W>"));
    const std::string printed = std::string(QZ_SOURCE_DIR) + "/tests/expected/" + test.printed;
    // No --state is given here: the codes come from the qzstate.json that was just written to the
    // folder the viewer runs in.
    ViewRun run = runIn(folder, qzview() + " '" + printed + "' -o page.png");
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    // With several pages the number goes into each name, and the name as given must not appear as
    // a file.
    if (test.files.size() > 1) {
      EXPECT_FALSE(std::filesystem::exists(folder.path("page.png")));
    }
    for (const std::string& file : test.files) {
      SCOPED_TRACE(file);
      const Ink ink = inkOf(folder.path(file));
      EXPECT_EQ(ink.width, 1275);  // 150 dots per inch
      EXPECT_EQ(ink.height, 1650);
      // For 1275 by 1650 this is 2,103,750 pixels, so the dark ones must number between about
      // 21,000 and 526,000. An unreadable image has 0 of both and fails the first bound.
      const long pixels = static_cast<long>(ink.width) * ink.height;
      EXPECT_GT(ink.dark, pixels / 100);  // a form, not a blank page
      EXPECT_LT(ink.dark, pixels / 4);    // nor a black one
      EXPECT_EQ(ink.outsideText, 0);
    }
  }
}

TEST(QzviewTest, TextOutputIsUtf8WithoutPrinterCodes) {
  for (const SampleCase& sample : kSamples) {
    SCOPED_TRACE(sample.printed);
    ScratchClient folder;
    folder.writeFile("qzstate.json", stateWith(sample.wideOn, sample.wideOff));
    const std::string printed = std::string(QZ_SOURCE_DIR) + "/tests/expected/" + sample.printed;
    ViewRun run = runIn(folder, qzview() + " '" + printed + "'");
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    std::string expected;
    for (const std::string& paper : paperText(sample.printed, sample.wideOn, sample.wideOff)) {
      std::string page;  // CR LF as LF
      for (std::size_t i = 0; i < paper.size(); ++i)
        if (paper[i] != '\r' || i + 1 == paper.size() || paper[i + 1] != '\n') page += paper[i];
      // A page that does not end its last line gets a line end, so the separator starts on a line
      // of its own. Pages "a" and "b" are expected as "a\n\f\nb\n".
      if (!page.ends_with("\n")) page += "\n";
      // This test for the first page works because a page added before has at least its line end.
      if (!expected.empty()) expected += "\f\n";
      expected += page;
    }
    EXPECT_EQ(run.out, expected) << testing::firstDifference(expected, run.out);
  }
}

TEST(QzviewTest, PrinterCodesComeFromTheMainModulesStateFile) {
  ScratchClient folder;
  folder.writeFile("wide.prn", "<W>wide</W>\r\n\f");
  folder.writeFile("other.json", stateWith("<W>", "</W>"));
  const struct {
    const char* name;
    const char* command;  // after "QZVIEW wide.prn"
    const char* text;
  } cases[] = {
      {"no state file: QZMAIN's codes, all empty", "", "<W>wide</W>\n"},
      {"--state", " --state other.json", "wide\n"},
      {"$QZSTATE", "", "wide\n"},
      {"qzstate.json here", "", "wide\n"},
  };
  // The cases share one folder and depend on their order: qzstate.json is created only for the
  // last, as its presence earlier would give the first case codes to use.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::string environment;
    // The assignment lands after "env -u QZSTATE" in the command line, so it survives the removal
    // of the caller's variable.
    if (std::string(test.name) == "$QZSTATE") environment = "QZSTATE=other.json ";
    if (std::string(test.name) == "qzstate.json here") folder.writeFile("qzstate.json", stateWith("<W>", "</W>"));
    ViewRun run = runIn(folder, environment + qzview() + " wide.prn" + test.command);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.out, test.text);
  }
}

// The files in the folder whose name says they are a preview's new file
// not yet in place (".NAME.new.RANDOM").
std::vector<std::string> newFilesLeft(const ScratchClient& folder) {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.folder()))
    if (entry.path().filename().string().find(".new.") != std::string::npos) left.push_back(entry.path().string());
  return left;
}

TEST(QzviewTest, FailuresAreReportedAndLeaveNoFile) {
  ScratchClient folder;
  folder.writeFile("page.prn", "a\r\n\f");
  folder.writeFile("empty.prn", "");
  folder.writeFile("broken.json", "{\"printerCodes\": [\"\"]}");
  folder.writeFile("preview.pdf", "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n1 0 obj\n");
  // The length is given because the bytes hold zeros, at which a plain C string would end: 8 bytes
  // of signature, 4 of chunk length and 4 of chunk name make 16.
  folder.writeFile("preview.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
  std::filesystem::create_directories(folder.path("pages"));
  // A folder under the output's name lets the preview be made but not put in place, so the new
  // file has to be cleared away at the last step.
  std::filesystem::create_directories(folder.path("taken.pdf"));
  // Status 1 stands for a printed file or preview that failed, 2 for a state file and 64 for the
  // arguments. The last field is empty where there is no output name to look for.
  const struct {
    const char* command;  // after "QZVIEW"
    int exitStatus;
    const char* message;
    const char* unwritten;
  } cases[] = {
      {" missing.prn", 1, "cannot read missing.prn", ""},
      {" page.prn --state broken.json", 2, "broken.json", ""},
      {" page.prn --state absent.json -o page.pdf", 2, "absent.json", "page.pdf"},
      {" page.prn -o page.txt", 1, "must end in .pdf or .png", "page.txt"},
      {" empty.prn -o empty.pdf", 1, "nothing was printed", "empty.pdf"},
      {" empty.prn -o empty.png", 1, "nothing was printed", "empty.png"},
      {" page.prn -o no/such/folder/page.pdf", 1, "cannot write no/such/folder/page.pdf", ""},
      {" page.prn -o no/such/folder/page.png", 1, "cannot write no/such/folder/page.png", ""},
      {" page.prn -o taken.pdf", 1, "cannot write taken.pdf: Is a directory", ""},
      // Inputs that are no printed output.
      {" pages", 1, "pages is a folder, not printed output", ""},
      {" pages -o pages.pdf", 1, "pages is a folder, not printed output", "pages.pdf"},
      {" preview.pdf -o again.pdf", 1, "preview.pdf is a PDF, not printed output", "again.pdf"},
      {" preview.png", 1, "preview.png is a PNG image, not printed output", ""},
      // Wrong arguments.
      {"", 64, "PRINTED is required", ""},
      {" page.prn -o", 64, "--output", ""},
      {" page.prn --colour", 64, "--colour", ""},
      {" page.prn other.prn", 64, "other.prn", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.command);
    ViewRun run = runIn(folder, qzview() + test.command);
    EXPECT_EQ(run.exitStatus, test.exitStatus);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.errors.find(std::string("QZVIEW: ")), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(test.message), std::string::npos) << run.errors;
    if (*test.unwritten) {
      EXPECT_FALSE(std::filesystem::exists(folder.path(test.unwritten)));
    }
    // Checked after each case in the one shared folder, so a file left by one case also fails
    // those after it; the first failure is the one to look at.
    EXPECT_EQ(newFilesLeft(folder), std::vector<std::string>{});
  }
}

TEST(QzviewTest, HelpNamesTheBoundsAndTheExitStatuses) {
  ScratchClient folder;
  ViewRun run = runIn(folder, qzview() + " --help");
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  // The bounds are taken from the viewer's own constants, so raising one without the help text
  // following it fails here.
  for (const std::string& said :
       {std::to_string(view::kMaxPageLines) + " lines", std::to_string(view::kMaxPageCharacters) + " characters",
        std::to_string(view::kMaxPdfPages) + " pages", std::to_string(view::kMaxPngPages) + " pages",
        std::string("  1    the printed file or the preview failed"), std::string("  2    an unusable state file"),
        std::string("  64   a wrong argument")})
    EXPECT_NE(run.out.find(said), std::string::npos) << said << "\n" << run.out;
}

// A full disk (a file size limit: every write beyond it fails, EFBIG): the
// preview fails, says so, and the file that was there keeps its bytes.
TEST(QzviewTest, APreviewThatCannotBeWrittenWholeFailsAndLeavesTheOldFile) {
  const std::string printed = std::string(QZ_SOURCE_DIR) + "/tests/expected/QZP2210_quill.prn";  // 2 pages
  const struct {
    const char* output;
    std::vector<std::string> kept;  // files there before, which must stay as they were
  } cases[] = {
      {"out.pdf", {"out.pdf"}},
      {"out.png", {"out-1.png", "out-2.png"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.output);
    ScratchClient folder;
    // For PNG both numbered pages exist beforehand. Both must keep their bytes, so a run that
    // fails may not have replaced one page and left the other.
    for (const std::string& file : test.kept) folder.writeFile(file, "the preview before");
    // 16 KiB in sh's blocks of 512 bytes: less than either preview.
    ViewRun run = runIn(folder, qzview() + " '" + printed + "' -o " + test.output, "ulimit -f 32; trap '' XFSZ;");
    // An exit status of its own is possible because the shell ignores XFSZ and the viewer inherits
    // that: the write returns an error instead of the signal ending the process.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find("QZVIEW: cannot write out"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("File too large"), std::string::npos) << run.errors;
    for (const std::string& file : test.kept) EXPECT_EQ(folder.readFile(file), "the preview before") << file;
    EXPECT_FALSE(std::filesystem::exists(folder.path("out.png")));
    EXPECT_EQ(newFilesLeft(folder), std::vector<std::string>{});
  }
  ScratchClient folder;
  // The inner shell is needed for its own redirection, as runIn sends the outer command's output
  // to stdout.txt. Writes to /dev/full fail as on a disk with no space left.
  ViewRun text = runIn(folder, "sh -c \"" + qzview() + " '" + printed + "' >/dev/full\"");
  EXPECT_EQ(text.exitStatus, 1);
  EXPECT_NE(text.errors.find("QZVIEW: cannot write the text on standard output"), std::string::npos) << text.errors;
}

// Hostile printed files of a few MB: each takes bounded memory and time
// (the whole file held as pages, or a printer code compared again at every
// byte, would take far more), and gives its pages or a clear refusal.
TEST(QzviewTest, HostileFilesTakeBoundedMemoryAndTime) {
  constexpr std::size_t kSize = 4'000'000;
  const std::string formFeeds(kSize, '\f');
  // A printer code of 200 KB that the bytes nearly match everywhere: pages
  // of 300,000 "a" then "b", where the code begins 100,000 bytes in.
  const std::string nearCode = std::string(200'000, 'a') + "b";
  std::string nearMatches;
  while (nearMatches.size() < kSize) nearMatches += std::string(300'000, 'a') + "bx\f";
  // What is left of a page once the code is taken out: the 100,000 "a" before it and the "x" after
  // it. Comparing afresh at each of those first 100,000 places would match 200,000 bytes before
  // failing, some 20,000 million comparisons a page.
  const std::string nearPage = std::string(100'000, 'a') + "x\n";
  std::string nearText;
  // A page is 300,003 bytes with its "bx" and form feed, and the loop above stops at the first
  // size of 4,000,000 or more, so the division is exact and gives 14 pages.
  for (std::size_t p = 0; p < nearMatches.size() / 300'003; ++p) nearText += (p > 0 ? "\f\n" : "") + nearPage;
  std::string formFeedText;
  // 4,000,000 form feeds end as many empty pages, with 3,999,999 separators between them. An empty
  // page adds no line end of its own.
  for (std::size_t p = 1; p < kSize; ++p) formFeedText += "\f\n";

  const struct {
    const char* name;
    // A reference spares a copy of the long texts. The strings made in place in the table live as
    // long as the table because the struct is an aggregate initialised with braces; a constructor
    // would end that and leave the references dangling.
    const std::string& printed;
    const char* options;     // after "QZVIEW hostile.prn"
    int exitStatus;
    const std::string* out;  // the text expected, nullptr when a refusal
    std::string message;     // for a refusal
  } cases[] = {
      {"form feeds as text", formFeeds, "", 0, &formFeedText, ""},
      {"form feeds as a PDF", formFeeds, " -o out.pdf", 1, nullptr,
       "more than " + std::to_string(view::kMaxPdfPages) + " pages"},
      {"form feeds as PNG", formFeeds, " -o out.png", 1, nullptr,
       "more than " + std::to_string(view::kMaxPngPages) + " pages"},
      {"a printer code nearly matched everywhere", nearMatches, " --state near.json", 0, &nearText, ""},
      {"one line", std::string(kSize, 'a'), " -o out.pdf", 1, nullptr,
       "page 1 holds more than " + std::to_string(view::kMaxPageCharacters) + " characters"},
      {"line ends only", std::string(kSize, '\n'), "", 1, nullptr,
       "page 1 holds more than " + std::to_string(view::kMaxPageLines) + " lines"},
  };
  // Measured: about 30 MB; the pages of 4 MB of form feeds held at once
  // took more than 100 MB. The sanitizer's shadow memory needs more address
  // space than any limit, so there only the time is bounded.
#if defined(__SANITIZE_ADDRESS__)
  const std::string limits = "";
#else
  // The unit is KiB, so the address space is held to 64 MiB, libraries included.
  const std::string limits = "ulimit -v 65536;";
#endif
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ScratchClient folder;
    folder.writeFile("hostile.prn", test.printed);
    // Written for each case but read only where the options name it; the viewer does not pick it
    // up by itself under this name.
    folder.writeFile("near.json", stateWith(nearCode, ""));
    // When the 20 seconds run out, timeout exits with 124, which no case expects, so a slow run
    // fails at the status check.
    ViewRun run = runIn(folder, "timeout 20 " + qzview() + " hostile.prn" + test.options, limits);
    ASSERT_EQ(run.exitStatus, test.exitStatus) << run.errors;
    if (test.out) {
      EXPECT_EQ(run.out.size(), test.out->size());
      // Compared inside EXPECT_TRUE so that a failure prints the first difference and not two
      // texts of several million bytes.
      EXPECT_TRUE(run.out == *test.out) << testing::firstDifference(*test.out, run.out);
    } else {
      EXPECT_NE(run.errors.find("QZVIEW: " + test.message), std::string::npos) << run.errors;
      EXPECT_TRUE(run.out.empty());
      EXPECT_FALSE(std::filesystem::exists(folder.path("out.pdf")));
      EXPECT_FALSE(std::filesystem::exists(folder.path("out.png")));
      // A refused PNG run must not leave its first page behind, although that page was within the
      // bounds.
      EXPECT_FALSE(std::filesystem::exists(folder.path("out-1.png")));
      EXPECT_EQ(newFilesLeft(folder), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace qz
