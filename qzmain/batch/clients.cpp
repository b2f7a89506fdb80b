#include "qzmain/batch/clients.h"

#include <filesystem>
#include <set>

#include "qzmain/description_error.h"

namespace qz::batch {

namespace fs = std::filesystem;

CheckedBatch checkBatch(const BatchRequest& request) {
  if (request.descriptionPaths.empty()) throw DescriptionError("name the clients' descriptions");
  if (request.outFolder.empty()) throw DescriptionError("name the folder to print into: --out");
  CheckedBatch batch;
  std::set<std::string> names;
  for (const std::string& path : request.descriptionPaths) {
    std::error_code problem;
    if (!fs::is_regular_file(path, problem)) throw DescriptionError("cannot read the description " + path);
    Client client{fs::path(path).stem().string(), fs::absolute(path).string()};
    if (!names.insert(client.name).second)
      throw DescriptionError("two descriptions print to " + client.name + ".prn");
    batch.clients.push_back(client);
  }
  std::error_code problem;
  fs::create_directories(request.outFolder, problem);
  if (problem || !fs::is_directory(request.outFolder))
    throw DescriptionError("cannot make the folder " + request.outFolder);
  // Each client runs in a folder of its own: every path it is given is
  // absolute.
  batch.outFolder = fs::absolute(request.outFolder).string();
  return batch;
}

}  // namespace qz::batch
