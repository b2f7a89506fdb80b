// QZPNOTE end to end: the start text, the header, the notepad's lines in
// pages of 63 with their form feeds, the finish text; a client without a
// notepad (nothing printed, nothing reported); notepads with other line ends,
// NUL bytes, lines wider than the device, and notepads that are no readable
// file. No client file is ever changed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

const std::string kStart = "<START>";
const std::string kFinish = "<FINISH>";
const std::string kHeader = "  NOTEPAD FOR Ottilie F. Merridew SSN: 512-73-0468\r\n";

json notes() { return sample("notes.json"); }

SharedState notepadState(const ScratchClient& client, const std::string& device = "out.prn") {
  SharedState state = client.state();
  state.printerCodes[printerStart] = kStart;
  state.printerCodes[printerFinish] = kFinish;
  state.outputDevice = device;
  return state;
}

// Runs QZPNOTE on the sample client with the notepad's bytes replaced (or
// the notepad changed by `prepare`), with the device table {"LPT1:":
// "out.prn"}: a printer of the default width 80. Checks that no client file
// changed.
ModuleResult runNotepad(const std::function<void(ScratchClient&)>& prepare,
                        const std::string& device = "out.prn") {
  ScratchClient client;
  client.write(notes());
  client.writeFile("devices.json", R"({"LPT1:": "out.prn"})");
  prepare(client);
  std::map<std::string, std::string> before;
  for (const auto& file : std::filesystem::directory_iterator(client.folder()))
    if (file.is_regular_file()) before[file.path().filename()] = bytesOf(file.path());
  ModuleResult result = client.runWithStateText(
      "QZPNOTE", serializeSharedState(notepadState(client, device)), "QZDEVICES=devices.json");
  // Run by hand: the status says whether the run ended in a report.
  EXPECT_EQ(result.exitStatus, endedInReport(result) ? 1 : 0) << result.errors;
  EXPECT_EQ(result.state.moduleName, "QZPNOTE");
  for (const auto& [name, bytes] : before)
    if (name != "qzstate.json" && name != "out.prn" && name != "stderr.txt") {
      EXPECT_EQ(bytesOf(client.path(name)), bytes) << name << " changed";
    }
  return result;
}

std::function<void(ScratchClient&)> withNotepad(const std::string& bytes) {
  return [=](ScratchClient& c) { c.writeFile("CLIENT.Not", bytes); };
}

// The listing of these printed lines: start, header, lines, finish.
std::string listing(const std::string& printedLines) {
  return kStart + "\r\n" + kHeader + printedLines + kFinish + "\f";
}

TEST(NotepadTest, PrintsTheSampleClientsNotepad) {
  ScratchClient client;
  client.write(notes());
  SharedState state = notepadState(client);
  state.amountPattern = "###";  // not the notepad's business
  state.instanceCount = 4;
  state.runMode = 1;            // nor is the run mode
  ModuleResult result = client.run("QZPNOTE", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  const std::string expected = expectedPage("QZPNOTE_notes.prn");
  EXPECT_EQ(result.printed, expected) << firstDifference(expected, result.printed);
  // 71 lines: the first page ends after line 63, the second holds 8.
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), 2u + 71u + 1u);
  EXPECT_EQ(lines[2], "Client since 1984. Prefers appointments on Tuesday mornings.");
  EXPECT_EQ(lines[65].substr(0, 1), "\f");  // before line 64
  EXPECT_EQ(lines.back(), kFinish + "\f");
  EXPECT_EQ(std::count(result.printed.begin(), result.printed.end(), '\f'), 2);
  EXPECT_EQ(result.state.moduleName, "QZPNOTE");
  EXPECT_EQ(result.state.amountPattern, "###");
  EXPECT_EQ(result.state.instanceCount, 4);
}

