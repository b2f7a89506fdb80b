/*
 * Hands the process over to another module once its name has passed as bare, then as listed, then
 * as an executable file in the running program's folder.
 */
#include "platform/module_start.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/error_numbers.h"
#include "platform/files.h"

namespace qz {

bool isBareProgramName(const std::string& name) {
  if (name.empty()) return false;
  // "../X" fails at its first dot, so the path startProgram builds names an entry directly in that
  // folder.
  for (unsigned char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool isStartableProgram(std::string_view name) {
  if (name == kMainModuleName) return true;
  for (std::string_view program : moduleProgramNames())
    if (program == name) return true;
  return false;
}

Status startProgram(const std::string& name) {
  if (!isBareProgramName(name)) return {err::kBadFileName, "\"" + name + "\" is not a program name"};
  if (!isStartableProgram(name))
    return {err::kBadFileName, "\"" + name + "\" is no module: a chain starts only the modules and " +
                                   std::string(kMainModuleName)};
  std::string path = programFolder() + "/" + name;
  if (::access(path.c_str(), X_OK) != 0) return {err::kFileNotFound, "no program " + path};
  // A successful execv discards this process's memory, and with it any stdio output still
  // buffered, so that is flushed first.
  std::fflush(nullptr);
  char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
  ::execv(path.c_str(), argv);
  // Reached only when execv failed; errno is saved before the string building below can change it.
  const int error = errno;
  return {err::fromErrno(error), "cannot start " + path + ": " + std::strerror(error)};
}

}  // namespace qz
