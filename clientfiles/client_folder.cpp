#include "clientfiles/client_folder.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "frame/client_files.h"
#include "platform/write_journal.h"
#include "clientfiles/client_lock.h"
#include "description/client_description.h"
#include "description/file_kinds.h"
#include "errors/refusal.h"
#include "platform/text_case.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// The client's files, in the order a client's spelling is taken from: the
// return data first.
enum Ending { kReturnData, kDirectory, kNotepad, kKeptState, kEndings };
constexpr std::array<FileKind, kEndings> kKindOf = {FileKind::returnData, FileKind::directory, FileKind::notepad,
                                                    FileKind::keptState};

std::size_t endingLength(Ending ending) { return endingOf(kKindOf[ending]).size(); }

// Which ending `fileName` has, in any letter case, with a base before it;
// kEndings for none (a description's is none).
Ending endingOfName(const std::string& fileName) {
  for (int i = 0; i < kEndings; ++i) {
    const std::string_view ending = endingOf(kKindOf[static_cast<std::size_t>(i)]);
    if (fileName.size() > ending.size() && endsWithIgnoringCase(fileName, ending)) return static_cast<Ending>(i);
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
  const Ending ending = endingOfName(fileName);
  if (ending == kEndings) return std::nullopt;
  return fileName.substr(0, fileName.size() - endingLength(ending));
}

ClientFolder::ClientFolder(const std::string& folder) {
  // A cut write is made whole first, so that the clients read are as they are.
  if (cutWritePending(folder)) run::ClientLock(folder + "/", run::ClientAccess::readOnly);
  std::error_code problem;
  fs::directory_iterator entries(folder, problem);
  if (problem) throw Refusal("cannot read the folder " + folder + ": " + problem.message());
  std::map<std::string, std::array<std::vector<std::pair<std::string, bool>>, kEndings>> found;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    const Ending ending = endingOfName(name);
    if (ending == kEndings) {
      if (kindOfName(name) == FileKind::description) jsonFiles_.push_back(name);
      continue;
    }
    const std::string base = name.substr(0, name.size() - endingLength(ending));
    found[lowerCase(base)][ending].emplace_back(name, entry.is_directory(problem));
  }
  std::sort(jsonFiles_.begin(), jsonFiles_.end());
  for (auto& [folded, ofEndings] : found) {
    Entries& kept = entries_[folded];
    for (int i = 0; i < kEndings; ++i) {
      auto& ofEnding = ofEndings[static_cast<std::size_t>(i)];
      std::sort(ofEnding.begin(), ofEnding.end());
      for (const auto& [name, isFolder] : ofEnding) {
        kept.names[static_cast<std::size_t>(i)].push_back(name);
        kept.isFolder[static_cast<std::size_t>(i)].push_back(isFolder);
      }
    }
  }
}

std::optional<ClientFileNames> ClientFolder::clientNamed(const std::string& base) const {
  const auto found = entries_.find(lowerCase(base));
  if (found == entries_.end()) return std::nullopt;
  // Named by its first file, of the first ending that has one: a folder
  // names no client.
  for (const Ending ending : {kReturnData, kDirectory, kNotepad}) {
    const std::vector<std::string>& names = found->second.names[ending];
    for (std::size_t i = 0; i < names.size(); ++i)
      if (!found->second.isFolder[ending][i])
        return filesOf(names[i].substr(0, names[i].size() - endingLength(ending)));
  }
  return std::nullopt;
}

std::vector<ClientFileNames> ClientFolder::clients() const {
  std::vector<ClientFileNames> clients;
  for (const auto& [folded, names] : entries_)
    if (std::optional<ClientFileNames> client = clientNamed(folded)) clients.push_back(std::move(*client));
  std::sort(clients.begin(), clients.end(),
            [](const ClientFileNames& a, const ClientFileNames& b) { return a.base < b.base; });
  return clients;
}

ClientFileNames ClientFolder::filesOf(const std::string& base) const {
  ClientFileNames files{base, "", "", "", ""};
  const auto found = entries_.find(lowerCase(base));
  if (found == entries_.end()) return files;
  // As the modules open them: the exact name, else the first in byte order.
  for (int i = 0; i < kEndings; ++i) {
    const auto ending = static_cast<Ending>(i);
    const std::vector<std::string>& names = found->second.names[ending];
    if (names.empty()) continue;
    const std::string exact = pathOf(base, ending);
    fileOf(files, ending) = std::binary_search(names.begin(), names.end(), exact) ? exact : names.front();
  }
  return files;
}

}  // namespace qz
