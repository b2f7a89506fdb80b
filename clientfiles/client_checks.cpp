/*
 * Builds a list of readable findings from two files held whole in memory, the directory and the
 * return data. clientWarnings checks return data record 1 by the client layout, then walks the
 * directory entries, and an entry that names a usable record sends it through checkRecord with the
 * layout of its form. The findings gather in one vector in that order, and only at the end are
 * they converted, escaped and cut to the limit.
 */
#include "clientfiles/client_checks.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "platform/message_text.h"
#include "frame/amount_format.h"
#include "frame/client_files.h"
#include "description/field_words.h"
#include "frame/field_codec.h"
#include "platform/cp437.h"
#include "description/client_file_io.h"
#include "description/form_layouts.h"
#include "description/record_description.h"

namespace qz {
namespace {

// The first control byte of a text (NUL aside: unused fields of the old
// package's files hold zeros), or 0.
unsigned char controlByteIn(const std::string& text) {
  // Bytes from 0x80 up pass: in code page 437 they are printable characters.
  for (unsigned char c : text)
    if ((c > 0 && c < 0x20) || c == 0x7F) return c;
  return 0;
}

// Seventeen significant digits tell any two doubles apart, so a value just past the limit is not
// shown rounded to it.
std::string amountText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The findings of one record by its layout.
void checkRecord(const RecordBytes& record, const RecordLayout& layout, const std::string& where,
                 std::vector<std::string>& out) {
  for (const FieldSpec& field : layout.fields) {
    for (int k = 1; k <= field.count; ++k) {
      const std::string name = describedName(field, k);
      if (field.kind == FieldKind::mbfDouble || field.kind == FieldKind::mbfSingle) {
        const double value = readAmount(record, field, k);
        // NaN compares false with everything, so only the isfinite test catches it. The limit
        // itself counts as too wide, on either side of zero: 99999999.5 and -100000000 are
        // reported, 99999999.25 is not.
        if (!std::isfinite(value) || std::fabs(value) >= kWidestPrintableAmount) {
          // What the form prints in place of the column: "%" and the digits.
          const bool narrowed = field.kind == FieldKind::mbfSingle || printsNarrowed(layout);
          std::string printed = formatAmount(value, kStandardPattern, kNegativePattern, narrowed);
          // Drops the blanks that pad the number to its column, so that it reads as part of the
          // sentence.
          printed.erase(0, printed.find_first_not_of(' '));
          out.push_back(where + " " + name + " holds " + amountText(value) +
                        ", wider than any form's amount column: it prints as " + printed);
        }
      } else if (field.kind == FieldKind::text || field.kind == FieldKind::flag) {
        // Only the first control byte is named, so a field gives at most one line however many it
        // holds.
        if (unsigned char c = controlByteIn(fieldText(record, field, k))) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "0x%02X", c);
          out.push_back(where + " " + name + " holds the control byte " + hex +
                        ", not printable text");
        }
      }
    }
  }
}

}  // namespace

std::vector<std::string> clientWarnings(const std::string& baseName) {
  std::vector<std::string> found;
  const std::optional<std::string> directory = readWholeFile(directoryPath(baseName), FileKind::directory);
  const std::optional<std::string> data = readWholeFile(returnDataPath(baseName), FileKind::returnData);
  // Division drops a partial record at the end. A missing file counts as zero records, so every
  // entry then fails the range test below and data is not dereferenced.
  const std::size_t dataRecords = data ? data->size() / kReturnRecordLength : 0;
  const std::string dataName = returnDataPath(baseName);

  if (data && dataRecords >= 1)
    checkRecord(recordOf(*data, 1, kReturnRecordLength), kClientRecordLayout,
                dataName + " record 1 (the client record)", found);
  if (directory) {
    const std::string directoryName = directoryPath(baseName);
    const std::size_t entries = directory->size() / kDirectoryRecordLength;
    std::map<int, std::size_t> entryOfRecord;  // the first entry naming each record
    // Records count from 1 and the form entries begin at record 2, so a directory of one record or
    // none is passed over.
    for (std::size_t r = 2; r <= entries; ++r) {
      const RecordBytes entry = recordOf(*directory, r, kDirectoryRecordLength);
      const std::string code = fieldText(entry, kDirectoryLayout.field("formCode"));
      const RecordLayout* layout = formLayout(code);
      if (!layout) continue;  // not a form the system prints
      const int number = readDigits(entry, kDirectoryLayout.field("dataRecord"));
      const std::string where = directoryName + " entry " + std::to_string(r) + " (" +
                                std::string(layout->name) + ")";
      // The first half is needed for 0, which the second would let through. With 5 records, 0 and
      // 6 are reported here.
      if (number < 1 || static_cast<std::size_t>(number) > dataRecords) {
        found.push_back(where + " names return data record " + std::to_string(number) + ", but " +
                        dataName + " holds " + std::to_string(dataRecords) + " records");
        continue;
      }
      // A failed emplace keeps the earlier entry. If entries 2, 4 and 7 all name record 3, then 4
      // and 7 are each reported against entry 2, and the record's fields are checked once, by
      // entry 2's layout.
      if (auto [it, first] = entryOfRecord.emplace(number, r); !first) {
        found.push_back(where + " names return data record " + std::to_string(number) +
                        ", as entry " + std::to_string(it->second) + " does");
        continue;
      }
      checkRecord(recordOf(*data, static_cast<std::size_t>(number), kReturnRecordLength), *layout,
                  dataName + " record " + std::to_string(number) + " (" +
                      std::string(layout->name) + ")",
                  found);
    }
  }
  for (std::string& line : found) line = escapedControls(cp437ToUtf8(line));
  // The surplus is counted before the list is cut: 23 findings become 20 lines and "and 3 more",
  // while exactly 20 stay as they are.
  if (found.size() > kMaxClientWarnings) {
    const std::size_t more = found.size() - kMaxClientWarnings;
    found.resize(kMaxClientWarnings);
    found.push_back("and " + std::to_string(more) + " more");
  }
  return found;
}

}  // namespace qz
