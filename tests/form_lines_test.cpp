// Line names against the printed page: the member a form line's name finds
// is given two values in turn, and the page must change on the printed line
// of that form line, inside its cell only. A member named as not on the form
// must leave the page as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/form2210/layout.h"
#include "modules/form4137/layout.h"
#include "modules/form4255/layout.h"
#include "modules/form8814/layout.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

struct LineCase {
  const char* program;
  const char* sample;
  const RecordLayout* layout;
  std::size_t record;   // in the sample's list of forms (or records)
  const char* name;     // a line name; for a member off the form, its own name
  const char* caption;  // the start of the printed line; nullptr: not on the form
  std::size_t column;   // where the cell starts, from 1
  std::size_t width = 10;
  std::size_t below = 0;       // the printed line this many lines under the caption
  std::size_t occurrence = 1;  // of the caption on the pages (copy 2 is the second)
};

// Two values of the member's kind that print apart.
json valueOf(FieldKind kind, bool second) {
  switch (kind) {
    case FieldKind::mbfDouble:
    case FieldKind::mbfSingle: return second ? 88.0 : 11.0;
    case FieldKind::flag: return second ? "Z" : "A";
    case FieldKind::text:
    case FieldKind::digits: break;
  }
  return second ? "09/09/09" : "01/01/01";  // a date fits every text field here
}

std::vector<std::string> pageWith(const LineCase& c, const std::string& member, const json& value) {
  json description = sample(c.sample);
  json& list = description.contains("forms") ? description["forms"] : description["records"];
  list.at(c.record)["fields"][member] = value;
  ModuleResult result = runFresh(c.program, description);
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  return linesOf(result.printed);
}

TEST(FormLinesTest, ALineNameFindsTheMemberPrintedOnThatLine) {
  const RecordLayout* const k2210 = &kForm2210Layout;
  const RecordLayout* const k4137 = &kForm4137Layout;
  const RecordLayout* const k4255 = &kForm4255Layout;
  const RecordLayout* const k8814 = &kForm8814Layout;
  const LineCase cases[] = {
      {"QZP2210", "quill.json", k2210, 0, "line1", "1  1989 tax after credits", 70},
      {"QZP2210", "quill.json", k2210, 0, "line12", "12 Enter the smaller", 70},
      // Column (a) has no amount on lines 15 to 17: its line 18 is amount 15.
      {"QZP2210", "quill.json", k2210, 0, "columnA.line14", "14  Est. Paid", 38},
      {"QZP2210", "quill.json", k2210, 0, "columnA.line18", "18  Line 16 minus 17", 38},
      {"QZP2210", "quill.json", k2210, 0, "columnB.line15", "15  Amount from L.21", 49},
      {"QZP2210", "quill.json", k2210, 0, "columnD.line20", "    enter L.13 minus L.18", 71},
      {"QZP2210", "quill.json", k2210, 0, "columnA.line23b", "  b No. days since L.23a", 38, 10, 1},
      {"QZP2210", "quill.json", k2210, 0, "columnD.line25c", "  c Enter (L.25b", 71},
      {"QZP2210", "quill.json", k2210, 0, "line26", "    Form 1041 line 29", 71},
      {"QZP2210", "quill.json", k2210, 0, "amount63", nullptr, 0},

      {"QZP4255", "recapture.json", k4255, 0, "firstProperty.line1", "1  Original rate", 37},
      {"QZP4255", "recapture.json", k4255, 0, "firstProperty.line2", "2  Date property placed", 37},
      {"QZP4255", "recapture.json", k4255, 0, "firstProperty.line3", "3  Cost or other basis", 37},
      {"QZP4255", "recapture.json", k4255, 0, "secondProperty.line8", "   Property . .", 48},
      {"QZP4255", "recapture.json", k4255, 0, "secondProperty.line11", "   (line 7 times line 10)", 48},
      {"QZP4255", "recapture.json", k4255, 0, "secondProperty.kindOfProperty", "    B     ", 13, 56},
      // The second record's first property is column C.
      {"QZP4255", "recapture.json", k4255, 1, "firstProperty.line1", "1  Original rate", 59},
      // The totals come from the second half of the last record.
      {"QZP4255", "recapture.json", k4255, 2, "line12", "12 Add line 11", 70},
      {"QZP4255", "recapture.json", k4255, 2, "line16", "   Enter here and on proper", 70},
      {"QZP4255", "recapture.json", k4255, 2, "firstTotal1", nullptr, 0},
      {"QZP4255", "recapture.json", k4255, 0, "firstAmount10", nullptr, 0},

      {"QZP4137", "tips.json", k4137, 0, "copy1.line1", "   through Jan 10.", 70},
      {"QZP4137", "tips.json", k4137, 0, "copy1.line6", "   subject to social security tax", 56},
      {"QZP4137", "tips.json", k4137, 0, "copy1.line9", "   and on Sch. U below", 70},
      {"QZP4137", "tips.json", k4137, 0, "copy1.line9", "Unreported tips subject", 70},
      {"QZP4137", "tips.json", k4137, 0, "copy2.line10", "10 Multiply line 9", 70, 10, 0, 2},
      {"QZP4137", "tips.json", k4137, 0, "copy2.employerName3", "Names of employers:", 3, 44, 3, 2},

      {"QZP8814", "election.json", k8814, 0, "line1a", "1a Enter your child's", 70},
      {"QZP8814", "election.json", k8814, 0, "line1b", "   on line 1a", 48},
      {"QZP8814", "election.json", k8814, 0, "line2b", "   Form 1099-DIV)", 59},
      {"QZP8814", "election.json", k8814, 0, "line8", "          15% (.15)", 70},
      {"QZP8814", "election.json", k8814, 0, "childName", "Child's Name", 3, 40, 1},
      {"QZP8814", "election.json", k8814, 0, "childSsn", "Child's Name", 60, 11, 1},
      {"QZP8814", "election.json", k8814, 0, "amount12", nullptr, 0},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.name + " in record " + std::to_string(c.record));
    const std::optional<FieldElement> found = c.layout->findElement(c.name);
    ASSERT_TRUE(found);
    const std::string member = elementName(*found->field, found->index);
    if (c.caption == nullptr) {
      EXPECT_EQ(lineOf(*found->field, found->index), kNotOnForm);
    }
    const std::vector<std::string> before = pageWith(c, member, valueOf(found->field->kind, false));
    const std::vector<std::string> after = pageWith(c, member, valueOf(found->field->kind, true));
    if (c.caption == nullptr) {
      EXPECT_EQ(before, after);
      continue;
    }
    ASSERT_EQ(before.size(), after.size());
    const std::string caption = cp437(c.caption);
    std::size_t at = 0;
    for (std::size_t seen = 0; at < before.size(); ++at)
      if (before[at].starts_with(caption) && ++seen == c.occurrence) break;
    ASSERT_LT(at + c.below, before.size()) << "no line starts with the caption";
    const std::string& was = before[at + c.below];
    const std::string& now = after[at + c.below];
    EXPECT_NE(was, now) << was;
    ASSERT_EQ(was.size(), now.size()) << was << "\n" << now;
    for (std::size_t i = 0; i < was.size(); ++i) {
      if (was[i] == now[i]) continue;
      EXPECT_TRUE(i + 1 >= c.column && i + 1 < c.column + c.width)
          << "column " << i + 1 << " changed:\n" << was << "\n" << now;
    }
  }
}

}  // namespace
}  // namespace qz