TEST(NotepadTest, PagesAtSixtyThreeLines) {
  struct PagingCase {
    int lines;
    int formFeeds;            // the closing one included
    const char* tail;         // how the listing ends
  };
  const PagingCase cases[] = {
      {0, 1, "512-73-0468\r\n<FINISH>\f"},
      {1, 1, "512-73-0468\r\nline 1\r\n<FINISH>\f"},
      {62, 1, "line 61\r\nline 62\r\n<FINISH>\f"},
      // Line 63 fills the page: its form feed, then at once the finish and
      // another form feed, an empty sheet.
      {63, 2, "line 62\r\nline 63\r\n\f<FINISH>\f"},
      {64, 2, "line 63\r\n\fline 64\r\n<FINISH>\f"},
      {126, 3, "line 63\r\n\fline 64\r\n"},  // and the same again after 126:
      {127, 3, "line 126\r\n\fline 127\r\n<FINISH>\f"},
  };
  for (const PagingCase& test : cases) {
    SCOPED_TRACE(std::to_string(test.lines) + " lines");
    std::string notepad;
    std::string printed;
    for (int i = 1; i <= test.lines; ++i) {
      notepad += "line " + std::to_string(i) + "\r\n";
      printed += "line " + std::to_string(i) + "\r\n" + (i % 63 == 0 ? "\f" : "");
    }
    ModuleResult result = runNotepad(withNotepad(notepad));
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.printed, listing(printed));
    EXPECT_EQ(std::count(result.printed.begin(), result.printed.end(), '\f'), test.formFeeds);
    EXPECT_NE(result.printed.find(test.tail), std::string::npos) << test.tail;
    if (test.lines == 126) {
      EXPECT_TRUE(result.printed.ends_with("line 126\r\n\f<FINISH>\f"));
    }
  }
}

TEST(NotepadTest, LineEndsAndBytesOfAnyKind) {
  std::string everyByte;  // every byte but CR and LF
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') everyByte += static_cast<char>(b);
  const std::string wide(200000, 'w');  // far wider than the device and the read buffer
  struct LineEndCase {
    const char* name;
    std::string notepad;
    std::string printed;  // the lines as printed, each with CR LF
  };
  const LineEndCase cases[] = {
      {"last line without a line end", "first\r\nlast", "first\r\nlast\r\n"},
      {"only a line without a line end", "alone", "alone\r\n"},
      {"CR alone ends a line", "one\rtwo\r\rfour\r", "one\r\ntwo\r\n\r\nfour\r\n"},
      {"LF alone ends a line", "one\ntwo\n\nfour\n", "one\r\ntwo\r\n\r\nfour\r\n"},
      {"mixed: LF CR is two line ends", "a\r\nb\n\rc\r\n\r\n", "a\r\nb\r\n\r\nc\r\n\r\n"},
      {"empty lines only", "\r\n\r\n", "\r\n\r\n"},
      {"NUL bytes are kept", std::string("a\0b\r\n\0\0\r\n", 9), std::string("a\0b\r\n\0\0\r\n", 9)},
      {"every other byte is kept", everyByte + "\r\n" + everyByte, everyByte + "\r\n" + everyByte + "\r\n"},
      {"a line far wider than the device", "x\r\n" + wide + "\r\ny", "x\r\n" + wide + "\r\ny\r\n"},
      // The file is read 64 KiB at a time: a CR LF cut by the read is one
      // line end, not two.
      {"CR LF across the read boundary", std::string(65535, 'a') + "\r\nb",
       std::string(65535, 'a') + "\r\nb\r\n"},
      {"CR at the end of a read, then a lone line", std::string(65535, 'a') + "\rb",
       std::string(65535, 'a') + "\r\nb\r\n"},
  };
  for (const LineEndCase& test : cases) {
    SCOPED_TRACE(test.name);
    ModuleResult result = runNotepad(withNotepad(test.notepad));
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.printed, listing(test.printed)) << firstDifference(listing(test.printed), result.printed);
  }
}

