// Field tables of the fixed-length records. One table per record layout
// serves both the module that reads the record and QZMAIN, which writes and
// dumps it.
//
// A table is checked when it is compiled: every RecordLayout is built by a
// consteval constructor that rejects a table whose fields run past the
// record, overlap or stand out of order, whose widths do not fit their kind,
// or whose names (name1, name2, ... for runs) are not unique. A field named in
// code is found at compile time too (`field`); names that come from data go
// through `findElement`.
//
// Each field or run member of a form's record (one with a form code) carries
// the name of the form line it fills ("line11", "firstProperty.line2"), or
// kNotOnForm for one the module reads and never prints. Data may name a field by either name; the checker holds the
// line names to one per member and to no clash with any other name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

enum class FieldKind {
  text,       // fixed-width text, filled on the right with blanks
  digits,     // a number written as a digit text
  mbfDouble,  // 8-byte MBF real
  mbfSingle,  // 4-byte MBF real
  flag,       // a one-character text
};

// The line name of a field the form never prints.
inline constexpr std::string_view kNotOnForm = "-";

// The table of named codes a field holds, by which a description may give
// it and a dump shows it ("taxpayer" for "T"); none for a field of other
// values. The names of each table are QZMAIN's (description/value_names.h).
enum class CodeTable {
  none,
  owner,          // "T" taxpayer, "S" spouse
  statementType,  // a wage statement's kind, "1" to "12"
  checkBox,       // "1" box a, "2" box b
  filingStatus,   // "1" single to "5" qualifying widow(er)
};

// One field, or with count > 1 a run of equal fields (named name1, name2,
// ... and numbered from 1), each `stride` bytes after the one before; a
// stride of 0 puts them one right after the other. The bytes a stride skips
// belong to no field. `lines` holds one form line name per member (or
// kNotOnForm); empty while a table has no line names yet. `codes` names the
// code table of a field that holds named codes.
struct FieldSpec {
  std::string_view name;
  int offset;
  int width;
  FieldKind kind;
  int count = 1;
  int stride = 0;
  std::span<const std::string_view> lines = {};
  CodeTable codes = CodeTable::none;

  constexpr int step() const { return stride == 0 ? width : stride; }
  constexpr int end() const { return offset + step() * (count - 1) + width; }
  constexpr int offsetOf(int index) const { return offset + step() * (index - 1); }
};

// One field of a run (or the only one of a single field), as a name in data
// such as "amount12" picks it out.
struct FieldElement {
  const FieldSpec* field;
  int index;  // from 1
};

// Why a table is not a valid layout; none when it is.
enum class LayoutProblem {
  none,
  badRecordLength,        // not above 0
  badFormCode,            // neither empty nor three characters
  badCount,               // a run of fewer than one field
  strideBelowWidth,       // run members that would overlap each other
  widthDoesNotFitKind,    // MBF double 8, single 4, flag 1, text and digits at least 1
  fieldOutsideRecord,     // starts before 0 or ends past the record length
  fieldsOutOfOrder,       // a field starts before the one listed ahead of it
  fieldsOverlap,          // a field starts inside the one listed ahead of it
  badName,                // empty, or longer than kMaxFieldName
  duplicateName,          // two fields (or run members) answer to one name
  badLineCount,           // line names given, but not one per member
  badLineName,            // empty, too long, or not letters, digits and dots
  duplicateLineName,      // a line name that another name of the table answers to
  missingLines,           // a form's record with a field that names no line
};

inline constexpr std::size_t kMaxFieldName = 40;

namespace layout_detail {

// A run member's name, "amount" and 12 giving "amount12"; a single field's
// name is its own.
struct ElementName {
  char text[kMaxFieldName + 12] = {};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {text, size}; }
};

constexpr ElementName elementName(const FieldSpec& field, int index) {
  ElementName out;
  for (char c : field.name) out.text[out.size++] = c;
  if (field.count > 1) {
    char digits[12] = {};
    int n = 0;
    for (int rest = index; rest > 0; rest /= 10) digits[n++] = static_cast<char>('0' + rest % 10);
    while (n > 0) out.text[out.size++] = digits[--n];
  }
  return out;
}

