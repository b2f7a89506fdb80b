// QZPW2 end to end: the summary listing and the Form 1040 line 22
// attachment of the sample client, the page-break arithmetic (the lines the
// blocks count, not those they print), the owner lines, each block's
// conditions, how the type and owner fields are read, and damaged client
// files, each of which ends in a report or the quiet outcome, always with
// the closing form feed and no client file changed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

// Must stay 34 characters long: the heading test expects it behind exactly 22 blanks.
constexpr const char* kNames = "Marguerite A. & Tobias R. Holloway";
constexpr const char* kTaxpayer = "Marguerite A. Holloway";
constexpr const char* kSpouse = "Tobias R. Holloway";

// One statement's record fields: owner, type, payer and amounts by slot.
json statement(const char* owner, const char* type, const json& amounts = json::object(),
               const char* payer = "Acme Payroll") {
  json fields = {{"ownerCode", owner}, {"statementType", type}, {"payerName", payer}};
  // A slot key becomes part of the field name, so {"4", 20.0} turns into amount4. Slots left out
  // are not written at all, and the block tests count on them reading as zero.
  for (auto it = amounts.begin(); it != amounts.end(); ++it) fields["amount" + it.key()] = it.value();
  return {{"form", "W2 "}, {"fields", fields}};
}

json client(bool joint, const std::vector<json>& statements) {
  // A single and a joint client differ in returnNames alone; the spouse's name and number are
  // present in both.
  json state = {{"returnNames", joint ? kNames : kTaxpayer},
                {"taxpayerName", kTaxpayer},
                {"taxpayerSsn", "345-67-8901"},
                {"spouseName", kSpouse},
                {"spouseSsn", "432-10-9876"}};
  return {{"client", "LISTING"}, {"state", state}, {"forms", statements}};
}

SharedState listingState(const ScratchClient& scratch, const char* requesting = "") {
  SharedState state = scratch.state();
  // The expected amounts in these tests are laid out for this ten-character pattern, which
  // scratch.state() does not set. An empty requesting name gives the summary listing, "QZP1040"
  // the attachment.
  state.amountPattern = "##,###,###";
  state.requestingModule = requesting;
  return state;
}

ModuleResult runListing(const json& description, const char* requesting = "") {
  ScratchClient scratch;
  scratch.write(description);
  return scratch.run("QZPW2", listingState(scratch, requesting));
}

// The pages between the form feeds; the last element is what follows the
// last one.
std::vector<std::string> pagesOf(const std::string& printed) {
  std::vector<std::string> pages;
  std::size_t start = 0;
  // The search resumes one past the form feed, so "a\fb\f" gives "a", "b" and "". There is always
  // a last element, which pageLines needs when it calls back().
  for (std::size_t at; (at = printed.find('\f', start)) != std::string::npos; start = at + 1)
    pages.push_back(printed.substr(start, at - start));
  pages.push_back(printed.substr(start));
  return pages;
}

int lineCount(const std::string& page) {
  int n = 0;
  // Steps over both characters of the pair before searching again. Text after the last pair is not
  // counted: "a\r\nb" is one line.
  for (std::size_t at = page.find("\r\n"); at != std::string::npos; at = page.find("\r\n", at + 2)) ++n;
  return n;
}

std::vector<int> pageLines(const std::string& printed) {
  std::vector<std::string> pages = pagesOf(printed);
  EXPECT_EQ(pages.back(), "") << "the listing ends in a form feed";
  std::vector<int> counts;
  for (std::size_t i = 0; i + 1 < pages.size(); ++i) counts.push_back(lineCount(pages[i]));
  return counts;
}

std::vector<std::string> ownerLines(const std::string& printed) {
  std::vector<std::string> owners;
  // Whole lines are kept so that the name is compared too. linesOf leaves a form feed at the front
  // of the line after it, so an owner line directly behind one would not match.
  for (const std::string& line : linesOf(printed))
    if (line.rfind("W-2's For :", 0) == 0) owners.push_back(line);
  return owners;
}

