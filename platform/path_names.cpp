/*
 * Splits and joins paths as text, each function going by the last slash alone, so "a/b/" has the
 * folder "a/b" and an empty name.
 */
#include "platform/path_names.h"

namespace qz {

std::string folderOf(std::string_view path) {
  const std::string_view::size_type slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string nameOf(std::string_view path) {
  const std::string_view::size_type slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string besideOf(std::string_view path, std::string_view name) {
  const std::string_view::size_type slash = path.rfind('/');
  // The slash stays with the folder, so "/x" and "c" give "/c".
  const std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  return std::string(folder) + std::string(name);
}

}  // namespace qz
