// dumpClientFiles: the exact description of existing client files.
#include <map>

#include "frame/client_files.h"
#include "platform/cp437.h"
#include "platform/json_text.h"
#include "description/client_description.h"
#include "description/client_file_io.h"
#include "description/directory_description.h"
#include "description/form_layouts.h"
#include "description/hex.h"
#include "description/notepad_description.h"
#include "description/record_description.h"
#include "description/return_line_names.h"

namespace qz {
namespace {

using Json = nlohmann::json;

// The bytes past the file's last whole record.
std::string trailingHex(const std::string& file, std::size_t recordLength) {
  // Integer division drops the partial record, so `whole` is the offset where the leftover starts:
  // with 512-byte records, a 1300-byte file gives 1024 and leaves 276 bytes.
  const std::size_t whole = file.size() / recordLength * recordLength;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  return toHex({bytes + whole, file.size() - whole});
}

// Returns the decoded entries and, as a side effect, adds "directoryTrailing" to `out`, but only
// when bytes are left over; the writer takes an absent key as no trailing bytes.
Json describeDirectory(const std::string& file, Json& out) {
  Json directory = Json::array();
  const std::size_t count = file.size() / kDirectoryRecordLength;
  // Counts from 1 because recordOf does; 0 would point before the buffer. `count` covers whole
  // records only, which recordOf relies on.
  for (std::size_t n = 1; n <= count; ++n)
    directory.push_back(
        decodeRecord(kDirectoryLayout, recordOf(file, n, kDirectoryRecordLength))["fields"]);
  if (file.size() % kDirectoryRecordLength)
    out["directoryTrailing"] = trailingHex(file, kDirectoryRecordLength);
  return directory;
}

// Record 1 by the client record's layout, a record an entry points at by
// its form's layout, any other as "hex".
Json describeRecords(const std::string& file, const std::map<int, std::string>& codeOfRecord,
                     Json& out) {
  Json records = Json::array();
  const std::size_t count = file.size() / kReturnRecordLength;
  for (std::size_t n = 1; n <= count; ++n) {
    const int number = static_cast<int>(n);
    RecordBytes record = recordOf(file, n, kReturnRecordLength);
    const RecordLayout* layout = nullptr;
    // Tested before the map, so a directory entry that points at record 1 cannot change its
    // layout.
    if (number == 1) {
      layout = &kClientRecordLayout;
    } else if (auto it = codeOfRecord.find(number); it != codeOfRecord.end()) {
      // When no layout comes back for the code, the pointer stays null and the record falls to the
      // hex branch, keeping its bytes.
      layout = formLayout(it->second);
    }
    Json entry;
    if (layout) {
      entry = decodeRecord(*layout, record);
      entry["layout"] = cp437ToUtf8(std::string(number == 1 ? layout->name : layout->formCode));
    } else {
      entry["hex"] = toHex(record);
    }
    // Set last, since the assignment from decodeRecord replaces the whole entry and would drop a
    // number set earlier.
    entry["record"] = number;
    records.push_back(entry);
  }
  if (file.size() % kReturnRecordLength)
    out["recordsTrailing"] = trailingHex(file, kReturnRecordLength);
  return records;
}

}  // namespace

Json dumpClientFiles(const std::string& baseName) {
  Json out = Json::object();
  // Either file alone is enough for a dump: the other then becomes an empty array. A file that is
  // refused throws instead.
  auto directoryFile = readWholeFile(directoryPath(baseName), FileKind::directory);
  auto dataFile = readWholeFile(returnDataPath(baseName), FileKind::returnData);
  if (!directoryFile && !dataFile)
    throw Refusal("no client files " + baseName + ".FOR or .CLI");

  std::map<int, std::string> codeOfRecord;
  // Must come before the records are described, as it says which form each one holds. Without a
  // directory, every whole record but the first is dumped as hex.
  if (directoryFile) codeOfRecord = formCodesByRecord(*directoryFile);
  Json directory = directoryFile ? describeDirectory(*directoryFile, out) : Json::array();
  Json records = dataFile ? describeRecords(*dataFile, codeOfRecord, out) : Json::array();
  out["directory"] = directory;
  out["records"] = records;
  if (auto notepad = readWholeFile(notepadPath(baseName), FileKind::notepad))
    out["notepad"] = describeNotepad(*notepad);
  if (auto saved = readWholeFile(savedStatePath(baseName), FileKind::keptState)) {
    if (std::optional<std::string> problem = jsonNestingProblem(*saved))
      throw Refusal(savedStatePath(baseName) + " " + *problem);
    // With exceptions turned off, bad syntax yields a discarded value, which is not an object, so
    // the single test below catches both malformed text and, say, an array.
    Json state = Json::parse(*saved, nullptr, false);
    if (!state.is_object())
      throw Refusal(savedStatePath(baseName) + " is not a JSON object");
    if (state.contains("returnLineValues"))
      state["returnLineValues"] =
          namedLineValues(state["returnLineValues"], registeredReturnLines());
    out["state"] = state;
  }
  return out;
}

}  // namespace qz
