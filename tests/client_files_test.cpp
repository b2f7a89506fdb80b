// Reading the form directory and the return data.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "frame/client_files.h"
#include "frame/mbf.h"
#include "errors/run_time_error.h"
#include "platform/files.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::ScratchClient;

// Builds one 32-byte directory record: the code in bytes 0 to 2, six blanks, then three
// left-aligned numbers of three columns each at offsets 9, 12 and 15, and blanks to the end. A
// number above 999 would push the later columns out of place.
std::string entry(const std::string& code, int instance, int dataRecord, int next) {
  char text[33];
  // The precision cuts a longer code to three characters and the width pads a shorter one, so "ET"
  // is stored as "ET ". The buffer's 33rd byte is for the terminator, which the returned string
  // leaves out.
  std::snprintf(text, sizeof text, "%-3.3s      %-3d%-3d%-3d              ", code.c_str(), instance,
                dataRecord, next);
  return std::string(text, 32);
}

// The directory's first record has a blank code and holds the directory size at offset 9, where an
// entry has its instance. The size counts this record too: header(3) goes with two entries.
std::string header(int size) { return entry("", size, 0, 0); }

// What a walk for "ET " should give. The directory records are numbered from 1 with the header as
// record 1, so the first entry is 2; dataRecord is that of the last match, or 0 without one.
struct WalkCase {
  const char* name;
  std::string directory;
  bool found;
  int count;
  int dataRecord;
  std::vector<int> directoryRecords;
};

