#include "qzserve/accounts/home_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace qz::serve {

std::string homeFolder(const std::string& given) {
  if (!given.empty()) return std::filesystem::absolute(given).lexically_normal().string();
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
    return std::string(state) + "/qzserve";
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw std::runtime_error("HOME is not set: name the server's folder with --home DIR");
  return std::string(home) + "/.local/state/qzserve";
}

void makeHome(const std::string& home) {
  std::error_code failed;
  std::filesystem::create_directories(home, failed);
  if (failed) throw std::runtime_error("cannot make the server's folder " + home + ": " + failed.message());
  if (::chmod(home.c_str(), 0700) != 0) throw std::runtime_error("cannot set the mode of " + home + " to 0700");
}

std::string databasePath(const std::string& home) { return home + "/qzserve.db"; }

}  // namespace qz::serve
