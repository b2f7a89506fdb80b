// Field tables of the fixed-length records. One table per record layout
// serves both the module that reads the record and QZMAIN, which writes and
// dumps it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qz {

enum class FieldKind {
  text,       // fixed-width text, filled on the right with blanks
  digits,     // a number written as a digit text
  mbfDouble,  // 8-byte MBF real
  mbfSingle,  // 4-byte MBF real
  flag,       // a one-character text
};

// One field, or with count > 1 a run of equal fields one after the other
// (named name1, name2, ... and numbered from 1).
struct FieldSpec {
  std::string_view name;
  int offset;
  int width;
  FieldKind kind;
  int count = 1;

  int end() const { return offset + width * count; }
  int offsetOf(int index) const { return offset + width * (index - 1); }
};

struct RecordLayout {
  std::string_view name;      // "ClientRecord", "Form 2210", ...
  std::string_view formCode;  // the directory's code; empty for other records
  int recordLength;
  std::span<const FieldSpec> fields;

  // The field of that name; aborts when the table has none (a programming
  // error, not a data error).
  const FieldSpec& field(std::string_view fieldName) const;
};

using RecordBytes = std::basic_string<std::uint8_t>;

// The field's raw bytes as a text (one char per byte, nothing trimmed).
std::string fieldText(const RecordBytes& record, const FieldSpec& field, int index = 1);

}  // namespace qz