TEST(StatementListingTest, PrintsTheSampleClientsListing) {
  ScratchClient scratch;
  scratch.write(sample("wages.json"));
  ModuleResult result = scratch.run("QZPW2", listingState(scratch));
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  // Amounts 11 and 12 are loaded and never printed.
  EXPECT_EQ(result.printed.find("900,0"), std::string::npos);
  EXPECT_EQ(result.printed.find("800,0"), std::string::npos);
  EXPECT_EQ(result.state.moduleName, "QZPW2");
  // Counts the statements loaded, not those printed: the attachment run below ends with the same
  // 24.
  EXPECT_EQ(result.state.instanceCount, 24);
  EXPECT_EQ(result.state.entryIndex, 25);  // one past the last, as the loop ends
  EXPECT_EQ(result.state.amountPattern, "##,###,###");
}

TEST(StatementListingTest, PrintsTheSampleClientsAttachment) {
  ScratchClient scratch;
  scratch.write(sample("wages.json"));
  ModuleResult result = scratch.run("QZPW2", listingState(scratch, "QZP1040"));
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  const std::string expected = expectedPage("QZPW2_wages_attachment.prn");
  EXPECT_EQ(result.printed, expected) << firstDifference(expected, result.printed);
  EXPECT_EQ(result.state.instanceCount, 24);
  EXPECT_EQ(result.state.entryIndex, 25);
}

// A full statement of each kind: the lines it prints and counts.
json fullWages(const char* owner) {  // 17 lines, counts 16
  json amounts;
  // Slots 0 to 10 get 100 to 110, none zero and no two cancelling, so all eleven amount lines
  // appear. With two lines above, an empty one and three empty lines at the end that makes 17.
  for (int s = 0; s <= 10; ++s) amounts[std::to_string(s)] = 100.0 + s;
  return statement(owner, "1", amounts);
}
json fullPension(const char* owner) {  // 10 lines
  return statement(owner, "2", {{"0", 1.0}, {"1", 2.0}, {"2", 3.0}, {"4", 4.0}, {"6", 5.0}});
}
json emptyWages(const char* owner) { return statement(owner, "1"); }  // 6 lines, counts 5

std::vector<json> times(int n, const json& one) { return std::vector<json>(static_cast<std::size_t>(n), one); }

