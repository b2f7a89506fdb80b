/*
 * Turns one client's archive files into the summary the listing shows. summarizeClient drives it:
 * names from the kept state or a description, then form codes from the directory, the forms they
 * print, and checks of the return data and notepad. The steps share the ArchiveClient being filled
 * and a ClientHoldings, which must be complete before listForms uses it. Problems end up in a
 * single damage text, and warnings are looked for only when it is empty. descriptionBase stands
 * apart: it decides which client a JSON file belongs to.
 */
#include "qzserve/archive_client.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include <nlohmann/json.hpp>

#include "frame/client_files.h"
#include "modules/registry.h"
#include "platform/files.h"
#include "platform/json_text.h"
#include "platform/message_text.h"
#include "clientfiles/client_checks.h"
#include "errors/refusal.h"
#include "description/directory_description.h"
#include "description/return_line_names.h"

namespace qz::serve {
namespace {

using Json = nlohmann::json;

// A parsed JSON object, or null (also for text nested too deep to parse).
Json objectOf(const std::string& text) {
  // Text with a nesting problem never reaches the parser. Bad JSON does not throw: with exceptions
  // off the parse gives a discarded value, which is no object and so comes back as null.
  if (jsonNestingProblem(text)) return nullptr;
  Json value = Json::parse(text, nullptr, false);
  return value.is_object() ? value : Json(nullptr);
}

// A missing key and a value of another type, such as a number, both give "", so callers need only
// test for empty.
std::string textAt(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Names, number and the keys of the return's line values from state values
// (kept, or a description's "state").
void takeNames(const Json& state, ArchiveClient& client, ClientHoldings& holdings) {
  client.names = textAt(state, "returnNames");
  if (client.names.empty()) client.names = textAt(state, "taxpayerName");
  client.number = textAt(state, "taxpayerSsn");
  // A description may name a key by its form line ("form6251.line1").
  const auto lines = state.find("returnLineValues");
  const Json numbered = lines != state.end() && lines->is_object()
                            ? numberedLineValues(*lines, registeredReturnLines())
                            : Json::object();
  // Only keys of one to five digits count, so stoi sees at most 99999 and cannot overflow: "12"
  // gives 12, while "123456" and "12a" are passed over.
  for (const auto& [key, value] : numbered.items())
    if (!key.empty() && key.size() < 6 && key.find_first_not_of("0123456789") == std::string::npos)
      holdings.returnLineKeys.insert(std::stoi(key));
}

// Known codes and the client's codes both go through this, so padding at the end does not make a
// code look unknown in listForms. Leading spaces stay.
std::string trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

void readDirectory(const std::string& folder, ArchiveClient& client, ClientHoldings& holdings) {
  const auto& file = client.file(FileKind::directory);
  if (!file) return;
  FileBytes directory = readArchiveFile(folder, file->name, FileKind::directory);
  if (!directory.bytes) {
    client.damage = directory.problem;
    return;
  }
  // A partial last record is said, but the reading goes on, so the codes found still give the
  // client its forms.
  if (directory.bytes->size() % kDirectoryRecordLength != 0)
    client.damage = file->name + " ends in a part of a record (" + std::to_string(directory.bytes->size()) +
                    " bytes, records of " + std::to_string(kDirectoryRecordLength) + ")";
  for (const auto& [record, code] : formCodesByRecord(*directory.bytes)) holdings.formCodes.insert(trimmed(code));
}

// The forms a print of the client prints, by their titles in print order
// (the notepad has a column of its own); a code no module prints, said.
void listForms(ArchiveClient& client, const ClientHoldings& holdings) {
  // Filled from every registered module, whether or not it prints for this client, so the last
  // loop names only codes that no module has.
  std::set<std::string> known;
  for (const RegisteredModule& row : registeredModules()) {
    if (!row.formCode().empty()) known.insert(trimmed(row.formCode()));
    if (row.form->formText == nullptr && row.formCode().empty() && row.form->returnLines.empty()) continue;
    if (printsFor(row, holdings)) client.forms.emplace_back(row.identity.title);
  }
  for (const std::string& code : holdings.formCodes)
    if (!code.empty() && !known.contains(code)) client.forms.push_back("form code \"" + code + "\"");
}

// An unreadable file replaces any damage noted earlier; a missing file or an uneven length is
// noted only when there is none yet.
void checkReturnData(const std::string& folder, ArchiveClient& client) {
  const auto& file = client.file(FileKind::returnData);
  if (!file) {
    if (client.damage.empty()) client.damage = "no return data (" + client.base + ".CLI)";
    return;
  }
  FileBytes data = readArchiveFile(folder, file->name, FileKind::returnData);
  if (!data.bytes) {
    client.damage = data.problem;
  } else if (data.bytes->size() % kReturnRecordLength != 0 && client.damage.empty()) {
    client.damage = file->name + " ends in a part of a record (" + std::to_string(data.bytes->size()) +
                    " bytes, records of " + std::to_string(kReturnRecordLength) + ")";
  }
}

// The notepad may be long: only that it can be opened is checked.
void checkNotepad(const std::string& folder, ArchiveClient& client) {
  const auto& file = client.file(FileKind::notepad);
  // Set before the file is opened, so a notepad that cannot be opened still counts as one the
  // client has.
  client.hasNotepad = file.has_value();
  if (!file) return;
  const OpenedFile opened =
      openDataFile(folder + "/" + file->name, largestFile(FileKind::notepad), true, /*anyCase=*/false);
  if (opened.errorNumber != 0 && client.damage.empty()) client.damage = opened.detail;
  if (opened.fd >= 0) ::close(opened.fd);
}

void readNames(const std::string& folder, ArchiveClient& client, ClientHoldings& holdings) {
  // Kept state values win over a description, and damaged ones end the search: the description is
  // not tried in their place.
  if (const auto& file = client.file(FileKind::keptState)) {
    FileBytes text = readArchiveFile(folder, file->name, FileKind::keptState);
    const Json state = text.bytes ? objectOf(*text.bytes) : Json(nullptr);
    if (state.is_null()) {
      client.damage = text.bytes ? file->name + " is not a JSON object" : text.problem;
      return;
    }
    takeNames(state, client, holdings);
    return;
  }
  if (const auto& file = client.file(FileKind::description)) {
    FileBytes text = readArchiveFile(folder, file->name, FileKind::description);
    const Json description = text.bytes ? objectOf(*text.bytes) : Json(nullptr);
    if (description.is_null()) {
      // Beside client files, a damaged description only loses the names.
      if (!client.hasClientFiles())
        client.damage = text.bytes ? file->name + " is not a JSON object" : text.problem;
      return;
    }
    if (auto state = description.find("state"); state != description.end() && state->is_object())
      takeNames(*state, client, holdings);
  }
}

}  // namespace

FileBytes readArchiveFile(const std::string& folder, const std::string& name, FileKind kind) {
  WholeFile file = readDataFile(folder + "/" + name, largestFile(kind), true, /*anyCase=*/false);
  if (file.errorNumber == 0) return {std::move(file.bytes), ""};
  // A file that opened but then failed to read gets its message here, from the system error; for
  // other failures the detail already says why.
  if (file.opened && file.osError != 0)
    return {std::nullopt, "cannot read " + name + ": " + std::strerror(file.osError)};
  return {std::nullopt, file.detail};
}

std::optional<std::string> descriptionBase(const std::string& text, const std::string& fileName, bool& notJson) {
  notJson = false;
  const Json description = objectOf(text);
  if (description.is_null()) {
    // Null also stands for valid JSON that is no object, so the text is parsed again to tell the
    // two apart: "{" sets notJson, "[1]" does not.
    notJson = jsonNestingProblem(text) || Json::parse(text, nullptr, false).is_discarded();
    return std::nullopt;
  }
  static const char* const keys[] = {"client", "clientRecord", "forms", "directory", "records", "notepad"};
  if (std::none_of(std::begin(keys), std::end(keys), [&](const char* key) { return description.contains(key); }))
    return std::nullopt;
  const std::string client = textAt(description, "client");
  // The base is later joined to the folder's path, so a "client" that is no plain file name is
  // passed over for the file's own name.
  if (!client.empty() && client != "." && client != ".." && client.find('/') == std::string::npos &&
      client.find('\0') == std::string::npos)
    return client;
  // Cuts five characters without looking at them, so fileName must end in .json in some letter
  // case: "ABC.JSON" gives "ABC".
  return fileName.substr(0, fileName.size() - std::string_view(".json").size());
}

void summarizeClient(const std::string& folder, ArchiveClient& client) {
  for (const auto& file : client.files)
    if (file) client.changed = std::max(client.changed, file->changed);
  // A name with a control byte has no address: said, not linked to a 400.
  if (const std::optional<ControlByte> control = firstControlByte(client.base)) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", control->value);
    client.damage = "its name holds the control byte " + std::string(code) + ": rename its files to view or print it";
    return;
  }
  ClientHoldings holdings;
  holdings.notepad = client.file(FileKind::notepad).has_value();
  // Runs before the return below because a client of a description alone has names too, and before
  // listForms because it fills the return line keys.
  readNames(folder, client, holdings);
  if (!client.hasClientFiles()) return;  // a description only: QZMAIN checks it when it writes
  readDirectory(folder, client, holdings);
  listForms(client, holdings);
  checkReturnData(folder, client);
  checkNotepad(folder, client);
  if (!client.damage.empty()) {
    // Its files named as in the archive, without its folder.
    if (client.damage.starts_with(folder + "/")) client.damage.erase(0, folder.size() + 1);
    return;
  }
  try {
    const std::vector<std::string> warnings = clientWarnings(folder + "/" + client.base);
    if (!warnings.empty()) {
      // Named as in the archive, without its folder.
      client.warning = warnings.front();
      if (client.warning.starts_with(folder + "/")) client.warning.erase(0, folder.size() + 1);
      // Only the first warning is shown in full: of three, the text is the first followed by "(and
      // 2 more)".
      if (warnings.size() > 1) client.warning += " (and " + std::to_string(warnings.size() - 1) + " more)";
    }
  } catch (const Refusal& problem) {
    client.damage = problem.what();
  }
}

}  // namespace qz::serve
