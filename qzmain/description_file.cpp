// Reading a description file, and the base name it gives the client.
#include <fstream>
#include <sstream>

#include "qzmain/client_description.h"

namespace qz {

using Json = nlohmann::json;

Json readDescriptionFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DescriptionError("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  Json description = Json::parse(text.str(), nullptr, false);
  if (description.is_discarded()) throw DescriptionError(path + " is not valid JSON");
  return description;
}

std::string descriptionBaseName(const Json& description, const std::string& descriptionPath) {
  std::string name = description.value("client", std::string());
  if (name.empty()) {
    name = descriptionPath;
    std::string::size_type dot = name.rfind('.');
    std::string::size_type slash = name.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name;
  }
  if (name[0] == '/') return name;
  std::string::size_type slash = descriptionPath.rfind('/');
  return slash == std::string::npos ? name : descriptionPath.substr(0, slash + 1) + name;
}

}  // namespace qz