// Pages are counted in lines, not in the pieces a long line is read in:
// short lines, then one longer than the read buffer just before the page's
// end.
TEST(NotepadTest, ALongLineNearThePageEndCountsAsOneLine) {
  std::string notepad, printed;
  for (int k = 1; k <= 61; ++k) {
    notepad += "line " + std::to_string(k) + "\r\n";
    printed += "line " + std::to_string(k) + "\r\n";
  }
  const std::string longLine(150000, 'L');
  notepad += longLine + "\r\nline 63\r\nline 64\r\n";
  printed += longLine + "\r\nline 63\r\n\fline 64\r\n";
  ModuleResult result = runNotepad(withNotepad(notepad));
  EXPECT_EQ(result.printed, listing(printed)) << firstDifference(listing(printed), result.printed);
}

// A notepad of several read buffers, its line ends of every kind, some
// falling on a buffer's edge (a CR LF split across two, a CR alone last in
// one, a buffer ending just after a line end), printed into a file (whole
// runs of lines at once) and on a printer of width 80 (line by line; no line
// is wider than 79, so none is broken): the same pages, the lines as the
// line ends split them.
TEST(NotepadTest, ListsANotepadOfManyReadBuffersLineByLine) {
  constexpr std::size_t kReadBuffer = 64 * 1024;
  const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\r\n"};
  std::string notepad;
  std::vector<std::string> lines;
  unsigned seed = 12345;
  auto random = [&](unsigned below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  // A line of `length` bytes ended by `end` (never empty after a CR alone,
  // where an LF would be the CR's partner).
  auto addLine = [&](std::size_t length, const std::string& end) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('a' + random(26));
    lines.push_back(line);
    notepad += line + end;
  };
  // Lines until the edge at `edge` is near, then one whose end `end` begins
  // at edge - before.
  auto lineEndAt = [&](std::size_t edge, std::size_t before, const std::string& end) {
    while (notepad.size() + 79 + 4 < edge) addLine(1 + random(79), ends[random(6)]);
    addLine(edge - before - notepad.size(), end);
  };
  lineEndAt(kReadBuffer, 1, "\r\n");      // CR last in the buffer, LF first in the next
  lineEndAt(2 * kReadBuffer, 1, "\r");     // a CR alone last in the buffer
  addLine(5, "\n");                        // and a line after it (its LF no partner)
  lineEndAt(3 * kReadBuffer, 2, "\r\n");  // the buffer ends just after a line end
  lineEndAt(4 * kReadBuffer, 1, "\r\n");
  notepad += "\n";  // an empty line after the split CR LF
  lines.emplace_back();
  while (notepad.size() < 5 * kReadBuffer + 300) addLine(1 + random(79), ends[random(6)]);
  addLine(7, "");    // the last line has no line end

  std::string printed;
  for (std::size_t i = 0; i < lines.size(); ++i)
    printed += lines[i] + "\r\n" + ((i + 1) % 63 == 0 ? "\f" : "");
  for (const char* device : {"out.prn", "LPT1:"}) {
    SCOPED_TRACE(device);
    ModuleResult result = runNotepad(withNotepad(notepad), device);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.printed, listing(printed)) << firstDifference(listing(printed), result.printed);
    const json outcome = json::parse(result.state.otherKeys.at(kModuleOutcomeKey));
    EXPECT_EQ(outcome["pages"], lines.size() / 63 + 1);
  }
}

TEST(NotepadTest, APrinterOfWidth80BreaksWideLinesByTheChannelsRule) {
  const std::string row(80, 'r');
  std::string sixtyThree;
  for (int i = 1; i <= 63; ++i) sixtyThree += "n\r\n";
  struct WidthCase {
    const char* name;
    std::string notepad;
    std::string printed;
  };
  const WidthCase cases[] = {
      {"exactly the width", row + "\r\n", row + "\r\n"},
      {"two rows and a rest", row + row + "abc\r\n", row + "\r\n" + row + "\r\nabc\r\n"},
      {"exactly two rows", row + row + "\r\n", row + "\r\n" + row + "\r\n"},
      // Read in pieces of the read buffer: broken every 80 all the same.
      {"longer than the read buffer", std::string(80 * 1000 + 7, 'r') + "\r\n",
       [&] {
         std::string rows;
         for (int i = 0; i < 1000; ++i) rows += row + "\r\n";
         return rows + "rrrrrrr\r\n";
       }()},
      // After a form feed the line already holds one character: a line of
      // the full width starts on the next one.
      {"full width after a form feed", sixtyThree + row + "\r\n", sixtyThree + "\f\r\n" + row + "\r\n"},
      {"one less after a form feed", sixtyThree + row.substr(1) + "\r\n", sixtyThree + "\f" + row.substr(1) + "\r\n"},
  };
  for (const WidthCase& test : cases) {
    SCOPED_TRACE(test.name);
    ModuleResult result = runNotepad(withNotepad(test.notepad), "LPT1:");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.printed, listing(test.printed)) << firstDifference(listing(test.printed), result.printed);
  }
}

