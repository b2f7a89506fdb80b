// The client's files: the form directory <base>.FOR (32-byte records; record
// 1 a header, then one entry per form instance) and the return data
// <base>.CLI (512-byte records; record 1 the client's identity, record 2 the
// dependents, the rest one form instance each). Both are only ever read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/field_codec.h"
#include "frame/record_layout.h"
#include "state/shared_state.h"

namespace qz {

inline constexpr int kDirectoryRecordLength = 32;
inline constexpr int kReturnRecordLength = 512;

// Directory records: the same nine fields in the header and in the entries;
// the header keeps directorySize where entries keep instanceNumber.
inline constexpr FieldSpec kDirectoryFields[] = {
    {"formCode", 0, 3, FieldKind::text},
    {"entryFlag", 3, 3, FieldKind::digits},
    {"reserved6", 6, 3, FieldKind::text},
    {"instanceNumber", 9, 3, FieldKind::digits},
    {"dataRecord", 12, 3, FieldKind::digits},
    {"nextEntry", 15, 3, FieldKind::digits},
    {"reserved18", 18, 8, FieldKind::text},
    {"reserved26", 26, 1, FieldKind::text},
    {"reserved27", 27, 5, FieldKind::text},
};
inline constexpr RecordLayout kDirectoryLayout{"FormDirectory", "", kDirectoryRecordLength,
                                               kDirectoryFields};
inline constexpr std::string_view kDirectorySizeField = "instanceNumber";

// Record 1 of the return data: 42 text fields. Fields 13 to 16 are the
// address; 19 the campaign fund answer; the others are the main module's.
inline constexpr FieldSpec kClientRecordFields[] = {
    {"field1", 0, 1, FieldKind::text},      {"field2", 1, 1, FieldKind::text},
    {"field3", 2, 5, FieldKind::text},      {"field4", 7, 3, FieldKind::text},
    {"field5", 10, 15, FieldKind::text},    {"field6", 25, 1, FieldKind::text},
    {"field7", 26, 20, FieldKind::text},    {"field8", 46, 11, FieldKind::text},
    {"field9", 57, 15, FieldKind::text},    {"field10", 72, 1, FieldKind::text},
    {"field11", 73, 20, FieldKind::text},   {"field12", 93, 11, FieldKind::text},
    {"streetAddress", 104, 35, FieldKind::text}, {"city", 139, 20, FieldKind::text},
    {"state", 159, 2, FieldKind::text},     {"zipCode", 161, 10, FieldKind::text},
    {"field17", 171, 14, FieldKind::text},  {"field18", 185, 15, FieldKind::text},
    {"campaignFund", 200, 1, FieldKind::text}, {"field20", 201, 8, FieldKind::text},
    {"field21", 209, 1, FieldKind::text},   {"field22", 210, 1, FieldKind::text},
    {"field23", 211, 15, FieldKind::text},  {"field24", 226, 1, FieldKind::text},
    {"field25", 227, 8, FieldKind::text},   {"field26", 235, 1, FieldKind::text},
    {"field27", 236, 1, FieldKind::text},   {"field28", 237, 15, FieldKind::text},
    {"field29", 252, 1, FieldKind::text},   {"field30", 253, 20, FieldKind::text},
    {"field31", 273, 2, FieldKind::text},   {"field32", 275, 25, FieldKind::text},
    {"field33", 300, 1, FieldKind::text},   {"field34", 301, 11, FieldKind::text},
    {"field35", 312, 11, FieldKind::text},  {"field36", 323, 2, FieldKind::text},
    {"field37", 325, 25, FieldKind::text},  {"field38", 350, 1, FieldKind::text},
    {"field39", 351, 11, FieldKind::text},  {"field40", 362, 11, FieldKind::text},
    {"field41", 373, 2, FieldKind::text},   {"field42", 375, 137, FieldKind::text},
};
inline constexpr RecordLayout kClientRecordLayout{"ClientRecord", "", kReturnRecordLength,
                                                  kClientRecordFields};

// Record 2 of the return data, the dependents: 58 text fields, ten groups of
// five (25, 1, 11, 11 and 2 characters, one group a dependent), then eight
// short fields. Their meaning is the main module's; QZP1040Z reads and trims
// them and prints none.
inline constexpr FieldSpec kDependentsFields[] = {
    {"field1", 0, 25, FieldKind::text},     {"field2", 25, 1, FieldKind::text},
    {"field3", 26, 11, FieldKind::text},    {"field4", 37, 11, FieldKind::text},
    {"field5", 48, 2, FieldKind::text},     {"field6", 50, 25, FieldKind::text},
    {"field7", 75, 1, FieldKind::text},     {"field8", 76, 11, FieldKind::text},
    {"field9", 87, 11, FieldKind::text},    {"field10", 98, 2, FieldKind::text},
    {"field11", 100, 25, FieldKind::text},  {"field12", 125, 1, FieldKind::text},
    {"field13", 126, 11, FieldKind::text},  {"field14", 137, 11, FieldKind::text},
    {"field15", 148, 2, FieldKind::text},   {"field16", 150, 25, FieldKind::text},
    {"field17", 175, 1, FieldKind::text},   {"field18", 176, 11, FieldKind::text},
    {"field19", 187, 11, FieldKind::text},  {"field20", 198, 2, FieldKind::text},
    {"field21", 200, 25, FieldKind::text},  {"field22", 225, 1, FieldKind::text},
    {"field23", 226, 11, FieldKind::text},  {"field24", 237, 11, FieldKind::text},
    {"field25", 248, 2, FieldKind::text},   {"field26", 250, 25, FieldKind::text},
    {"field27", 275, 1, FieldKind::text},   {"field28", 276, 11, FieldKind::text},
    {"field29", 287, 11, FieldKind::text},  {"field30", 298, 2, FieldKind::text},
    {"field31", 300, 25, FieldKind::text},  {"field32", 325, 1, FieldKind::text},
    {"field33", 326, 11, FieldKind::text},  {"field34", 337, 11, FieldKind::text},
    {"field35", 348, 2, FieldKind::text},   {"field36", 350, 25, FieldKind::text},
    {"field37", 375, 1, FieldKind::text},   {"field38", 376, 11, FieldKind::text},
    {"field39", 387, 11, FieldKind::text},  {"field40", 398, 2, FieldKind::text},
    {"field41", 400, 25, FieldKind::text},  {"field42", 425, 1, FieldKind::text},
    {"field43", 426, 11, FieldKind::text},  {"field44", 437, 11, FieldKind::text},
    {"field45", 448, 2, FieldKind::text},   {"field46", 450, 25, FieldKind::text},
    {"field47", 475, 1, FieldKind::text},   {"field48", 476, 11, FieldKind::text},
    {"field49", 487, 11, FieldKind::text},  {"field50", 498, 2, FieldKind::text},
    {"field51", 500, 2, FieldKind::text},   {"field52", 502, 2, FieldKind::text},
    {"field53", 504, 2, FieldKind::text},   {"field54", 506, 1, FieldKind::text},
    {"field55", 507, 2, FieldKind::text},   {"field56", 509, 1, FieldKind::text},
    {"field57", 510, 1, FieldKind::text},   {"field58", 511, 1, FieldKind::text},
};
inline constexpr RecordLayout kDependentsLayout{"Dependents", "", kReturnRecordLength,
                                                kDependentsFields};

// The records of the return data that every client has.
inline constexpr int kClientRecordNumber = 1;      // kClientRecordLayout
inline constexpr int kDependentsRecordNumber = 2;  // kDependentsLayout

// A client file is a regular file inside the client's folder, of no more
// than the format holds: the directory names records in fields of three
// digits, so the directory and the return data have at most 999 records,
// and perhaps a partial one after them. The notepad has no records; it may
// be long, up to 1 GiB. Anything else is reported (75) before it is read.
inline constexpr int kMaxClientFileRecords = 999;
inline constexpr long long maxClientFileBytes(int recordLength) {
  return (kMaxClientFileRecords + 1LL) * recordLength - 1;
}
inline constexpr long long kMaxNotepadBytes = 1LL << 30;

std::string directoryPath(const std::string& baseName);   // <base>.FOR
std::string returnDataPath(const std::string& baseName);  // <base>.CLI
std::string notepadPath(const std::string& baseName);     // <base>.Not

// A file of fixed-length records, opened read-only (see openReadOnlyAnyCase
// for the letter case of its name) as a client file (above) and read whole
// when it is made, in one read: a client file is small (bounded above), and
// a module reads many of its records. Every failure is a RunTimeError.
class RecordFile {
 public:
  RecordFile(const std::string& path, int recordLength);  // 53 when missing
  // The file as already opened: `fd` (open, read-only, a regular file of
  // `size` bytes) is read and closed.
  RecordFile(const std::string& path, int recordLength, int fd, long long size);
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Record n (from 1): 63 for n below 1; 62 when the file ends before the
  // record does, a partly present record included.
  RecordBytes read(int recordNumber) const;
  long recordCount() const;  // whole records in the file

