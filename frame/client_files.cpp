/*
 * Reads a client's fixed-length record files and turns their records into form entries, amounts
 * and address text. Both directory searches run through walkDirectory and differ only in whether a
 * match jumps to its nextEntry. Failures surface as RunTimeError, except that a missing or empty
 * directory gives an empty result. Trimming passes through SharedState, so each trimmed field
 * overwrites the text and length left by the one before.
 */
#include "frame/client_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errors/run_time_error.h"
#include "platform/files.h"
#include "qzlib/qzlib.h"

namespace qz {

std::string directoryPath(const std::string& baseName) { return baseName + ".FOR"; }
std::string returnDataPath(const std::string& baseName) { return baseName + ".CLI"; }
std::string notepadPath(const std::string& baseName) { return baseName + ".Not"; }

namespace {

// Hands a failure back instead of throwing, so walkDirectory can tell ENOENT from other errors.
// For 32-byte records the size limit is 1000 * 32 - 1 = 31999 bytes.
OpenedFile openRecordFile(const std::string& path, int recordLength) {
  return openDataFile(path, maxClientFileBytes(recordLength), /*insideFolder=*/true);
}

}  // namespace

RecordFile::RecordFile(const std::string& path, int recordLength)
    : path_(path), recordLength_(recordLength) {
  OpenedFile opened = openRecordFile(path, recordLength);
  if (opened.errorNumber != 0) throw RunTimeError(opened.errorNumber, opened.detail);
  fd_ = opened.fd;
}

RecordFile::RecordFile(const std::string& path, int recordLength, int fd)
    : path_(path), recordLength_(recordLength), fd_(fd) {}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

long RecordFile::recordCount() const {
  struct stat info;
  if (::fstat(fd_, &info) != 0) throw RunTimeError(err::fromErrno(errno), "cannot read " + path_);
  // Integer division leaves out a partial last record: 1100 bytes of 512-byte records count as 2.
  return static_cast<long>(info.st_size / recordLength_);
}

RecordBytes RecordFile::read(int recordNumber) const {
  if (recordNumber < 1)
    throw RunTimeError(err::kBadRecordNumber,
                       "record " + std::to_string(recordNumber) + " of " + path_);
  RecordBytes record(static_cast<std::size_t>(recordLength_), 0);
  // Widened to off_t before multiplying, so the product is not computed in int. Record 3 of 512
  // bytes starts at 1024.
  off_t at = static_cast<off_t>(recordNumber - 1) * recordLength_;
  std::size_t done = 0;
  while (done < record.size()) {
    // A read may deliver only part of the record, so the loop asks for the rest from where it
    // stopped. Giving pread the offset leaves the descriptor's file position alone, so reads don't
    // depend on their order.
    ssize_t n = ::pread(fd_, record.data() + done, record.size() - done,
                        at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw RunTimeError(err::fromErrno(errno), "cannot read " + path_);
    if (n == 0)
      throw RunTimeError(err::kInputPastEnd,
                         "record " + std::to_string(recordNumber) + " is past the end of " + path_);
    done += static_cast<std::size_t>(n);
  }
  return record;
}

namespace {

FormEntries walkDirectory(const std::string& baseName, std::string_view code, bool followChain) {
  FormEntries result;
  const std::string path = directoryPath(baseName);
  OpenedFile opened = openRecordFile(path, kDirectoryRecordLength);
  if (opened.errorNumber != 0) {
    // A client without a directory is a client without forms.
    if (opened.osError == ENOENT) return result;
    throw RunTimeError(opened.errorNumber, opened.detail);
  }
  // Opened once: the walk reads through the same descriptor.
  const RecordFile directory(path, kDirectoryRecordLength, opened.fd);
  // Empty means no forms: judged by the file opened, whatever its letter
  // case, not by the name as given.
  struct stat info;
  // Without this test, reading the header of an empty file would throw kInputPastEnd.
  if (::fstat(opened.fd, &info) == 0 && info.st_size == 0) return result;

  // The size counts the header too: with 4, the entries are records 2 to 4.
  const int directorySize =
      readDigits(directory.read(1), kDirectoryLayout.field(kDirectorySizeField));
  const FieldSpec& codeField = kDirectoryLayout.field("formCode");
  int record = 2;
  // Each step examines one record; a walk longer than the directory is a
  // chain that loops back on itself.
  for (int steps = 0; record <= directorySize && steps < directorySize; ++steps) {
    RecordBytes entry = directory.read(record);
    if (fieldText(entry, codeField) != code) {
      ++record;
      continue;
    }
    DirectoryMatch match{readDigits(entry, kDirectoryLayout.field("instanceNumber")),
                         readDigits(entry, kDirectoryLayout.field("dataRecord")), record};
    result.found = true;
    ++result.count;
    // Overwritten at each match, so the values of the last one remain.
    result.instanceNumber = match.instanceNumber;
    result.dataRecord = match.dataRecord;
    result.matches.push_back(match);
    if (!followChain) {
      ++record;
      continue;
    }
    // A match in record 5 with nextEntry 9 skips 6 to 8; if 9 holds another code, the walk goes on
    // to 10. A link beyond directorySize ends the walk at the loop test.
    int next = readDigits(entry, kDirectoryLayout.field("nextEntry"));
    if (next == 0) break;
    record = next;
  }
  return result;
}

}  // namespace

FormEntries findFormEntries(const std::string& baseName, std::string_view code) {
  return walkDirectory(baseName, code, true);
}

FormEntries scanFormEntries(const std::string& baseName, std::string_view code) {
  return walkDirectory(baseName, code, false);
}

std::vector<double> unpackAmounts(const RecordBytes& record, const FieldSpec& field,
                                  bool zeroBelowCent) {
  // The single nearest 0.01 lies slightly below it, so a double 0.01 is kept, as is the single
  // itself because the comparisons are strict.
  const double cent = static_cast<double>(0.01f);
  std::vector<double> amounts(static_cast<std::size_t>(field.count) + 1, 0.0);
  for (int k = 1; k <= field.count; ++k) {
    double value = readAmount(record, field, k);
    if (zeroBelowCent && value > -cent && value < cent) value = 0.0;
    amounts[static_cast<std::size_t>(k)] = value;
  }
  return amounts;
}

std::string trimmedField(SharedState& state, const RecordBytes& record, const FieldSpec& field) {
  state.fieldText = fieldText(record, field);
  // Works on state.fieldText and leaves the length in state.fieldLength, so the text must be
  // stored first.
  trimmedLength(state);
  return state.fieldText.substr(0, static_cast<std::size_t>(state.fieldLength));
}

ClientAddress clientAddress(SharedState& state, const RecordBytes& clientRecord) {
  auto text = [&](const FieldSpec& field) { return trimmedField(state, clientRecord, field); };
  ClientAddress address;
  address.line1 = text(kClientRecordLayout.field("streetAddress"));
  // One field after the other, in the record's order: the state handed
  // back holds the last one trimmed, the ZIP code.
  const std::string city = text(kClientRecordLayout.field("city"));
  // Separate statements fix the order; calls inside one + expression could run in another.
  const std::string stateCode = text(kClientRecordLayout.field("state"));
  const std::string zipCode = text(kClientRecordLayout.field("zipCode"));
  address.line2 = city + ", " + stateCode + " " + zipCode;
  return address;
}

}  // namespace qz