// Takes the left side by value, so appending does not touch the caller's vector.
std::vector<json> operator+(std::vector<json> a, const std::vector<json>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The page is judged before a block is printed: the lines counted so far plus the room the block
// asks for must not pass 80. The cases fit a room of 12 for wages and 5 for a pension, whatever
// the block then prints. For full wages that is 58 + 12 = 70 at the fourth, which fits, and 74 +
// 12 = 86 at the fifth, which does not. The heading counts 10, or 12 with the owner lines of a
// joint return.
TEST(StatementListingTest, PageBreaksFollowTheCountedLines) {
  struct BreakCase {
    const char* name;
    bool joint;
    std::vector<json> statements;
    std::vector<int> linesPerPage;  // one per form feed
  };
  // The expected numbers are printed lines, while the sums in the comments follow the program's
  // own count. The two drift apart by one for each wages block, so twelve empty wages print 10 +
  // 72 = 82 lines on a page counted as 70.
  const BreakCase cases[] = {
      // 10 + 4 x 16 = 74, and 74 + 12 is past 80: four on the first page.
      {"full wages, single", false, times(7, fullWages("T")), {10 + 4 * 17, 10 + 3 * 17}},
      // Empty wages count 5 and print 6: 10 + 12 x 5 = 70, room for no 13th.
      {"empty wages count one line less", false, times(13, emptyWages("T")), {10 + 12 * 6, 10 + 6}},
      {"twelve empty wages fill one page", false, times(12, emptyWages("T")), {10 + 12 * 6}},
      // 10 + 7 x 10 = 80: the eighth pension needs 85.
      {"pensions up to 80 exactly", false, times(8, fullPension("T")), {80, 20}},
      // Joint: 12 + 6 x 10 = 72, past 70: the spouse's part starts a page.
      {"change of owner past 70", true, times(6, fullPension("T")), {72, 12}},
      {"change of owner at 62", true, times(5, fullPension("T")), {12 + 50 + 2}},
      {"change of owner at 70 exactly", true,
       times(5, fullPension("T")) + std::vector<json>{statement("T", "12", {{"3", 1.0}, {"4", 2.0}})},
       {12 + 50 + 8 + 2}},
      // 12 + 4 x 16 = 76, and a pension needs 81.
      {"a pension after 76 lines", true, times(4, fullWages("T")) + times(2, fullPension("T")),
       {12 + 4 * 17, 12 + 20 + 2}},
      // 10 + 6 x 10 + 16 = 86, past 80: the next statement starts a page,
      // even one that then prints nothing.
      {"a page for a statement that prints nothing", false,
       times(6, fullPension("T")) +
           std::vector<json>{statement("T", "9", {{"0", 1.0}, {"2", 2.0}, {"4", 3.0}, {"6", 4.0},
                                                  {"8", 5.0}, {"9", 6.0}, {"10", 7.0}}),
                             statement("T", "0", {{"1", 1.0}})},
       {10 + 60 + 16, 10}},
      {"spouse only: the first page at the change of owner", true, times(2, fullPension("S")),
       {12 + 20}},
      {"no statement of any owner's kind", true, {statement("X", "1")}, {12}},
  };
  for (const BreakCase& test : cases) {
    SCOPED_TRACE(test.name);
    ModuleResult result = runListing(client(test.joint, test.statements));
    // A failed ASSERT leaves the whole test, not just this case, so the remaining cases do not
    // run.
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(pageLines(result.printed), test.linesPerPage);
    EXPECT_EQ(result.printed.substr(0, 2), "\r\n") << "the first page has no form feed";
  }
}

// A single return prints no owner line, even with a statement coded for the spouse. On a joint
// return the spouse's line comes at the change of owner whether or not a spouse statement follows,
// while the taxpayer's line appears only when there is a taxpayer statement to start the first
// page.
TEST(StatementListingTest, OwnerLinesOnSingleAndJointReturns) {
  const std::string taxpayer = std::string("W-2's For :") + kTaxpayer;
  const std::string spouse = std::string("W-2's For :") + kSpouse;
  struct OwnerCase {
    const char* name;
    bool joint;
    std::vector<json> statements;
    std::vector<std::string> owners;
  };
  // In the two-page case the seventh pension still fits, at 12 + 60 + 5 = 77. The eighth would
  // need 82 + 5 = 87, so it starts the second page and the name is printed again.
  const OwnerCase cases[] = {
      {"single", false, {fullPension("T"), fullPension("S")}, {}},
      {"joint", true, {fullPension("S"), fullPension("T")}, {taxpayer, spouse}},
      {"joint, taxpayer only", true, {fullPension("T")}, {taxpayer, spouse}},
      {"joint, spouse only", true, {fullPension("S")}, {spouse}},
      // A page started within the spouse's pass carries the spouse's name.
      {"joint, spouse over two pages", true, times(8, fullPension("S")), {spouse, spouse}},
  };
  for (const OwnerCase& test : cases) {
    SCOPED_TRACE(test.name);
    ModuleResult result = runListing(client(test.joint, test.statements));
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(ownerLines(result.printed), test.owners);
    std::vector<std::string> lines = linesOf(result.printed);
    // An owner line must have its rule of 70 hyphens right below it. Stopping at k + 1 < size
    // keeps lines[k + 1] inside the vector.
    for (std::size_t k = 0; k + 1 < lines.size(); ++k)
      if (lines[k].rfind("W-2's For :", 0) == 0) {
        EXPECT_EQ(lines[k + 1], std::string(70, '-'));
      }
  }
  // Taxpayer first, spouse second, whatever the directory's order.
  ModuleResult result = runListing(client(true, {statement("S", "2", {{"1", 2.0}}, "Second"),
                                                 statement("T", "2", {{"1", 1.0}}, "First")}));
  EXPECT_LT(result.printed.find("From: First"), result.printed.find("From: Second"));
  // A statement's number is its place in the directory, not on paper: "First" comes second in the
  // directory and is printed first, still as number 2.
  EXPECT_NE(result.printed.find("W-2 # 2  of  2  -Civil Service Pension\r\nFrom: First"),
            std::string::npos);
}

// The lines of the one block printed: from the numbers line to the three
// empty lines.
std::vector<std::string> blockLines(const std::string& printed) {
  std::vector<std::string> lines = linesOf(printed);
  std::vector<std::string> block;
  bool in = false;
  // The flag is not reset, so the block runs to the end of the output and its last element is the
  // form feed that linesOf leaves over. The result is one block only if the client has one printed
  // statement; with none it is empty.
  for (const std::string& line : lines) {
    if (line.rfind("W-2 #", 0) == 0) in = true;
    if (in) block.push_back(line);
  }
  return block;
}

// Some lines depend on their own amount, others on the sum of a group. Amounts of 100 and -100 in
// one federal group cancel and the group disappears, though neither is zero. With -1234 alone the
// sum is not zero and all three lines appear, the two empty slots as underscores. Testing the
// amounts one by one instead of their sum would break the cancelling cases.
TEST(StatementListingTest, EachBlockPrintsItsLinesUnderTheirConditions) {
  struct BlockCase {
    const char* name;
    json statement;
    std::vector<std::string> lines;  // after the numbers and "From: " lines
  };
  // A zero prints as one underscore for each character of the pattern, ten for ##,###,###. An
  // amount of 0.004 is not zero and prints as 0 instead.
  const std::string zero = "__________";
  const BlockCase cases[] = {
      {"wages, all zero", statement("T", "1"), {""}},
      {"wages, each line alone, 0.004 is not zero", statement("T", "1", {{"7", 12.0}, {"9", 0.004}}),
       {"", "         Local Wages:        12", "     Adv. EIC Payment:         0"}},
      {"pension, state withholding only", statement("T", "5", {{"4", 33.0}}),
       {"      State Withholding:        33"}},
      {"pension, a federal group that cancels", statement("T", "7", {{"0", 100.0}, {"1", -100.0}, {"6", 5.0}}),
       {"      Local Withholding:         5"}},
      {"pension, a federal group with a zero", statement("T", "6", {{"2", -1234.0}}),
       {"          Federal Gross:" + zero, "    Federal Withholding:" + zero,
        "    Fed. Taxable Amount:<    1234>"}},
      {"cost recovery, each line alone", statement("T", "4", {{"0", 1.0}, {"3", 3.0}, {"7", 7.0}}),
       {"      Non-taxable portion:         3", "        Carryover portion:         7",
        "     Federal Tax WithHeld:         1"}},
      {"other income, taxable amount alone", statement("T", "8", {{"3", 0.004}}),
       {"             Federal Gross:" + zero, "       Federal Withholding:" + zero,
        "             Less Expenses:" + zero, "    Federal Taxable Amount:         0"}},
      {"other income, a cancelling group", statement("T", "8", {{"1", 50.0}, {"2", -50.0}, {"4", 2.0}}),
       {"         State Withholding:         2"}},
      {"government wages, state wages alone", statement("T", "9", {{"5", 800.0}}),
       {"            State Wages:       800", "      State Withholding:" + zero}},
      {"government wages, pairs that cancel", statement("T", "9", {{"0", 9.0}, {"1", -9.0}, {"10", 4.0}}),
       {"         Soc. Sec. Tips:         4"}},
      {"church wages, the manse allowance", statement("T", "10", {{"2", 6.0}, {"10", 40.0}}),
       {"        Soc. Sec. Wages:" + zero, "         SS Withholding:         6",
        "        MANSE Allowance:        40"}},
      {"gambling", statement("T", "11", {{"1", 500.0}, {"6", 7.0}}),
       {"           Gross Winnings:       500", "      Federal Withholding:" + zero,
        "            Less Expenses:" + zero, "         Taxable Winnings:" + zero,
        "        Local Withholding:         7"}},
      {"social security, slot 0 never printed", statement("T", "12", {{"0", 77.0}, {"4", 3.0}}),
       {"    Medicare premiums", "         paid for you:         3"}},
  };
  for (const BlockCase& test : cases) {
    SCOPED_TRACE(test.name);
    ModuleResult result = runListing(client(false, {test.statement}));
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    std::vector<std::string> block = blockLines(result.printed);
    ASSERT_GE(block.size(), 5u);
    std::vector<std::string> middle(block.begin() + 2, block.end() - 4);
    EXPECT_EQ(middle, test.lines);
    EXPECT_EQ(std::vector<std::string>(block.end() - 4, block.end()),
              (std::vector<std::string>{"", "", "", "\f"}));  // the closing form feed
  }
}

TEST(StatementListingTest, HeadingsAndTheBlockHeadingAreExact) {
  ModuleResult result = runListing(client(true, {statement("T", "12", {{"1", 5.0}}, "Ignored"),
                                                 statement("S", "8", {{"4", 1.0}}, "Odd Jobs Inc.")}));
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_GE(lines.size(), 14u);
  // The four indents below all fit 39 minus half the length, fractions dropped: a length of 34
  // gives 22, 11 gives 34, 18 gives 30 and 20 gives 29.
  EXPECT_EQ(lines[3], std::string(22, ' ') + kNames);  // 34 long: from column 23
  EXPECT_EQ(lines[4], std::string(34, ' ') + "345-67-8901");  // 11 long: middle on column 40
  EXPECT_EQ(lines[5], std::string(30, ' ') + "W-2 SUMMARY REPORT");
  EXPECT_EQ(lines[6], std::string(29, ' ') + std::string(20, '='));
  EXPECT_EQ(lines[12], "W-2 # 1  of  2  -Social Security Income");
  // The payer given for this statement is "Ignored": a social security block prints a fixed text
  // in its place.
  EXPECT_EQ(lines[13], "From: Social Security");

  result = runListing(client(true, {statement("S", "8", {{"4", 1.0}}, "Odd Jobs Inc.")}), "QZP1040");
  lines = linesOf(result.printed);
  // This heading is laid out differently from the summary's but also takes 10 lines before the two
  // owner lines, so the first block starts at index 12 in both.
  const std::vector<std::string> heading = {"", "", "", "Attachment to Form 1040 Line 22  -Other Income",
                                            std::string(47, '='),
                                            std::string(kNames) + "   SSN:345-67-8901",
                                            std::string(47, '='), "", "", "",
                                            std::string("W-2's For :") + kSpouse, std::string(70, '-'),
                                            "W-2 # 1  of  1  -Other Income (To Form 1040, line 22)",
                                            "From: Odd Jobs Inc."};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 14), heading);
}

