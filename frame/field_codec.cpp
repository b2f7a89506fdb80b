/*
 * Turns the fields of a record's byte buffer into text, numbers and amounts and back. Apart from
 * fieldText and blankRecord, access goes through memberAt, which checks index, kind and bounds
 * before a byte is touched and yields the member's position. The digit functions are built on the
 * text ones, and the two exact functions decode a field, encode the result again and compare, to
 * tell whether the stored bytes survive the round trip.
 */
#include "frame/field_codec.h"

#include <algorithm>
#include <cstring>
#include <source_location>
#include <string>

#include "frame/digit_field.h"
#include "frame/mbf.h"
#include "platform/check.h"

namespace qz {
namespace {

bool isAmount(FieldKind kind) { return kind == FieldKind::mbfDouble || kind == FieldKind::mbfSingle; }

[[noreturn]] void misuse(const FieldSpec& field, const char* problem,
                         std::source_location where = std::source_location::current()) {
  // The default argument of where is evaluated at the call of misuse, so the abort names the line
  // in memberAt where the check failed, not this one.
  programmingError("field " + std::string(field.name) + ": " + problem, where);
}

enum class Use { text, amount, raw };

// The member's first byte, after checking the preconditions.
std::size_t memberAt(std::size_t recordSize, const FieldSpec& field, int index, Use use) {
  if (index < 1 || index > field.count) misuse(field, "no such member");
  // Both sides must agree: an amount field needs Use::amount, and any other kind needs Use::text.
  // Raw access skips the test because it gives the bytes no meaning.
  if (use != Use::raw && isAmount(field.kind) != (use == Use::amount))
    misuse(field, "used as a field of another kind");
  const std::size_t at = static_cast<std::size_t>(field.offsetOf(index));
  // Ending exactly at the record's end is allowed: a 4-byte member at offset 6 fits a 10-byte
  // record, at offset 7 it aborts.
  if (at + static_cast<std::size_t>(field.width) > recordSize)
    misuse(field, "lies past the end of the record");
  return at;
}

}  // namespace

std::string fieldText(const RecordBytes& record, const FieldSpec& field, int index) {
  std::size_t at = static_cast<std::size_t>(field.offsetOf(index));
  std::size_t width = static_cast<std::size_t>(field.width);
  // The lenient reader: a short record gives a short or empty text instead of an abort. With 10
  // bytes, a field of width 5 at offset 8 yields 2 characters, at offset 10 none.
  if (at >= record.size()) return std::string();
  if (at + width > record.size()) width = record.size() - at;
  return std::string(reinterpret_cast<const char*>(record.data()) + at, width);
}

std::span<const std::uint8_t> fieldBytes(const RecordBytes& record, const FieldSpec& field,
                                         int index) {
  const std::size_t at = memberAt(record.size(), field, index, Use::raw);
  return {record.data() + at, static_cast<std::size_t>(field.width)};
}

bool writeFieldBytes(RecordBytes& record, const FieldSpec& field, int index,
                     std::span<const std::uint8_t> bytes) {
  const std::size_t at = memberAt(record.size(), field, index, Use::raw);
  // The size must match exactly, since raw bytes have no neutral filler; the test comes before the
  // copy so that a refusal changes nothing.
  if (bytes.size() != static_cast<std::size_t>(field.width)) return false;
  std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

bool writeText(RecordBytes& record, const FieldSpec& field, int index, std::string_view bytes) {
  const std::size_t at = memberAt(record.size(), field, index, Use::text);
  const std::size_t width = static_cast<std::size_t>(field.width);
  if (bytes.size() > width) return false;
  std::memcpy(record.data() + at, bytes.data(), bytes.size());
  // Overwrites what an earlier, longer text left behind: "AB" in a field of width 5 is followed by
  // three blanks.
  std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(at + bytes.size()), width - bytes.size(),
              std::uint8_t{' '});
  return true;
}

int readDigits(const RecordBytes& record, const FieldSpec& field, int index) {
  // Called only for its checks; the position is dropped. Without it fieldText would quietly
  // shorten a field that runs past the record.
  memberAt(record.size(), field, index, Use::text);
  return readDigitField(fieldText(record, field, index));
}

bool writeDigits(RecordBytes& record, const FieldSpec& field, int index, long value) {
  std::string text = writeDigitField(value, static_cast<std::size_t>(field.width));
  // An empty text means the number does not fit the width, and the record is then not touched.
  return !text.empty() && writeText(record, field, index, text);
}

std::optional<int> exactDigits(const RecordBytes& record, const FieldSpec& field, int index) {
  const std::string text = fieldText(record, field, index);
  const int number = readDigits(record, field, index);
  // Compares the text, not the number, because differently laid out texts can read as the same
  // number.
  if (writeDigitField(number, static_cast<std::size_t>(field.width)) != text) return std::nullopt;
  return number;
}

double readAmount(const RecordBytes& record, const FieldSpec& field, int index) {
  const std::uint8_t* bytes = record.data() + memberAt(record.size(), field, index, Use::amount);
  return field.kind == FieldKind::mbfDouble ? decodeMbfDouble(bytes) : decodeMbfSingle(bytes);
}

bool writeAmount(RecordBytes& record, const FieldSpec& field, int index, double value) {
  std::uint8_t* bytes = record.data() + memberAt(record.size(), field, index, Use::amount);
  return field.kind == FieldKind::mbfDouble ? encodeMbfDouble(value, bytes)
                                            : encodeMbfSingle(value, bytes);
}

std::optional<double> exactAmount(const RecordBytes& record, const FieldSpec& field, int index) {
  const double value = readAmount(record, field, index);
  const std::span<const std::uint8_t> stored = fieldBytes(record, field, index);
  RecordBytes again(stored.size(), 0);
  // Describes the same field as a single member at offset 0, so that it can be encoded into the
  // scratch buffer, which is just one member long. The caller's record is only read.
  const FieldSpec alone{field.name, 0, field.width, field.kind};
  if (!writeAmount(again, alone, 1, value) || !std::equal(again.begin(), again.end(), stored.begin()))
    return std::nullopt;
  return value;
}

RecordBytes blankRecord(const RecordLayout& layout) {
  RecordBytes record(static_cast<std::size_t>(layout.recordLength), 0);
  // Amount fields are skipped because the record starts out as zero bytes, which already mean the
  // amount 0. Bytes that belong to no field stay zero too.
  for (const FieldSpec& f : layout.fields)
    if (!isAmount(f.kind))
      for (int k = 1; k <= f.count; ++k)
        std::fill_n(record.begin() + f.offsetOf(k), f.width, std::uint8_t{' '});
  return record;
}

}  // namespace qz
