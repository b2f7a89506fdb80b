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

namespace {

// A client's base name is a plain file name, as the package's client names
// are: it must not lead into another folder, nor be a folder itself.
void checkPlainClientName(const std::string& name, const std::string& from) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string("/\0", 2)) != std::string::npos)
    throw DescriptionError(from + " \"" + name +
                           "\" is not a client name: a plain file name is needed, without a "
                           "folder (print existing files elsewhere with --base PATH)");
}

}  // namespace

std::string descriptionBaseName(const Json& description, const std::string& descriptionPath) {
  const std::string::size_type slash = descriptionPath.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : descriptionPath.substr(0, slash + 1);
  std::string name;
  if (description.is_object() && description.contains("client")) {
    if (!description["client"].is_string())
      throw DescriptionError(descriptionPath + ": \"client\" must be a text, the client's base name");
    name = description["client"].get<std::string>();
    checkPlainClientName(name, descriptionPath + ": \"client\"");
  } else {
    // The description's own file name without its ending.
    name = descriptionPath.substr(folder.size());
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    checkPlainClientName(name, "the client name taken from " + descriptionPath + ",");
  }
  return folder + name;
}

}  // namespace qz