// The type is read as a number, with blanks around it ignored and fractions rounded: "8." is 8 and
// ".9" is 1. Text, zero, -1 and 13 match no block. The owner code must be in upper case. With
// "QZP1040" as the requesting module, types 8 and 11 print here while 1 and 12 do not.
TEST(StatementListingTest, TypeAndOwnerFieldsAsTheyRead) {
  struct FieldCase {
    const char* owner;
    const char* type;
    const char* requesting;
    const char* title;  // "" when nothing is printed
  };
  const FieldCase cases[] = {
      {"T", " 3", "", "- Military Pension"},
      {"T", "3 ", "", "- Military Pension"},
      {"T", "8.", "", " -Other Income (To Form 1040, line 22)"},
      {"T", ".9", "", " -Ordinary Wages"},  // rounds to 1
      {"T", "", "", ""},
      {"T", "AB", "", ""},
      {"T", "0", "", ""},
      {"T", "13", "", ""},
      {"T", "-1", "", ""},
      {"t", "1", "", ""},
      {"", "1", "", ""},
      {"X", "1", "", ""},
      {"S", "11", "QZP1040", " -Gambling Wages"},
      {"T", "8", "QZP1040", " -Other Income (To Form 1040, line 22)"},
      {"T", "1", "QZP1040", ""},
      {"T", "12", "QZP1040", ""},
      {"T", "1", "QZP1040 ", " -Ordinary Wages"},  // the name must match exactly
  };
  for (const FieldCase& test : cases) {
    SCOPED_TRACE(std::string("owner \"") + test.owner + "\", type \"" + test.type + "\", from \"" +
                 test.requesting + "\"");
    ModuleResult result =
        runListing(client(false, {statement(test.owner, test.type, {{"1", 10.0}, {"4", 20.0}})}),
                   test.requesting);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    std::vector<std::string> block = blockLines(result.printed);
    // An empty title marks the cases where no block may appear. The other titles carry their own
    // leading blanks, because the spacing before the hyphen differs between types.
    if (*test.title) {
      ASSERT_FALSE(block.empty());
      EXPECT_EQ(block[0], std::string("W-2 # 1  of  1 ") + test.title);
    } else {
      EXPECT_TRUE(block.empty());
      // A page with the 10 heading lines is printed even then, unlike for a client with no
      // statements, which gets the form feed alone.
      EXPECT_EQ(pageLines(result.printed), std::vector<int>{10});
    }
    EXPECT_EQ(result.state.instanceCount, 1);
    EXPECT_EQ(result.state.entryIndex, 2);
  }
}

