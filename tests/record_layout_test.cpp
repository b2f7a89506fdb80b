// Layout tables: the compile-time checker refuses each kind of broken table
// (checked here while compiling), and names from data find run members.

#include <gtest/gtest.h>

#include "frame/client_files.h"
#include "modules/form2210/layout.h"
#include "modules/form8615/layout.h"

namespace qz {
namespace {

using K = FieldKind;
using P = LayoutProblem;

// Each case gives only the values it is about; the defaults are a 16-byte record with no form
// code. It is constexpr so that the static_asserts below can call it, which makes a wrong answer
// stop the build instead of failing a test run.
constexpr P problemOf(std::initializer_list<FieldSpec> fields, int recordLength = 16,
                      std::string_view formCode = "") {
  // The span only borrows the initializer list's array, which lives until the end of the calling
  // expression, so a result must not refer back to the fields.
  return layoutProblem(recordLength, formCode, std::span(fields.begin(), fields.size()));
}

// The widths 8 + 4 + 1 + 2 + 1 fill the 16 bytes exactly: a field may end right at the record's
// end.
static_assert(problemOf({{"a", 0, 8, K::mbfDouble}, {"b", 8, 4, K::mbfSingle},
                         {"c", 12, 1, K::flag}, {"d", 13, 2, K::digits}, {"e", 15, 1, K::text}}) ==
              P::none);
static_assert(problemOf({{"a", 0, 4, K::text}}, 0) == P::badRecordLength);
static_assert(problemOf({{"a", 0, 4, K::text}}, 16, "ET") == P::badFormCode);
static_assert(problemOf({{"a", 0, 4, K::text, 0}}) == P::badCount);
static_assert(problemOf({{"a", 0, 8, K::mbfDouble, 2, 4}}) == P::strideBelowWidth);
// Members start at 0, 8 and 16, and the last ends at 20, not 24, because the stride's padding is
// not counted after the final member. So b may sit at 20, while at 19 it would hit the last
// member.
static_assert(problemOf({{"a", 0, 4, K::mbfSingle, 3, 8}, {"b", 20, 1, K::flag}}, 21) == P::none);
static_assert(problemOf({{"a", 0, 4, K::mbfSingle, 3, 8}, {"b", 19, 1, K::flag}}, 21) ==
              P::fieldsOverlap);
static_assert(problemOf({{"a", 0, 4, K::mbfDouble}}) == P::widthDoesNotFitKind);
static_assert(problemOf({{"a", 0, 8, K::mbfSingle}}) == P::widthDoesNotFitKind);
static_assert(problemOf({{"a", 0, 2, K::flag}}) == P::widthDoesNotFitKind);
// Text and digits take various widths, but not zero.
static_assert(problemOf({{"a", 0, 0, K::text}}) == P::widthDoesNotFitKind);
static_assert(problemOf({{"a", 0, 0, K::digits}}) == P::widthDoesNotFitKind);
static_assert(problemOf({{"a", 10, 8, K::mbfDouble}}) == P::fieldOutsideRecord);
// Without a stride the members are packed: three of 8 bytes need 24, more than the record's 16.
static_assert(problemOf({{"a", 0, 8, K::mbfDouble, 3}}) == P::fieldOutsideRecord);
static_assert(problemOf({{"a", -1, 1, K::text}}) == P::fieldOutsideRecord);
// These two do not overlap; the table is refused because its rows must follow the order of their
// offsets.
static_assert(problemOf({{"a", 8, 1, K::text}, {"b", 0, 1, K::text}}) == P::fieldsOutOfOrder);
static_assert(problemOf({{"a", 0, 4, K::text}, {"b", 3, 1, K::text}}) == P::fieldsOverlap);
static_assert(problemOf({{"", 0, 1, K::text}}) == P::badName);
static_assert(problemOf({{"a", 0, 1, K::text}, {"a", 1, 1, K::text}}) == P::duplicateName);
// A single field that answers to a run member's name, and two runs whose
// members meet ("a11" is member 11 of a and member 1 of a1).
static_assert(problemOf({{"a", 0, 1, K::flag, 3}, {"a2", 3, 1, K::flag}}) == P::duplicateName);
static_assert(problemOf({{"a", 0, 1, K::flag, 11}, {"a1", 11, 1, K::flag, 2}}) == P::duplicateName);
// With ten members the run stops at a10, so "a11" belongs to a1 alone. Byte 10 is left unused,
// which is allowed.
static_assert(problemOf({{"a", 0, 1, K::flag, 10}, {"a1", 11, 1, K::flag, 2}}, 16) == P::none);

// Line names: one per member, of letters, digits and dots, and answering to
// nothing else in the table (a line may repeat its own member's name).
constexpr std::string_view kTwoLines[] = {"line1", "line2"};
constexpr std::string_view kOneLine[] = {"line1"};
constexpr std::string_view kOwnName[] = {"b"};
constexpr std::string_view kOtherName[] = {"a1"};
// The marker holds the place of a member without a line, so the list still has one entry per
// member.
constexpr std::string_view kNotPrinted[] = {"line1", kNotOnForm};
constexpr std::string_view kBadLine[] = {"line 1"};
static_assert(problemOf({{"a", 0, 1, K::flag, 2, 0, kTwoLines}}) == P::none);
static_assert(problemOf({{"a", 0, 1, K::flag, 2, 0, kNotPrinted}, {"b", 2, 1, K::flag, 1, 0, kOwnName}}) ==
              P::none);
static_assert(problemOf({{"a", 0, 1, K::flag, 2, 0, kOneLine}}) == P::badFormLineCount);
static_assert(problemOf({{"a", 0, 1, K::flag, 1, 0, kBadLine}}) == P::badFormLineName);
// "a1" is already the name of the first member of run a, so b cannot use it as a line name.
static_assert(problemOf({{"a", 0, 1, K::flag, 2}, {"b", 2, 1, K::flag, 1, 0, kOtherName}}) ==
              P::duplicateFormLineName);
static_assert(problemOf({{"a", 0, 1, K::flag, 1, 0, kOneLine}, {"b", 1, 1, K::flag, 1, 0, kOneLine}}) ==
              P::duplicateFormLineName);
// A table with a form code needs lines for b too; the tables above without a code pass with none.
static_assert(problemOf({{"a", 0, 1, K::flag, 1, 0, kOneLine}, {"b", 1, 1, K::flag}}, 16, "ET ") ==
              P::missingFormLines);

// Lookup by a name in code happens while compiling.
static_assert(kForm2210Layout.field("flag").offset == 504);
static_assert(kDirectoryLayout.field(kDirectorySizeField).offset == 9);

TEST(RecordLayoutTest, NamesFromDataFindTheFieldOrRunMember) {
  const struct {
    std::string_view name;
    // A null field marks a name that must not be found; its index is then not compared.
    const FieldSpec* field;
    int index;
  } cases[] = {
      {"amount1", &kForm2210Fields[0], 1},    {"amount63", &kForm2210Fields[0], 63},
      {"flag8", &kForm2210Fields[1], 8},      {"amount64", nullptr, 0},
      {"amount0", nullptr, 0},                {"amount01", nullptr, 0},
      {"amount", nullptr, 0},                 {"amount1x", nullptr, 0},
      {"", nullptr, 0},                       {"Amount1", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    std::optional<FieldElement> found = kForm2210Layout.findElement(c.name);
    ASSERT_EQ(found.has_value(), c.field != nullptr);
    if (!found) continue;
    // Pointers are compared, so the lookup must return the table's own row and not an equal copy.
    EXPECT_EQ(found->field, c.field);
    EXPECT_EQ(found->index, c.index);
    // The name must survive the round trip. "amount01" is refused above, as it would be a second
    // spelling of "amount1".
    EXPECT_EQ(elementName(*found->field, found->index), c.name);
  }
  constexpr FieldSpec kLined[] = {{"amount", 0, 8, K::mbfDouble, 2, 0, kNotPrinted}};
  EXPECT_EQ(layout_detail::findElement(kLined, "line1")->index, 1);
  EXPECT_EQ(layout_detail::findElement(kLined, "amount2")->index, 2);
  // The marker can stand for several members, so looking it up must find nothing, even though it
  // is in the list.
  EXPECT_FALSE(layout_detail::findElement(kLined, kNotOnForm));
  EXPECT_EQ(formLineOf(kLined[0], 2), kNotOnForm);
  std::optional<FieldElement> single = kForm8615Layout.findElement("parentName");
  ASSERT_TRUE(single);
  // A field found by its bare name counts as member 1, whereas the bare name of a run, such as
  // "amount", is refused.
  EXPECT_EQ(single->index, 1);
  EXPECT_EQ(single->field->offset, 161);
}

}  // namespace
}  // namespace qz
