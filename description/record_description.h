// One fixed-length record as a description gives it: {"fields": {name:
// value, ...}, "filler": hex}. A field is named by the form line it fills
// ("line12") or by its position ("amount12"), not by both at once; a dump
// names it by its line where it has one. Texts are strings, digit fields
// numbers or the text as stored, amounts numbers or {"mbf": hex} where a
// number would not give the same bytes back; a text field with named codes
// (description/value_names.h) may be given, and is dumped, by its code's name.
// "filler" holds the bytes no field covers, in order.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/record_layout.h"

namespace qz {

// The record `fields` (an object, or null for none) and `filler` (null for
// zero bytes) describe; fields not given are blank texts and amounts 0.
// Throws Refusal naming `where` and the field. What would print
// otherwise than given goes to `warnings` when given
// (description/description_warnings.h).
// Whether a field or run member has a form line (neither kNotOnForm nor
// a table without line names).
bool hasLineName(const FieldSpec& field, int index);

// The name a dump gives a field or run member: its line where it has one,
// else its position name.
std::string describedName(const FieldSpec& field, int index);

RecordBytes encodeRecord(const RecordLayout& layout, const nlohmann::json& fields,
                         const nlohmann::json* filler, const std::string& where,
                         std::vector<std::string>* warnings = nullptr);

// {"fields": ..., "filler": ...} such that encodeRecord gives `record` back
// byte for byte; "filler" only when some uncovered byte is not 0. `record`
// holds layout.recordLength bytes.
nlohmann::json decodeRecord(const RecordLayout& layout, const RecordBytes& record);

}  // namespace qz