TEST(StatementListingTest, KeepsTheGivenPattern) {
  const json description = client(false, {statement("T", "9", {{"5", 800.0}, {"8", -3.0}})});
  ScratchClient scratch;
  scratch.write(description);
  SharedState state = listingState(scratch);
  // (The run-mode table shows the run mode ignored.)
  state.amountPattern = "###";
  ModuleResult result = scratch.run("QZPW2", state);
  // Positive and zero amounts take the pattern's width, here three characters. The bracketed
  // negative form does not follow it: -3 still takes ten.
  EXPECT_NE(result.printed.find("        State Wages:800\r\n      State Withholding:___\r\n"
                                "         Allocated tips:<       3>\r\n"),
            std::string::npos)
      << result.printed;
  EXPECT_EQ(result.state.amountPattern, "###");
}

TEST(StatementListingTest, WithoutStatementsOnlyTheFormFeed) {
  ScratchClient scratch;
  scratch.write(client(true, {}));
  SharedState state = listingState(scratch);
  // Start values that must not survive: ending at 1 and 1 shows that the module sets both itself.
  // An instanceCount of 1 can therefore also mean no statement at all.
  state.entryIndex = 7;
  state.instanceCount = 9;
  ModuleResult result = scratch.run("QZPW2", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.printed, "\f");
  EXPECT_EQ(result.state.instanceCount, 1);
  EXPECT_EQ(result.state.entryIndex, 1);
}

