/*
 * Tests the targets of the device table's printers and puts any obstacle into words for the page,
 * an empty string meaning that none was found. The target's form decides the test: after a leading
 * "|" comes a command whose program is searched for, and anything else is a path judged by its
 * type and permissions. The list of choices is built by running that same test on each printer in
 * the table.
 */
#include "qzserve/printer_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/device_table.h"
#include "qzserve/client_print.h"

namespace qz::serve {
namespace {

// The program a "|command" starts: its first word, found as the shell would.
bool programFound(const std::string& command) {
  std::istringstream words(command);
  std::string program;
  words >> program;
  if (program.empty()) return false;
  // A name with a slash is not searched for in PATH: "./spool -x" is tested as "./spool" against
  // the current folder.
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  // A shell's own word (cat is not, but "exec", "true" may be) is left to the shell.
  return program == "exec" || program == "true" || program == ":";
}

std::string pathProblem(const std::string& path) {
  struct stat info{};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return path + " is a folder";
    if (S_ISCHR(info.st_mode)) {
      // Permissions do not show whether a device answers, so it is opened. O_NONBLOCK keeps a
      // terminal line from waiting for its carrier, and O_NOCTTY keeps it from becoming the
      // server's controlling terminal.
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return path + " does not answer: " + std::strerror(errno);
      ::close(fd);
      return "";
    }
    if (::access(path.c_str(), W_OK) != 0) return path + " cannot be written: " + std::strerror(errno);
    return "";
  }
  // A file that is not there yet can be created if its folder is writable. A bare "out.txt" has an
  // empty parent, so "." is tested instead.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
    return "its folder " + (folder.empty() ? std::string(".") : folder) + " cannot be written: " + std::strerror(errno);
  return "";
}

}  // namespace

std::string unreachable(const std::string& name) {
  const PrinterEntry entry = lookUpPrinter(name);
  if (entry.errorNumber != 0) return entry.detail;
  if (entry.target.starts_with("|")) {
    if (!programFound(entry.target.substr(1))) return "its command \"" + entry.target.substr(1) + "\" is not found";
    return "";
  }
  return pathProblem(entry.target);
}

std::vector<PrinterChoice> printerChoices(const std::string& preferred) {
  std::vector<PrinterChoice> choices;
  for (const std::string& name : tablePrinters()) {
    PrinterChoice choice{name, unreachable(name)};
    // With A:, B: and C: in the table and B: preferred, the result is B:, A:, C:.
    if (name == preferred) choices.insert(choices.begin(), std::move(choice));
    else choices.push_back(std::move(choice));
  }
  return choices;
}

}  // namespace qz::serve
