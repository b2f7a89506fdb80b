// The field codec: every kind written and read back in place, refused writes
// leave the record as it was, and "exact" answers only for bytes a value
// gives back.

#include <gtest/gtest.h>

#include "frame/field_codec.h"

namespace qz {
namespace {

using K = FieldKind;

// The fields lie end to end: name, code and count fill bytes 0 to 8, total 9 to 16, and the two
// rate entries 17 to 20 and 21 to 24. Bytes 25 to 31 of the 32 belong to no field.
constexpr FieldSpec kFields[] = {
    {"name", 0, 5, K::text},       {"code", 5, 1, K::flag},       {"count", 6, 3, K::digits},
    {"total", 9, 8, K::mbfDouble}, {"rate", 17, 4, K::mbfSingle, 2},
};
constexpr RecordLayout kLayout{"Test", "", 32, kFields};
constexpr const FieldSpec& kName = kLayout.field("name");
constexpr const FieldSpec& kCode = kLayout.field("code");
constexpr const FieldSpec& kCount = kLayout.field("count");
constexpr const FieldSpec& kTotal = kLayout.field("total");
constexpr const FieldSpec& kRate = kLayout.field("rate");

TEST(FieldCodecTest, EachKindLandsInItsBytesAndReadsBack) {
  RecordBytes record = blankRecord(kLayout);
  EXPECT_EQ(std::string(record.begin(), record.begin() + 9), std::string(9, ' '));
  // The 23 bytes after the text part start as zeros, which is why rate entry 1, not written below,
  // still reads 0.0.
  EXPECT_EQ(RecordBytes(record.begin() + 9, record.end()), RecordBytes(23, 0));

  ASSERT_TRUE(writeText(record, kName, 1, "Jo"));
  ASSERT_TRUE(writeText(record, kCode, 1, "Y"));
  // The sign takes a place of its own, so -12 fills all three bytes.
  ASSERT_TRUE(writeDigits(record, kCount, 1, -12));
  ASSERT_TRUE(writeAmount(record, kTotal, 1, -1234.5));
  // Entries count from 1; this one starts at byte 17 + 4 = 21.
  ASSERT_TRUE(writeAmount(record, kRate, 2, 0.5));
  EXPECT_EQ(std::string(record.begin(), record.begin() + 9), "Jo   Y-12");
  EXPECT_EQ(fieldText(record, kName), "Jo   ");
  EXPECT_EQ(readDigits(record, kCount), -12);
  EXPECT_EQ(exactDigits(record, kCount, 1), -12);
  EXPECT_EQ(readAmount(record, kTotal), -1234.5);
  EXPECT_EQ(exactAmount(record, kTotal, 1), -1234.5);
  EXPECT_EQ(readAmount(record, kRate, 1), 0.0);
  EXPECT_EQ(readAmount(record, kRate, 2), 0.5);
  // 0.5 as a single: exponent 128, mantissa 0 under the sign bit.
  const std::uint8_t half[] = {0, 0, 0, 0x80};
  EXPECT_TRUE(std::equal(std::begin(half), std::end(half), fieldBytes(record, kRate, 2).begin()));
}

TEST(FieldCodecTest, RefusedWritesLeaveTheRecordUnchanged) {
  RecordBytes record = blankRecord(kLayout);
  // A nonzero total makes a refused write that cleared the field show up in the comparison.
  ASSERT_TRUE(writeAmount(record, kTotal, 1, 7));
  const RecordBytes before = record;
  EXPECT_FALSE(writeText(record, kName, 1, "Joanna"));
  EXPECT_FALSE(writeText(record, kCode, 1, "YN"));
  // Four digits do not fit the three bytes.
  EXPECT_FALSE(writeDigits(record, kCount, 1, 1000));
  EXPECT_FALSE(writeAmount(record, kTotal, 1, 1.0 / 0.0));
  // Finite as a double, but far beyond what the four-byte single can hold.
  EXPECT_FALSE(writeAmount(record, kRate, 1, 1e300));
  const std::uint8_t three[] = {1, 2, 3};
  // Raw bytes must match the entry's width, here four.
  EXPECT_FALSE(writeFieldBytes(record, kRate, 1, three));
  EXPECT_EQ(record, before);
}

TEST(FieldCodecTest, ExactOnlyWhenTheValueGivesTheSameBytesBack) {
  RecordBytes record = blankRecord(kLayout);
  ASSERT_TRUE(writeText(record, kCount, 1, "07"));  // reads as 7, writes back as "7  "
  EXPECT_EQ(readDigits(record, kCount), 7);
  // The answer is empty, not 7, because "07" would come back changed.
  EXPECT_FALSE(exactDigits(record, kCount, 1));
  // A zero exponent is the value 0 whatever the mantissa holds.
  const std::uint8_t dirtyZero[] = {0, 0, 0, 0, 0, 0, 0x12, 0};
  ASSERT_TRUE(writeFieldBytes(record, kTotal, 1, dirtyZero));
  EXPECT_EQ(readAmount(record, kTotal), 0.0);
  // Writing 0.0 back would lose the stray 0x12, so the value alone cannot stand for these bytes.
  EXPECT_FALSE(exactAmount(record, kTotal, 1));
}

}  // namespace
}  // namespace qz
