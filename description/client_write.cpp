// writeClientFiles: the client's files from a description.
#include <map>

#include "frame/client_files.h"
#include "platform/message_text.h"
#include "platform/cp437.h"
#include "platform/path_names.h"
#include "platform/replace_files.h"
#include "description/client_description.h"
#include "description/run_bounds.h"
#include "description/client_file_io.h"
#include "description/description_parts.h"
#include "description/description_text.h"
#include "description/description_warnings.h"
#include "description/directory_description.h"
#include "description/form_layouts.h"
#include "description/notepad_description.h"
#include "description/record_description.h"

namespace qz {
namespace {

using Json = nlohmann::json;

[[noreturn]] void fail(const std::string& problem) { throw Refusal(problem); }

std::string trailingBytes(const Json& description, const char* key) {
  if (!description.contains(key)) return std::string();
  RecordBytes bytes = descriptionHex(description[key], key);
  return std::string(bytes.begin(), bytes.end());
}

// "records": each return data record by number, by a layout or as "hex".
void describedRecords(const Json& list, std::map<int, RecordBytes>& data,
                      std::vector<std::string>& warnings) {
  if (!list.is_array()) fail("\"records\" must be an array");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    std::string where = "records[" + std::to_string(i) + "]";
    if (!entry.is_object() || !entry.contains("record") || !entry["record"].is_number_integer() ||
        entry["record"].get<long long>() < 1 || entry["record"].get<long long>() > kMaxClientFileRecords)
      fail(where + " needs a record number from 1 to " + std::to_string(kMaxClientFileRecords) +
           ", the numbers a client's directory can name");
    static const std::string kRecordKeys[] = {"record", "layout", "fields", "filler", "hex"};
    refuseUnknownKeys(entry, kRecordKeys, where, "key");
    const int number = entry["record"].get<int>();
    if (entry.contains("hex")) {
      RecordBytes bytes = descriptionHex(entry["hex"], where + ".hex");
      if (bytes.size() != kReturnRecordLength) fail(where + ".hex must hold 512 bytes");
      data[number] = bytes;
      continue;
    }
    std::string layoutName = entry.contains("layout") ? descriptionText(entry["layout"], where) : "";
    const RecordLayout* layout =
        layoutName == kClientRecordLayout.name ? &kClientRecordLayout : formLayoutNamed(layoutName);
    if (!layout)
      fail(where + ".layout: no layout \"" + escapedControls(cp437ToUtf8(layoutName)) + "\"; the layouts are " +
           std::string(kClientRecordLayout.name) + " and the forms " + formNamesList());
    const Json* filler = entry.contains("filler") ? &entry["filler"] : nullptr;
    data[number] = encodeRecord(*layout, entry.value("fields", Json::object()), filler, where, &warnings);
  }
}

}  // namespace

ClientFiles prepareClientFiles(const Json& description) {
  if (!description.is_object()) fail("the description must be a JSON object");
  // A key the description language does not have is a mistake (or another
  // kind of file, such as a device table), not an empty client. "$schema"
  // is for an editor, and nothing here reads it.
  static const std::vector<std::string> kKnownParts = [] {
    std::vector<std::string> keys;
    for (const DescriptionPart& part : descriptionParts()) keys.emplace_back(part.key);
    return keys;
  }();
  refuseUnknownKeys(description, kKnownParts, "a client description", "part");
  ClientFiles files;
  std::map<int, RecordBytes> directory;
  std::map<int, RecordBytes> data;

  if (description.contains("directory")) {
    const Json& list = description["directory"];
    if (!list.is_array()) fail("\"directory\" must be an array");
    for (std::size_t i = 0; i < list.size(); ++i)
      directory[static_cast<int>(i) + 1] =
          encodeRecord(kDirectoryLayout, list[i], nullptr, "directory[" + std::to_string(i) + "]");
  } else {
    layOutForms(description.value("forms", Json::array()), directory, data, files.warnings);
  }

  // A description that lists its records (a dump) holds the file as it is:
  // no record is added that the file did not have. Otherwise the client
  // record and the dependents record always exist.
  const bool recordsListed = description.contains("records");
  if (recordsListed) describedRecords(description["records"], data, files.warnings);
  if ((!recordsListed && !data.count(1)) || description.contains("clientRecord"))
    data[1] = encodeRecord(kClientRecordLayout, description.value("clientRecord", Json::object()),
                           nullptr, "clientRecord", &files.warnings);
  // Record 2, the dependents: by its named fields when given, else zeros.
  if (description.contains("dependents"))
    data[2] = encodeRecord(kDependentsLayout, description["dependents"], nullptr, "dependents");
  else if (!recordsListed && !data.count(2))
    data[2] = RecordBytes(kReturnRecordLength, 0);

  files.directory = joinRecords(directory, kDirectoryRecordLength) +
                    trailingBytes(description, "directoryTrailing");
  files.returnData =
      joinRecords(data, kReturnRecordLength) + trailingBytes(description, "recordsTrailing");
  if (description.contains("notepad")) files.notepad = notepadFile(description["notepad"]);
  if (description.contains("state")) {
    // Checked here, like everything else, before a file is written.
    SharedState checked;
    applyDescriptionState(description, checked);
    files.state = describedState(description);
    warnOfState(*files.state, files.warnings);
    checkStateBounds(checked, "the description");
  }
  checkClientFileBounds(files);
  return files;
}

void writeClientFiles(const ClientFiles& files, const std::string& baseName, Sync sync) {
  std::vector<FileContents> contents{{directoryPath(baseName), files.directory},
                                     {returnDataPath(baseName), files.returnData}};
  if (files.notepad) contents.push_back({notepadPath(baseName), *files.notepad});
  if (files.state) contents.push_back({savedStatePath(baseName), files.state->dump(2) + "\n"});
  // All of them or none: a client half rewritten would be a client lost.
  // The journal makes that hold when the writer is killed; a batch's
  // working copies go with their private folder instead.
  const Status replaced = replaceFiles(
      contents, ReplaceOptions{.sync = sync, .journalFolder = sync == Sync::files ? folderOf(baseName) : ""});
  if (!replaced.ok()) throw Refusal(replaced.detail + "; the client's files are as they were");
}

void writeClientFiles(const Json& description, const std::string& baseName) {
  writeClientFiles(prepareClientFiles(description), baseName);
}

std::string savedStatePath(const std::string& baseName) { return baseName + ".state.json"; }

}  // namespace qz
