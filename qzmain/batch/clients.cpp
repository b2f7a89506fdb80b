#include "qzmain/batch/clients.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>

#include "qzmain/description_error.h"

namespace qz::batch {
namespace {

namespace fs = std::filesystem;

// A client's name is its description's file name up to the last dot, as
// QZMAIN print names a client from its description.
std::string clientName(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  if (const std::string::size_type dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

void checkPlainName(const std::string& name, const std::string& path) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    throw DescriptionError("the client name taken from " + path + ", \"" + name +
                           "\", is not a client name: a plain file name is needed (rename the "
                           "description)");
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
  if (request.descriptionPaths.empty()) throw DescriptionError("name the clients' descriptions");
  if (request.outFolder.empty()) throw DescriptionError("name the folder to print into: --out");
  CheckedBatch batch;
  std::set<std::string> names;
  for (const std::string& path : request.descriptionPaths) {
    Client client{clientName(path), path};
    checkPlainName(client.name, path);
    if (!names.insert(client.name).second)
      throw DescriptionError("two descriptions print to " + client.name + ".prn");
    batch.clients.push_back(client);
  }
  std::vector<Input> inputs;
  for (Client& client : batch.clients) {
    std::error_code problem;
    if (!fs::is_regular_file(client.descriptionPath, problem))
      throw DescriptionError("cannot read the description " + client.descriptionPath);
    inputs.push_back(inputAt(client.descriptionPath));
    client.descriptionPath = fs::absolute(client.descriptionPath).string();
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
          throw DescriptionError(output + " is the same file as " + input.path +
                                 ", which the batch would replace: print into another folder");
    }
  std::error_code problem;
  fs::create_directories(request.outFolder, problem);
  if (problem || !fs::is_directory(request.outFolder))
    throw DescriptionError("cannot make the folder " + request.outFolder);
  // Each client runs in a folder of its own: every path it is given is
  // absolute.
  batch.outFolder = fs::absolute(request.outFolder).lexically_normal().string();
  if (batch.outFolder.size() > 1 && batch.outFolder.back() == '/') batch.outFolder.pop_back();
  return batch;
}

}  // namespace qz::batch
