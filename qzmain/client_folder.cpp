/*
 * Reads a folder once and groups its client files by base name folded to lower case, so that
 * spellings differing only in letter case fall together. The constructor fills and sorts the
 * groups; later lookups work on that index and do not see changes made in the folder since.
 * `clients` picks one spelling per group and hands it to `filesOf`, which chooses the actual file
 * for each ending. The Ending values index both the table of endings and each group's lists, so
 * their order must match.
 */
#include "qzmain/client_folder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

#include "frame/client_files.h"
#include "qzmain/client_description.h"
#include "qzmain/description_error.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// The binary files' endings, in the order a client's spelling is taken
// from: the return data first.
enum Ending { kReturnData, kDirectory, kNotepad, kKeptState, kEndings };
constexpr std::array<const char*, kEndings> kFoldedEndings = {".cli", ".for", ".not", ".state.json"};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Which ending `fileName` has, in any letter case, with a base before it;
// kEndings for none.
Ending endingOf(const std::string& fileName) {
  const std::string folded = lower(fileName);
  for (int i = 0; i < kEndings; ++i) {
    const std::string ending = kFoldedEndings[static_cast<std::size_t>(i)];
    // A name that is only an ending, such as ".cli", has no base and does not count.
    if (folded.size() > ending.size() && folded.ends_with(ending)) return static_cast<Ending>(i);
  }
  return kEndings;
}

// The file of `ending` of the client files `baseName`, as spelt for them.
std::string pathOf(const std::string& baseName, Ending ending) {
  switch (ending) {
    case kReturnData: return returnDataPath(baseName);
    case kDirectory: return directoryPath(baseName);
    case kNotepad: return notepadPath(baseName);
    default: return savedStatePath(baseName);
  }
}

std::string& fileOf(ClientFileNames& client, Ending ending) {
  switch (ending) {
    case kReturnData: return client.returnData;
    case kDirectory: return client.directory;
    case kNotepad: return client.notepad;
    default: return client.keptState;
  }
}

}  // namespace

std::optional<std::string> clientBaseOfFileName(const std::string& fileName) {
  const Ending ending = endingOf(fileName);
  if (ending == kEndings) return std::nullopt;
  return fileName.substr(0, fileName.size() - std::string(kFoldedEndings[ending]).size());
}

ClientFolder::ClientFolder(const std::string& folder) {
  std::error_code problem;
  fs::directory_iterator entries(folder, problem);
  if (problem) throw DescriptionError("cannot read the folder " + folder + ": " + problem.message());
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    const Ending ending = endingOf(name);
    // When the entry's kind cannot be read, is_directory gives false and the name is kept.
    if (ending == kEndings || entry.is_directory(problem)) continue;
    const std::string base = name.substr(0, name.size() - std::string(kFoldedEndings[ending]).size());
    entries_[lower(base)][ending].push_back(name);
  }
  // `filesOf` needs this order, for its binary search and to take the first name.
  for (auto& [folded, names] : entries_)
    for (std::vector<std::string>& ofEnding : names) std::sort(ofEnding.begin(), ofEnding.end());
}

std::vector<ClientFileNames> ClientFolder::clients() const {
  std::vector<ClientFileNames> clients;
  // A group with nothing but kept state gives no client, as kKeptState is not tried. For smith.cli
  // and SMITH.FOR the return data comes first, so the client is "smith".
  for (const auto& [folded, names] : entries_)
    for (const Ending ending : {kReturnData, kDirectory, kNotepad})
      if (!names[ending].empty()) {
        const std::string& first = names[ending].front();
        // The three endings tried here are each four characters long.
        clients.push_back(filesOf(first.substr(0, first.size() - 4)));
        break;
      }
  // The map is in the order of the folded names, which can differ: "Zed" comes before "adam" in
  // byte order, but after it once folded.
  std::sort(clients.begin(), clients.end(),
            [](const ClientFileNames& a, const ClientFileNames& b) { return a.base < b.base; });
  return clients;
}

ClientFileNames ClientFolder::filesOf(const std::string& base) const {
  ClientFileNames files{base, "", "", "", ""};
  const auto found = entries_.find(lower(base));
  if (found == entries_.end()) return files;
  // As the modules open them: the exact name, else the first in byte order.
  for (int i = 0; i < kEndings; ++i) {
    const auto ending = static_cast<Ending>(i);
    const std::vector<std::string>& names = found->second[ending];
    if (names.empty()) continue;
    const std::string exact = pathOf(base, ending);
    // With SMITH.CLI and smith.cli in the folder, the base "Smith" has no exact match and takes
    // SMITH.CLI, as capitals sort first.
    fileOf(files, ending) = std::binary_search(names.begin(), names.end(), exact) ? exact : names.front();
  }
  return files;
}

}  // namespace qz
