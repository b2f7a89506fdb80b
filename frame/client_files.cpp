#include "frame/client_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  readWhole(opened.fd, opened.size);
}

RecordFile::RecordFile(const std::string& path, int recordLength, int fd, long long size)
    : path_(path), recordLength_(recordLength) {
  readWhole(fd, size);
}

void RecordFile::readWhole(int fd, long long size) {
  // One byte more than the file had: a read that fills it all means the
  // file grew, and the rest is read too (up to the bound).
  const long long limit = maxClientFileBytes(recordLength_);
  bytes_.resize(static_cast<std::size_t>(std::clamp(size, 0LL, limit) + 1));
  std::size_t done = 0;
  int error = 0;
  for (;;) {
    const ssize_t n = ::read(fd, bytes_.data() + done, bytes_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
    if (done < bytes_.size()) break;  // a regular file's short read is its end
    if (static_cast<long long>(done) > limit) break;
    bytes_.resize(std::min<std::size_t>(bytes_.size() * 2, static_cast<std::size_t>(limit) + 1));
  }
  ::close(fd);
  if (error != 0) throw RunTimeError(err::fromErrno(error), "cannot read " + path_);
  bytes_.resize(std::min<std::size_t>(done, static_cast<std::size_t>(limit)));
}

long RecordFile::recordCount() const { return static_cast<long>(bytes_.size() / static_cast<std::size_t>(recordLength_)); }

RecordBytes RecordFile::read(int recordNumber) const {
  if (recordNumber < 1)
    throw RunTimeError(err::kBadRecordNumber,
                       "record " + std::to_string(recordNumber) + " of " + path_);
  const std::size_t at = static_cast<std::size_t>(recordNumber - 1) * static_cast<std::size_t>(recordLength_);
  if (at + static_cast<std::size_t>(recordLength_) > bytes_.size())
    throw RunTimeError(err::kInputPastEnd,
                       "record " + std::to_string(recordNumber) + " is past the end of " + path_);
  return RecordBytes(bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(recordLength_)));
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
  // Opened once and read whole; the walk reads the records from memory.
  const RecordFile directory(path, kDirectoryRecordLength, opened.fd, opened.size);
  // Empty means no forms: judged by the file opened, whatever its letter
  // case, not by the name as given.
  if (opened.size == 0) return result;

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
    result.instanceNumber = match.instanceNumber;
    result.dataRecord = match.dataRecord;
    result.matches.push_back(match);
    if (!followChain) {
      ++record;
      continue;
    }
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