// A W2 chain of `count` entries at records 2 on, each naming return data
// record 3.
std::vector<std::string> chainOf(int count, int lastInstance) {
  std::vector<std::string> entries;
  // Entry k sits at record k + 1, behind the size record, and points to record k + 2; the last one
  // points to 0, which ends the chain. chainOf(3, 1) gives instances 1, 2, 1 with links 3, 4, 0.
  // The last instance number is set apart because the program takes it as the number of
  // statements: 51 entries ending in instance 1 print as 1 of 1.
  for (int k = 1; k <= count; ++k)
    entries.push_back(directoryRecord("W2 ", std::to_string(k == count ? lastInstance : k), "3",
                                      std::to_string(k == count ? 0 : k + 2)));
  return entries;
}

std::function<void(ScratchClient&)> withReturnDataBytes(std::size_t from, std::size_t to, char byte) {
  // The range is half open and must lie inside the file, since data[i] is not checked; the file
  // keeps its length. Records are 512 bytes long and count from 1, so record 3 begins at offset
  // 1024. Its amounts fill 104 bytes, followed by one byte of owner code at 1128 and two of type
  // from 1129.
  return [from, to, byte](ScratchClient& c) {
    std::string data = c.readFile("CLIENT.CLI");
    for (std::size_t i = from; i < to; ++i) data[i] = byte;
    c.writeFile("CLIENT.CLI", data);
  };
}

