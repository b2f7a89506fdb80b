#include "qzmain/batch/clients.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "platform/message_text.h"
#include "clientfiles/client_folder.h"
#include "errors/refusal.h"
#include "platform/path_names.h"
#include "platform/text_case.h"

namespace qz::batch {
namespace {

namespace fs = std::filesystem;

// A client's name is its description's file name up to the last dot, as
// QZMAIN print names a client from its description.
std::string clientName(const std::string& path) {
  std::string name = nameOf(path);
  if (const std::string::size_type dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

void checkPlainName(const Client& client, const std::string& given) {
  const std::string& name = client.name;
  // Printable text too: the name goes into file names, logs and the summary.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      firstControlByte(name))
    throw Refusal("the client name taken from " + escapedControls(given) + ", \"" + escapedControls(name) +
                           "\", is not a client name: a plain printable file name is needed (rename the " +
                           (client.baseName.empty() ? "description)" : "client's files)"));
}

// The clients a request names, each with the name it was given by.
struct Named {
  Client client;
  std::string given;
};

// Existing files, named as given until the checks are done.
Client existingFiles(const fs::path& base, const ClientFileNames& files) {
  return {files.base, "", base.string(), files};
}

// The folders read so far, each read once however many of its clients are
// named.
class Folders {
 public:
  const ClientFolder& of(const fs::path& folder) {
    const std::string name = folder.empty() ? "." : folder.string();
    auto found = read_.find(name);
    if (found == read_.end()) found = read_.emplace(name, ClientFolder(name)).first;
    return found->second;
  }
  // The files of the base name `base` (a path), as the modules find them;
  // none when no client file has that base (a folder at its name is none).
  ClientFileNames filesOf(const fs::path& base) {
    const ClientFolder& folder = of(base.parent_path());
    const std::string name = base.filename().string();
    return folder.clientNamed(name) ? folder.filesOf(name) : ClientFileNames{name, "", "", "", ""};
  }

 private:
  std::map<std::string, ClientFolder> read_;
};

// What one name of the request stands for (see checkBatch).
void addNamed(const std::string& given, Folders& folders, std::vector<Named>& named) {
  std::error_code problem;
  if (fs::is_directory(given, problem)) {
    const std::vector<ClientFileNames> clients = folders.of(given).clients();
    if (clients.empty()) throw Refusal("the folder " + given + " holds no client files");
    for (const ClientFileNames& files : clients)
      named.push_back({existingFiles(fs::path(given) / files.base, files), given});
    return;
  }
  const fs::path path(given);
  if (fs::exists(given, problem)) {
    if (const std::optional<std::string> baseFile = clientBaseOfFileName(path.filename().string())) {
      const fs::path base = path.parent_path() / *baseFile;
      if (const ClientFileNames files = folders.filesOf(base); files.any()) {
        named.push_back({existingFiles(base, files), given});
        return;
      }
    }
    if (!fs::is_regular_file(given, problem)) throw Refusal("cannot read the description " + given);
    named.push_back({{clientName(given), given, "", {}}, given});
    return;
  }
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (path.has_filename() && fs::is_directory(folder, problem))
    if (const ClientFileNames files = folders.filesOf(path); files.any()) {
      named.push_back({existingFiles(path, files), given});
      return;
    }
  if (endsWithIgnoringCase(given, ".json")) throw Refusal("cannot read the description " + given);
  throw Refusal("no client " + given + ": neither a description, a folder nor a base name with "
                         "client files (" + given + ".CLI, .FOR or .Not)");
}

using FileIdentity = std::pair<dev_t, ino_t>;

std::optional<FileIdentity> identity(const std::string& path, bool followLink) {
  struct stat status{};
  if ((followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0)
    return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

// An input by what it is called and by the files it is: a name that is a
// link is both the link and its target.
struct Input {
  std::string path;
  std::set<FileIdentity> files;
};

Input inputAt(const std::string& path) {
  Input input{path, {}};
  for (bool follow : {true, false})
    if (std::optional<FileIdentity> file = identity(path, follow)) input.files.insert(*file);
  return input;
}

}  // namespace

std::vector<std::string> outputNames(const std::string& client, bool preview) {
  std::vector<std::string> names{client + ".prn", client + ".log"};
  if (preview) names.push_back(client + ".pdf");
  return names;
}

CheckedBatch checkBatch(const BatchRequest& request) {
  if (request.clients.empty()) throw Refusal("name the clients: descriptions, base names or folders");
  if (request.outFolder.empty()) throw Refusal("name the folder to print into: --out");
  std::vector<Named> named;
  Folders folders;
  for (const std::string& given : request.clients) addNamed(given, folders, named);
  CheckedBatch batch;
  // A client by its name, and the files named more than once: by folder
  // and folded base, as the modules find them.
  std::map<std::string, const Named*> byName;
  std::set<std::pair<std::string, std::string>> filesSeen;
  for (const Named& one : named) {
    const Client& client = one.client;
    if (!client.baseName.empty()) {
      const fs::path folder = fs::absolute(client.baseName).lexically_normal().parent_path();
      if (!filesSeen.emplace(folder.string(), lowerCase(client.name)).second) continue;
    }
    checkPlainName(client, one.given);
    if (const auto [it, added] = byName.emplace(client.name, &one); !added) {
      const bool descriptions = client.baseName.empty() && it->second->client.baseName.empty();
      throw Refusal(std::string("two ") + (descriptions ? "descriptions" : "clients") + " print to " +
                             client.name + ".prn: " + it->second->given + " and " + one.given);
    }
    batch.clients.push_back(client);
  }
  std::vector<Input> inputs;
  for (const Client& client : batch.clients) {
    if (client.baseName.empty()) {
      inputs.push_back(inputAt(client.descriptionPath));
      continue;
    }
    const fs::path folder = fs::path(client.baseName).parent_path();
    const ClientFileNames& files = client.files;
    for (const std::string& file : {files.directory, files.returnData, files.notepad, files.keptState})
      if (!file.empty()) inputs.push_back(inputAt((folder / file).string()));
  }
  if (const char* table = std::getenv("QZDEVICES"); table && *table) inputs.push_back(inputAt(table));
  // An output replaces the entry at its name: refused when that entry is an
  // input's file (or a link an input is named by).
  for (const Client& client : batch.clients)
    for (const std::string& name : outputNames(client.name, request.preview)) {
      const std::string output = (fs::path(request.outFolder) / name).string();
      const std::optional<FileIdentity> replaced = identity(output, false);
      if (!replaced) continue;
      for (const Input& input : inputs)
        if (input.files.count(*replaced))
          throw Refusal(output + " is the same file as " + input.path +
                                 ", which the batch would replace: print into another folder");
    }
  // Each client runs in a folder of its own: every path it is given is
  // absolute.
  for (Client& client : batch.clients)
    for (std::string* path : {&client.descriptionPath, &client.baseName})
      if (!path->empty()) *path = fs::absolute(*path).string();
  std::error_code problem;
  fs::create_directories(request.outFolder, problem);
  if (problem || !fs::is_directory(request.outFolder))
    throw Refusal("cannot make the folder " + request.outFolder);
  batch.outFolder = fs::absolute(request.outFolder).lexically_normal().string();
  if (batch.outFolder.size() > 1 && batch.outFolder.back() == '/') batch.outFolder.pop_back();
  return batch;
}

}  // namespace qz::batch