// A file of data from others is taken only as a regular file of bounded
// size, inside the folder its name is in; the rest is refused at once.
TEST(OpenDataFileTest, TakesOnlyARegularFileOfBoundedSizeInsideItsFolder) {
  namespace fs = std::filesystem;
  ScratchClient client;
  ScratchClient outside;
  outside.writeFile("secret", "secret");
  // The limit below is 10 bytes, so this file just fits and the next is one byte over.
  client.writeFile("TEN", "0123456789");
  client.writeFile("ELEVEN", "0123456789A");
  // Opened below as MIXED.CASE, which succeeds only if the name is looked up without regard to
  // letter case.
  client.writeFile("mixed.Case", "x");
  fs::create_directory(client.path("folder"));
  fs::create_directory(client.path("kept"));
  client.writeFile("kept/inner", "x");
  fs::create_symlink("kept/inner", client.path("within"));
  fs::create_symlink(outside.path("secret"), client.path("out"));
  // A sibling folder whose name begins with the folder's own is outside it.
  fs::create_directory(client.path("office"));
  fs::create_directory(client.path("office2"));
  client.writeFile("office2/x", "x");
  // The target's path starts with the characters of "office", so comparing bare path prefixes
  // without the separator would wrongly take it as inside.
  fs::create_symlink("../office2/x", client.path("office/QUILL.CLI"));
  client.writeFile("office/inner", "x");
  fs::create_symlink("inner", client.path("office/QUILL.FOR"));
  // This link leads out of the folder as well, but the table expects the complaint about the
  // file's kind, so the kind has to be tested before the place.
  fs::create_symlink("/dev/zero", client.path("zero"));
  // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test
  // instead of refusing.
  ASSERT_EQ(::mkfifo(client.path("pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int error;           // 0 when opened
    const char* detail;  // what the refusal says
  };
  const Case cases[] = {
      {"TEN", 0, ""},
      {"MIXED.CASE", 0, ""},
      {"within", 0, ""},
      {"ELEVEN", 75, "ELEVEN is larger than such a file can be (11 bytes, at most 10)"},
      {"folder", 75, "folder is a folder, not a file"},
      {"pipe", 75, "pipe is not a regular file"},
      {"zero", 75, "zero is not a regular file"},
      {"out", 75, "out leads out of its folder"},
      {"office/QUILL.CLI", 75, "office/QUILL.CLI leads out of its folder"},
      {"office/QUILL.FOR", 0, ""},
      {"missing", 53, "cannot open"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    OpenedFile opened = openDataFile(client.path(test.name), 10, /*insideFolder=*/true);
    EXPECT_EQ(opened.errorNumber, test.error);
    // An empty detail is found in any text, so the rows that open are judged by their error number
    // alone.
    EXPECT_NE(opened.detail.find(test.detail), std::string::npos) << opened.detail;
    if (opened.fd >= 0) {
      char byte = 0;
      EXPECT_EQ(::read(opened.fd, &byte, 1), 1);  // blocking again, and readable
      ::close(opened.fd);
    }
  }
  // Without the folder rule a link may lead anywhere.
  OpenedFile anywhere = openDataFile(client.path("out"), 100, /*insideFolder=*/false);
  EXPECT_EQ(anywhere.errorNumber, 0);
  if (anywhere.fd >= 0) ::close(anywhere.fd);
}

TEST(FindFormEntriesTest, WalksTheDirectoryAsTheChainSays) {
  // A match is followed to its next entry, and 0 there ends the walk; after a non-match the
  // following record is read whatever its next entry says. In the jumping case record 2 leads to
  // 4, skipping the match in 3; 4 is no match, so 5 is read and ends the walk with count 2. In the
  // loop, size 3 allows the steps 2, 3, 2, so record 2 counts twice and its data record 3 is the
  // last.
  const WalkCase cases[] = {
      {"size 1 examines nothing", header(1) + entry("ET ", 1, 3, 0), false, 0, 0, {}},
      {"single entry", header(3) + entry("W2 ", 1, 3, 0) + entry("ET ", 1, 4, 0), true, 1, 4, {3}},
      {"nextEntry 0 ends the walk",
       header(3) + entry("ET ", 1, 3, 0) + entry("ET ", 2, 4, 0), true, 1, 3, {2}},
      {"the chain jumps over a match; a non-match goes on with the next record",
       header(5) + entry("ET ", 1, 3, 4) + entry("ET ", 9, 9, 0) + entry("W2 ", 2, 5, 0) +
           entry("ET ", 3, 6, 0),
       true, 2, 6, {2, 5}},
      {"chain across other entries",
       header(5) + entry("ET ", 1, 3, 5) + entry("W2 ", 1, 4, 0) + entry("W2 ", 2, 5, 0) +
           entry("ET ", 2, 6, 0),
       true, 2, 6, {2, 5}},
      {"the code compares all three characters",
       header(3) + entry("et ", 1, 3, 0) + entry("ET", 1, 4, 0), true, 1, 4, {3}},
      {"a looping chain stops after directorySize steps",
       header(3) + entry("ET ", 1, 3, 3) + entry("ET ", 2, 4, 2), true, 3, 3, {2, 3, 2}},
  };
  for (const WalkCase& test : cases) {
    SCOPED_TRACE(test.name);
    ScratchClient client;
    client.writeFile("CLIENT.FOR", test.directory);
    FormEntries found = findFormEntries(client.baseName(), "ET ");
    EXPECT_EQ(found.found, test.found);
    EXPECT_EQ(found.count, test.count);
    EXPECT_EQ(found.dataRecord, test.dataRecord);
    std::vector<int> records;
    for (const DirectoryMatch& m : found.matches) records.push_back(m.directoryRecord);
    EXPECT_EQ(records, test.directoryRecords);
  }
}

TEST(FindFormEntriesTest, PlainScanIgnoresTheChain) {
  ScratchClient client;
  // The first TIP has next entry 0, where the chained walk would stop with count 1. The plain scan
  // goes on to record 4, and the data record and instance are those of this last match.
  client.writeFile("CLIENT.FOR", header(4) + entry("TIP", 1, 3, 0) + entry("W2 ", 1, 4, 0) +
                                     entry("TIP", 2, 5, 0));
  FormEntries found = scanFormEntries(client.baseName(), "TIP");
  EXPECT_EQ(found.count, 2);
  EXPECT_EQ(found.dataRecord, 5);
  EXPECT_EQ(found.instanceNumber, 2);
}

TEST(FindFormEntriesTest, DirectoryShorterThanItsSizeIsAnError) {
  ScratchClient client;
  // The header promises four records, but only two are whole. With no "ET " before it, the walk
  // has to reach the partial third.
  client.writeFile("CLIENT.FOR", header(4) + entry("W2 ", 1, 3, 0) + "partial");
  try {
    findFormEntries(client.baseName(), "ET ");
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kInputPastEnd);
  }
}

TEST(FindFormEntriesTest, AnEmptyDirectoryMeansNoFormsUnderAnyLetterCase) {
  for (const char* name : {"CLIENT.FOR", "client.for", "Client.For"}) {
    SCOPED_TRACE(name);
    ScratchClient client;
    // Without even a header there is no size to read, yet this counts as no forms, unlike a
    // directory cut short after its header.
    client.writeFile(name, "");
    FormEntries entries;
    EXPECT_NO_THROW(entries = findFormEntries(client.baseName(), "ET "));
    EXPECT_FALSE(entries.found);
    EXPECT_NO_THROW(entries = scanFormEntries(client.baseName(), "ET "));
    EXPECT_FALSE(entries.found);
  }
}

TEST(RecordFileTest, RecordsOutsideTheFileAreErrors) {
  ScratchClient client;
  // Two whole records and 100 bytes over: the remainder is not counted, and reading it as record 3
  // fails like reading past the end.
  client.writeFile("DATA.CLI", std::string(512 * 2 + 100, 'x'));
  RecordFile file(client.path("DATA.CLI"), 512);
  EXPECT_EQ(file.read(2).size(), 512u);
  EXPECT_EQ(file.recordCount(), 2);
  // Records count from 1. Numbers below that give error 63, a bad record number; those past the
  // last whole record give 62.
  const std::pair<int, int> cases[] = {{0, 63}, {-1, 63}, {3, 62}, {4, 62}};
  for (const auto& [record, number] : cases) {
    try {
      file.read(record);
      ADD_FAILURE() << "record " << record << " was read";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), number) << "record " << record;
    }
  }
  try {
    RecordFile missing(client.path("NONE.CLI"), 512);
    ADD_FAILURE() << "a missing file was opened";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), err::kFileNotFound);
  }
}

