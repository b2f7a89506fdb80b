#include "qzmain/client_folder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

#include "frame/client_files.h"
#include "platform/files.h"
#include "qzmain/description_error.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// The client files' endings, in the order a client's spelling is taken
// from: the return data first.
constexpr std::array<const char*, 3> kClientEndings = {".cli", ".for", ".not"};
constexpr const char* kKeptStateEnding = ".state.json";

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Which of kClientEndings `fileName` has (any letter case), or -1.
int clientEndingOf(const std::string& fileName) {
  const std::string folded = lower(fileName);
  for (std::size_t i = 0; i < kClientEndings.size(); ++i)
    if (folded.size() > 4 && folded.ends_with(kClientEndings[i])) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::optional<std::string> clientBaseOfFileName(const std::string& fileName) {
  if (clientEndingOf(fileName) >= 0) return fileName.substr(0, fileName.size() - 4);
  const std::string ending = kKeptStateEnding;
  if (fileName.size() > ending.size() && lower(fileName).ends_with(ending))
    return fileName.substr(0, fileName.size() - ending.size());
  return std::nullopt;
}

std::vector<std::string> clientBasesIn(const std::string& folder) {
  std::error_code problem;
  fs::directory_iterator entries(folder, problem);
  if (problem) throw DescriptionError("cannot read the folder " + folder + ": " + problem.message());
  // By the folded base: the spelling taken so far and the ending it came with.
  std::map<std::string, std::pair<int, std::string>> clients;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    const int ending = clientEndingOf(name);
    if (ending < 0 || entry.is_directory(problem)) continue;
    const std::string base = name.substr(0, name.size() - 4);
    const std::pair<int, std::string> spelling{ending, base};
    auto [it, added] = clients.emplace(lower(base), spelling);
    if (!added && spelling < it->second) it->second = spelling;
  }
  std::vector<std::string> bases;
  for (const auto& [folded, spelling] : clients) bases.push_back(spelling.second);
  std::sort(bases.begin(), bases.end());
  return bases;
}

bool hasClientFiles(const std::string& baseName) {
  for (const std::string& path : {directoryPath(baseName), returnDataPath(baseName), notepadPath(baseName)})
    if (resolveAnyCase(path)) return true;
  return false;
}

}  // namespace qz
