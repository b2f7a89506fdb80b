// Reading a description file, and the base name it gives the client.
#include <fstream>

#include "platform/json_text.h"

#include "qzmain/client_description.h"

namespace qz {

using Json = nlohmann::json;

// Far above any client's description (a whole household is 30 KB, a dump
// with a long notepad a few MiB), far below what memory holds.
constexpr std::size_t kMaxDescriptionBytes = std::size_t{64} << 20;

Json readDescriptionFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DescriptionError("cannot read " + path);
  // Read in pieces up to one byte past the bound, so that a larger file
  // shows without the bound's worth of memory for every small one.
  std::string text;
  char piece[65536];
  while (text.size() <= kMaxDescriptionBytes && in.read(piece, sizeof piece).gcount() > 0)
    text.append(piece, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw DescriptionError("cannot read " + path);
  if (text.size() > kMaxDescriptionBytes)
    throw DescriptionError(path + " is larger than a description can be (" +
                           std::to_string(kMaxDescriptionBytes >> 20) + " MiB)");
  if (std::optional<std::string> problem = jsonNestingProblem(text))
    throw DescriptionError(path + " " + *problem + "; a description is not that deep");
  Json description = Json::parse(text, nullptr, false);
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