 private:
  void readWhole(int fd, long long size);

  std::string path_;
  int recordLength_;
  RecordBytes bytes_;  // the whole file
};

// The client's return data, <base>.CLI.
class ReturnData : public RecordFile {
 public:
  explicit ReturnData(const std::string& baseName)
      : RecordFile(returnDataPath(baseName), kReturnRecordLength) {}
};

struct DirectoryMatch {
  int instanceNumber;
  int dataRecord;
  int directoryRecord;
};

struct FormEntries {
  bool found = false;
  int count = 0;           // matching entries seen
  int dataRecord = 0;      // of the last match
  int instanceNumber = 0;  // of the last match: the number of instances
  std::vector<DirectoryMatch> matches;  // in the order the walk met them
};

// Walks the directory for `code` (all three characters): from record 2 on,
// each match continues at its nextEntry (0 ends the walk), every other record
// at the next one. A missing or empty directory has no entries; the walk
// stops after directorySize steps, so a looping chain ends.
FormEntries findFormEntries(const std::string& baseName, std::string_view code);

// Every record from 2 to directorySize in order, nextEntry not followed.
FormEntries scanFormEntries(const std::string& baseName, std::string_view code);

// The run of MBF amounts `field` decoded, indexed from 1 ([0] stays 0).
// With zeroBelowCent an amount whose absolute value is below the single
// 0.01 becomes exactly 0.
std::vector<double> unpackAmounts(const RecordBytes& record, const FieldSpec& field,
                                  bool zeroBelowCent);

// The text of a field with its trailing blanks cut off through the library's
// trimmedLength.
std::string trimmedField(SharedState& state, const RecordBytes& record, const FieldSpec& field);

struct ClientAddress {
  std::string line1;  // street address
  std::string line2;  // city, ", ", state, " ", ZIP code
};
ClientAddress clientAddress(SharedState& state, const RecordBytes& clientRecord);

}  // namespace qz