TEST(NotepadTest, ANotepadThatIsNoReadableFileIsReportedAndNothingPrinted) {
  struct FileCase {
    const char* name;
    std::function<void(ScratchClient&)> prepare;
    std::string report;  // "" when the run is quiet
    bool prints;
  };
  const FileCase cases[] = {
      // No notepad: at once back, nothing printed, nothing said; the device
      // was opened before the notepad was looked for.
      {"no notepad", withoutFile("CLIENT.Not"), "", false},
      {"a notepad named in another letter case",
       [](ScratchClient& c) { std::filesystem::rename(c.path("CLIENT.Not"), c.path("CLIENT.NOT")); }, "",
       true},
      {"a folder in its place",
       [](ScratchClient& c) {
         std::filesystem::remove(c.path("CLIENT.Not"));
         std::filesystem::create_directory(c.path("CLIENT.Not"));
       },
       reportLine("QZPNOTE", 75, 100, "Path/File access error"), false},
      {"a pipe in its place: no wait for a writer",
       [](ScratchClient& c) {
         std::filesystem::remove(c.path("CLIENT.Not"));
         ASSERT_EQ(::mkfifo(c.path("CLIENT.Not").c_str(), 0600), 0);
       },
       reportLine("QZPNOTE", 75, 100, "Path/File access error"), false},
      {"an endless device in its place",
       [](ScratchClient& c) {
         std::filesystem::remove(c.path("CLIENT.Not"));
         std::filesystem::create_symlink("/dev/zero", c.path("CLIENT.Not"));
       },
       reportLine("QZPNOTE", 75, 100, "Path/File access error"), false},
      {"a link that leads out of the client's folder, to another's file",
       [](ScratchClient& c) {
         static const ScratchClient outside;
         outside.writeFile("secret", "not the client's\r\n");
         std::filesystem::remove(c.path("CLIENT.Not"));
         std::filesystem::create_symlink(outside.path("secret"), c.path("CLIENT.Not"));
       },
       reportLine("QZPNOTE", 75, 100, "Path/File access error"), false},
      {"a link to a notepad inside the client's folder",
       [](ScratchClient& c) {
         std::filesystem::create_directory(c.path("notes"));
         std::filesystem::rename(c.path("CLIENT.Not"), c.path("notes/CLIENT.Not"));
         std::filesystem::create_symlink("notes/CLIENT.Not", c.path("CLIENT.Not"));
       },
       "", true},
      {"unreadable", [](ScratchClient& c) { ::chmod(c.path("CLIENT.Not").c_str(), 0); },
       reportLine("QZPNOTE", 70, 100, "Permission denied"), false},
  };
  for (const FileCase& test : cases) {
    SCOPED_TRACE(test.name);
    if (std::string(test.name) == "unreadable" && ::geteuid() == 0) {
      // The superuser reads any file: nothing to see here.
      continue;
    }
    ModuleResult result = runNotepad(test.prepare);
    EXPECT_TRUE(result.outputExists);
    if (!test.report.empty()) {
      EXPECT_NE(result.errors.find(test.report), std::string::npos) << result.errors;
    } else {
      EXPECT_EQ(result.errors, "");
    }
    EXPECT_EQ(!result.printed.empty(), test.prints);
    if (test.prints) {
      EXPECT_EQ(result.printed, expectedPage("QZPNOTE_notes.prn"));
    }
  }
}

}  // namespace
}  // namespace qz
