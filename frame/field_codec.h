// Reading and writing one field of a record by its kind: the only place that
// knows how text, digit, flag and MBF fields sit in the bytes. The modules
// read through it, QZMAIN writes and dumps through it.
//
// `index` picks the member of a run (from 1; 1 for a single field). Except
// for fieldText, the member must lie inside the record and the field be of
// the kind the function names: anything else is a programming error and
// aborts. A write that returns false has left the record unchanged.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frame/record_layout.h"

namespace qz {

// Text and flag fields, and the raw bytes of any field: one char per byte,
// nothing trimmed; what of the field lies past the end of the record is left
// out.
std::string fieldText(const RecordBytes& record, const FieldSpec& field, int index = 1);

// Any field's bytes, raw.
std::span<const std::uint8_t> fieldBytes(const RecordBytes& record, const FieldSpec& field,
                                         int index);
// Any field: exactly `width` raw bytes; false for another number of bytes.
bool writeFieldBytes(RecordBytes& record, const FieldSpec& field, int index,
                     std::span<const std::uint8_t> bytes);

// Text, flag and digit fields: `bytes` filled on the right with blanks;
// false when longer than the field.
bool writeText(RecordBytes& record, const FieldSpec& field, int index, std::string_view bytes);

// Digit fields: the number as readDigitField reads the text.
int readDigits(const RecordBytes& record, const FieldSpec& field, int index = 1);
// The number as writeDigitField lays it out; false when it does not fit.
bool writeDigits(RecordBytes& record, const FieldSpec& field, int index, long value);
// The number, when writing it gives the field's text back byte for byte.
std::optional<int> exactDigits(const RecordBytes& record, const FieldSpec& field, int index);

// MBF double and single fields.
double readAmount(const RecordBytes& record, const FieldSpec& field, int index = 1);
// False when the value is not finite or beyond the MBF range.
bool writeAmount(RecordBytes& record, const FieldSpec& field, int index, double value);
// The amount, when encoding it gives the field's bytes back (not so for the
// bytes of a non-zero mantissa under a zero exponent, for instance).
std::optional<double> exactAmount(const RecordBytes& record, const FieldSpec& field, int index);

// Every field's default: blanks in text, flag and digit fields, zero bytes
// (the amount 0) elsewhere.
RecordBytes blankRecord(const RecordLayout& layout);

}  // namespace qz