// The run member `elementName` names in `field`: 0 when none. Members are
// numbered without leading zeros, so "amount07" is no member of "amount".
constexpr int indexIn(const FieldSpec& field, std::string_view element) {
  if (field.count == 1) return element == field.name ? 1 : 0;
  if (element.size() <= field.name.size() || element.substr(0, field.name.size()) != field.name)
    return 0;
  std::string_view digits = element.substr(field.name.size());
  if (digits[0] == '0' || digits.size() > 9) return 0;
  int index = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    index = index * 10 + (c - '0');
  }
  return index <= field.count ? index : 0;
}

// The position in `fields` of the field `element` names, or fields.size().
constexpr std::size_t positionOf(std::span<const FieldSpec> fields, std::string_view element) {
  std::size_t i = 0;
  while (i < fields.size() && indexIn(fields[i], element) == 0) ++i;
  return i;
}

constexpr std::optional<FieldElement> findByLine(std::span<const FieldSpec> fields,
                                                 std::string_view line) {
  if (line == kNotOnForm) return std::nullopt;
  for (const FieldSpec& f : fields)
    for (std::size_t k = 0; k < f.lines.size(); ++k)
      if (f.lines[k] == line) return FieldElement{&f, static_cast<int>(k) + 1};
  return std::nullopt;
}

// By the field's own name first, then by its form line.
constexpr std::optional<FieldElement> findElement(std::span<const FieldSpec> fields,
                                                  std::string_view element) {
  const std::size_t i = positionOf(fields, element);
  if (i == fields.size()) return findByLine(fields, element);
  return FieldElement{&fields[i], indexIn(fields[i], element)};
}

constexpr bool isLineName(std::string_view line) {
  if (line == kNotOnForm) return true;
  if (line.empty() || line.size() > kMaxFieldName) return false;
  for (char c : line)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'))
      return false;
  return true;
}

constexpr bool widthFitsKind(const FieldSpec& f) {
  switch (f.kind) {
    case FieldKind::mbfDouble: return f.width == 8;
    case FieldKind::mbfSingle: return f.width == 4;
    case FieldKind::flag: return f.width == 1;
    case FieldKind::text:
    case FieldKind::digits: return f.width >= 1;
  }
  return false;
}

// Never defined: reaching one of these while a layout is built at compile
// time fails the build, and the compiler's message names the problem.
void recordLengthIsNotAboveZero();
void formCodeIsNeitherEmptyNorThreeCharacters();
void fieldRunHasFewerThanOneField();
void fieldRunStrideIsBelowItsWidth();
void fieldWidthDoesNotFitItsKind();
void fieldLiesOutsideTheRecord();
void fieldsAreOutOfOrder();
void fieldsOverlap();
void fieldNameIsEmptyOrTooLong();
void twoFieldsHaveOneName();
void layoutHasNoFieldOfThatName();
void lineNamesAreNotOnePerMember();
void lineNameIsEmptyTooLongOrOfOtherCharacters();
void lineNameIsAnotherName();
void formFieldNamesNoLine();

}  // namespace layout_detail

// The first problem of a table, in the order of the fields.
constexpr LayoutProblem layoutProblem(int recordLength, std::string_view formCode,
                                      std::span<const FieldSpec> fields) {
  using namespace layout_detail;
  if (recordLength <= 0) return LayoutProblem::badRecordLength;
  if (!formCode.empty() && formCode.size() != 3) return LayoutProblem::badFormCode;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& f = fields[i];
    if (f.name.empty() || f.name.size() > kMaxFieldName) return LayoutProblem::badName;
    if (f.count < 1) return LayoutProblem::badCount;
    if (f.stride != 0 && f.stride < f.width) return LayoutProblem::strideBelowWidth;
    if (!widthFitsKind(f)) return LayoutProblem::widthDoesNotFitKind;
    if (f.offset < 0 || f.end() > recordLength) return LayoutProblem::fieldOutsideRecord;
    if (i > 0 && f.offset < fields[i - 1].offset) return LayoutProblem::fieldsOutOfOrder;
    if (i > 0 && f.offset < fields[i - 1].end()) return LayoutProblem::fieldsOverlap;
  }
  // Every member must be the one its own name finds first.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    for (int k = 1; k <= fields[i].count; ++k) {
      const ElementName member = elementName(fields[i], k);
      const std::size_t at = positionOf(fields, member.view());
      if (at != i || indexIn(fields[i], member.view()) != k) return LayoutProblem::duplicateName;
    }
  }
  // A line name may repeat its own member's name, and nothing else. Every
  // field of a form's record says where it prints, or that it does not.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& f = fields[i];
    if (f.lines.empty() && !formCode.empty()) return LayoutProblem::missingLines;
    if (f.lines.empty()) continue;
    if (f.lines.size() != static_cast<std::size_t>(f.count)) return LayoutProblem::badLineCount;
    for (int k = 1; k <= f.count; ++k) {
      const std::string_view line = f.lines[static_cast<std::size_t>(k - 1)];
      if (!isLineName(line)) return LayoutProblem::badLineName;
      if (line == kNotOnForm) continue;
      const std::size_t at = positionOf(fields, line);
      if (at != fields.size() && (at != i || indexIn(f, line) != k))
        return LayoutProblem::duplicateLineName;
      const std::optional<FieldElement> byLine = findByLine(fields, line);
      if (byLine->field != &f || byLine->index != k) return LayoutProblem::duplicateLineName;
    }
  }
  return LayoutProblem::none;
}