TEST(UnpackAmountsTest, ZeroBelowCentZeroesOnlyWhatIsBelowTheSingleCent) {
  const FieldSpec amounts{"amount", 0, 8, FieldKind::mbfDouble, 6};
  // The single-precision cent is about 0.0099999998, a little under the double 0.01. It is the
  // smallest size kept, so -0.009999 is cut and both cents stay; the sign plays no part.
  const double values[] = {0.004, -0.009999, static_cast<double>(0.01f), 0.01, -12.5, 1e-30};
  RecordBytes record(512, 0);
  for (int k = 0; k < 6; ++k) encodeMbfDouble(values[k], record.data() + 8 * k);
  std::vector<double> kept = unpackAmounts(record, amounts, false);
  std::vector<double> cut = unpackAmounts(record, amounts, true);
  // Amounts are numbered from 1 as on the forms, so six of them need seven elements, and element 0
  // stays zero.
  ASSERT_EQ(cut.size(), 7u);
  EXPECT_EQ(cut[0], 0.0);
  // Exact comparison is right here, since an MBF double has more mantissa bits than an IEEE double
  // and these values are within its range.
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(kept[k], values[k - 1]);
  EXPECT_EQ(cut[1], 0.0);
  EXPECT_EQ(cut[2], 0.0);
  EXPECT_EQ(cut[3], static_cast<double>(0.01f));
  EXPECT_EQ(cut[4], 0.01);
  EXPECT_EQ(cut[5], -12.5);
  EXPECT_EQ(cut[6], 0.0);
}

TEST(ClientAddressTest, TrimsTheFieldsAndJoinsTheSecondLine) {
  RecordBytes record(512, ' ');
  // Copies the text over the start of the named field and leaves the blanks behind it, which gives
  // the padded fields that clientAddress has to trim.
  auto put = [&](std::string_view name, std::string_view text) {
    const FieldSpec& f = *kClientRecordLayout.findElement(name)->field;
    std::copy(text.begin(), text.end(), record.begin() + f.offset);
  };
  put("streetAddress", "17 Larkspur Lane");
  put("city", "Millbrook");
  put("state", "OH");
  put("zipCode", "45999");
  SharedState state;
  ClientAddress address = clientAddress(state, record);
  EXPECT_EQ(address.line1, "17 Larkspur Lane");
  EXPECT_EQ(address.line2, "Millbrook, OH 45999");
  // The fields are trimmed in the record's order: the ZIP code last.
  EXPECT_EQ(state.fieldText, "45999     ");
  // The shared text keeps its padding to ten characters; only the length tells where the trimmed
  // ZIP code ends.
  EXPECT_EQ(state.fieldLength, 5);
  // This field has to end exactly at the 512-byte record size, so a wrong width that shifts it
  // shows here.
  EXPECT_EQ(kClientRecordFields[41].end(), 512);
}

}  // namespace
}  // namespace qz