TEST(StatementListingTest, DamagedFilesEndInAReportOrTheQuietOutcome) {
  // One statement at return data record 3.
  const json description = client(true, {statement("T", "2", {{"1", 10.0}, {"4", 20.0}})});
  // With chainOf, the size given is the number of entries plus one for the size record, so 42
  // entries make 43. The cases on both sides of a limit pin the table sizes: 41 statements pass
  // and 42 are reported, 51 entries pass and 52 are reported. An entry linked to its own record
  // gets the same report instead of looping for ever.
  const std::vector<DamageCase> cases = {
      {.name = "chain shorter than its instance number", .damage = withDirectory("3", {directoryRecord("W2 ", "1", "3", "3"), directoryRecord("W2 ", "3", "3", "0")}), .reportText = reportLine("QZPW2", 63, 0, "Bad record number"), .output = Output::printed},
      {.name = "chain that loops on itself", .damage = withDirectory("9", {directoryRecord("W2 ", "1", "3", "2")}), .reportText = reportLine("QZPW2", 9, 0, "Subscript out of range"), .output = Output::printed},
      {.name = "more entries than the table", .damage = withDirectory("53", chainOf(52, 1)), .reportText = reportLine("QZPW2", 9, 0, "Subscript out of range"), .output = Output::printed},
      {.name = "more statements than the table", .damage = withDirectory("43", chainOf(42, 42)), .reportText = reportLine("QZPW2", 9, 0, "Subscript out of range"), .output = Output::printed},
      // At the tables' limits: every statement and every entry is taken.
      {.name = "as many statements as the table holds", .damage = withDirectory("42", chainOf(41, 41)), .output = Output::printed},
      {.name = "as many entries as the table holds", .damage = withDirectory("52", chainOf(51, 1)), .output = Output::printed},
      // Quiet: blank halves of the record, owner codes of neither owner.
      {.name = "amounts blank-filled", .damage = withReturnDataBytes(512 * 2, 512 * 2 + 104, ' '), .output = Output::printed},
      {.name = "texts blank-filled", .damage = withReturnDataBytes(512 * 2 + 104, 512 * 3, ' '), .output = Output::printed},
      {.name = "owner code of neither owner", .damage = withReturnDataBytes(512 * 2 + 104, 512 * 2 + 105, 'X'), .output = Output::printed},
      {.name = "type not a number", .damage = withReturnDataBytes(512 * 2 + 105, 512 * 2 + 107, '?'), .output = Output::printed},
  };
  // Called after the shared checks, to add what is particular to a case. Cases are picked by name,
  // so renaming one in the table silently drops its checks here.
  checkDamageCases("QZPW2", description, cases, [](const DamageCase& test, const ModuleResult& result) {
    const std::string name = test.name;
    if (!test.reportText.empty() && (test.output == Output::printed)) {
      // Reported before anything is printed; the closing form feed follows.
      EXPECT_EQ(result.printed, "\f");
      EXPECT_EQ(result.state.instanceCount, 1);
      EXPECT_EQ(result.state.entryIndex, 1);
    }
    if (name == "as many statements as the table holds") {
      std::size_t blocks = 0;
      // Owner lines begin with "W-2's", so this text finds blocks alone. Moving on by one after a
      // hit keeps find from returning the same place.
      for (std::size_t at = 0; (at = result.printed.find("W-2 #", at)) != std::string::npos; ++at) ++blocks;
      EXPECT_EQ(blocks, 41u);
      EXPECT_NE(result.printed.find("W-2 # 41  of  41 "), std::string::npos) << result.printed;
      EXPECT_EQ(result.state.instanceCount, 41);
    }
    if (name == "as many entries as the table holds") {
      EXPECT_NE(result.printed.find("W-2 # 1  of  1 "), std::string::npos) << result.printed;
    }
    if (name == "no directory") {
      EXPECT_EQ(result.printed, "\f");
    }
    if (name == "amounts blank-filled") {
      // Blanks are tiny amounts, not zero: every line of the block is there.
      // (The state here leaves amountPattern empty: amounts follow a "%".)
      EXPECT_NE(result.printed.find("      Local Withholding:%0\r\n"), std::string::npos)
          << result.printed;
    }
    if (name == "texts blank-filled" || name == "owner code of neither owner" ||
        name == "type not a number") {
      EXPECT_EQ(result.printed.find("W-2 #"), std::string::npos);
      // The statement was still loaded and passed over, so the index ends one past it as in an
      // undamaged run.
      EXPECT_EQ(result.state.instanceCount, 1);
      EXPECT_EQ(result.state.entryIndex, 2);
    }
  });
}

}  // namespace
}  // namespace qz