class RecordLayout {
 public:
  // Only at compile time, and only for a valid table (see LayoutProblem).
  // `fields` must outlive the layout: the tables are constexpr arrays.
  consteval RecordLayout(std::string_view layoutName, std::string_view code, int length,
                         std::span<const FieldSpec> fieldTable)
      : name(layoutName), formCode(code), recordLength(length), fields(fieldTable) {
    using namespace layout_detail;
    switch (layoutProblem(length, code, fieldTable)) {
      case LayoutProblem::none: break;
      case LayoutProblem::badRecordLength: recordLengthIsNotAboveZero(); break;
      case LayoutProblem::badFormCode: formCodeIsNeitherEmptyNorThreeCharacters(); break;
      case LayoutProblem::badCount: fieldRunHasFewerThanOneField(); break;
      case LayoutProblem::strideBelowWidth: fieldRunStrideIsBelowItsWidth(); break;
      case LayoutProblem::widthDoesNotFitKind: fieldWidthDoesNotFitItsKind(); break;
      case LayoutProblem::fieldOutsideRecord: fieldLiesOutsideTheRecord(); break;
      case LayoutProblem::fieldsOutOfOrder: fieldsAreOutOfOrder(); break;
      case LayoutProblem::fieldsOverlap: layout_detail::fieldsOverlap(); break;
      case LayoutProblem::badName: fieldNameIsEmptyOrTooLong(); break;
      case LayoutProblem::duplicateName: twoFieldsHaveOneName(); break;
      case LayoutProblem::badLineCount: lineNamesAreNotOnePerMember(); break;
      case LayoutProblem::badLineName: lineNameIsEmptyTooLongOrOfOtherCharacters(); break;
      case LayoutProblem::duplicateLineName: lineNameIsAnotherName(); break;
      case LayoutProblem::missingLines: formFieldNamesNoLine(); break;
    }
  }

  const std::string_view name;      // "ClientRecord", "Form 2210", ...
  const std::string_view formCode;  // the directory's code; empty for other records
  const int recordLength;
  const std::span<const FieldSpec> fields;

  // The field of that name (a run by its own name, "amount"), found while
  // compiling: a name the table does not have fails the build.
  consteval const FieldSpec& field(std::string_view fieldName) const {
    for (const FieldSpec& f : fields)
      if (f.name == fieldName) return f;
    layout_detail::layoutHasNoFieldOfThatName();
    return fields[0];
  }

  // The field or run member a name from data stands for, by its own name
  // ("amount12", "streetAddress") or its form line ("line12"); empty when
  // the layout has none of that name.
  constexpr std::optional<FieldElement> findElement(std::string_view elementName) const {
    return layout_detail::findElement(fields, elementName);
  }
};

// The name data gives a field or run member: "amount12", "streetAddress".
inline std::string elementName(const FieldSpec& field, int index) {
  return std::string(layout_detail::elementName(field, index).view());
}

// The form line a field or run member fills: a line name, kNotOnForm, or
// empty while its table has no line names.
constexpr std::string_view lineOf(const FieldSpec& field, int index) {
  if (field.lines.empty()) return {};
  return field.lines[static_cast<std::size_t>(index - 1)];
}

using RecordBytes = std::vector<std::uint8_t>;

}  // namespace qz
