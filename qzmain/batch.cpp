/*
 * Prints a batch of clients by running a separate QZMAIN process for each, several at once.
 * printBatch checks the whole request, then keeps a table of running children keyed by process id:
 * it fills free slots through startClient, waits for whichever child ends first, and sorts its end
 * into success or failure. The processes share no state, since each has its own working folder,
 * state file and log; only the exit status comes back. Failures are collected and listed at the
 * end.
 */
#include "qzmain/batch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "platform/files.h"
#include "qzmain/description_error.h"
#include "qzmain/print_run.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// The name is the key to all that belongs to the client: its .prn, .pdf and .log and its folder
// under .work. It must therefore be unique in a batch.
struct Client {
  std::string name;             // the description's file name without ending
  std::string descriptionPath;  // absolute
};

struct Finished {
  std::string name;
  int status;  // QZMAIN print's exit status, or -1 when it died
  std::string why;
};

std::string statusText(int status) {
  switch (status) {
    case kRunSomeFailed: return "a module did not end normally";
    case kRunUnusable: return "the description or its files are unusable";
    default: return "QZMAIN ended with status " + std::to_string(status);
  }
}

// Starts `QZMAIN print` for one client in its working folder; returns the
// child's process id.
pid_t startClient(const Client& client, const std::string& outFolder, bool preview) {
  const fs::path work = fs::path(outFolder) / ".work" / client.name;
  // Emptied first, so that no state file or output of an earlier run is picked up by this one.
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string printed = (fs::path(outFolder) / (client.name + ".prn")).string();
  const std::string log = (fs::path(outFolder) / (client.name + ".log")).string();
  const std::string pdf = (fs::path(outFolder) / (client.name + ".pdf")).string();
  const std::string base = (work / "CLIENT").string();
  const std::string program = programFolder() + "/QZMAIN";
  // The parent returns here with the child's id, or -1 when the fork failed. The child never
  // returns: it becomes QZMAIN or leaves by _exit, which skips the exit handlers and buffered
  // output copied from the parent.
  pid_t child = ::fork();
  if (child != 0) return child;
  // The child: its own folder, its own state file, no keyboard, what the
  // run says in the log.
  if (::chdir(work.c_str()) != 0) ::_exit(kRunUnusable);
  ::setenv("QZSTATE", (work / "qzstate.json").c_str(), 1);
  int in = ::open("/dev/null", O_RDONLY);
  int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) ::_exit(kRunUnusable);
  ::dup2(in, STDIN_FILENO);
  ::dup2(out, STDOUT_FILENO);
  ::dup2(out, STDERR_FILENO);
  std::vector<const char*> argv = {"QZMAIN",   "print",         "--client", client.descriptionPath.c_str(),
                                   "--base",   base.c_str(),    "--device", printed.c_str()};
  if (preview) {
    argv.push_back("--preview");
    argv.push_back(pdf.c_str());
  }
  argv.push_back(nullptr);
  ::execv(program.c_str(), const_cast<char* const*>(argv.data()));
  // Reached only when execv fails. Standard error is the client's log by now, so the reason lands
  // there and the parent sees just the status.
  std::fprintf(stderr, "QZMAIN: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
  ::_exit(kRunUnusable);
}

// The progress line on a terminal: done, failed, time left.
void showProgress(std::size_t done, std::size_t failed, std::size_t total,
                  std::chrono::steady_clock::time_point start) {
  if (!::isatty(STDERR_FILENO)) return;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Average time per finished client times those left: 3 of 12 done in 30 s gives 30 / 3 * 9 = 90
  // s. With none done it is 0, which avoids dividing by zero.
  const double left = done ? elapsed / static_cast<double>(done) * static_cast<double>(total - done) : 0;
  std::fprintf(stderr, "\r%zu of %zu clients printed, %zu failed, about %.0f s left   ", done,
               total, failed, left);
  if (done == total) std::fprintf(stderr, "\n");
}

}  // namespace

// Throws DescriptionError for a request it refuses, before any child starts; a client that fails
// later only changes the result to kRunSomeFailed.
int printBatch(const BatchRequest& given) {
  BatchRequest request = given;
  // Checked before anything is printed: readable descriptions with names
  // that do not clash, a folder to print into.
  if (request.descriptionPaths.empty()) throw DescriptionError("name the clients' descriptions");
  if (request.outFolder.empty()) throw DescriptionError("name the folder to print into: --out");
  std::vector<Client> clients;
  std::set<std::string> names;
  for (const std::string& path : request.descriptionPaths) {
    std::error_code problem;
    if (!fs::is_regular_file(path, problem))
      throw DescriptionError("cannot read the description " + path);
    Client client{fs::path(path).stem().string(), fs::absolute(path).string()};
    // Only the stem counts: a/SMITH.txt and b/SMITH.txt would both write SMITH.prn, so the second
    // is refused.
    if (!names.insert(client.name).second)
      throw DescriptionError("two descriptions print to " + client.name + ".prn");
    clients.push_back(client);
  }
  std::error_code problem;
  fs::create_directories(request.outFolder, problem);
  if (problem || !fs::is_directory(request.outFolder))
    throw DescriptionError("cannot make the folder " + request.outFolder);
  // Each client runs in a folder of its own: every path it is given is
  // absolute.
  request.outFolder = fs::absolute(request.outFolder).string();

  // hardware_concurrency may return 0 when the count is unknown; at least one job is needed for
  // the loop below to advance.
  const std::size_t jobs = request.jobs > 0 ? static_cast<std::size_t>(request.jobs)
                                            : std::max(1u, std::thread::hardware_concurrency());
  const auto start = std::chrono::steady_clock::now();
  std::map<pid_t, std::string> running;
  std::vector<Finished> failures;
  std::size_t next = 0, done = 0;
  while (done < clients.size()) {
    while (running.size() < jobs && next < clients.size()) {
      const Client& client = clients[next++];
      pid_t child = startClient(client, request.outFolder, request.preview);
      // A client that could not be started counts as done too, or the outer loop would never end.
      if (child < 0) {
        failures.push_back({client.name, -1, std::string("cannot start: ") + std::strerror(errno)});
        ++done;
        continue;
      }
      running[child] = client.name;
    }
    // Empty here means that the last starts all failed: nothing is left to wait for, and the outer
    // condition ends the loop.
    if (running.empty()) continue;
    int status = 0;
    pid_t ended = ::waitpid(-1, &status, 0);
    if (ended < 0) {
      if (errno == EINTR) continue;
      throw DescriptionError(std::string("cannot wait for the clients: ") + std::strerror(errno));
    }
    auto it = running.find(ended);
    if (it == running.end()) continue;
    // Copied, because erasing the entry destroys the string it refers to.
    const std::string name = it->second;
    running.erase(it);
    ++done;
    // The exit status means something only if no signal ended the child, so this is asked first.
    // Only a normal end removes the working folder; a failed client's stays.
    if (WIFSIGNALED(status))
      failures.push_back({name, -1, "its run died (signal " + std::to_string(WTERMSIG(status)) + ")"});
    else if (WEXITSTATUS(status) != 0)
      failures.push_back({name, WEXITSTATUS(status), statusText(WEXITSTATUS(status))});
    else
      fs::remove_all(fs::path(request.outFolder) / ".work" / name, problem);
    showProgress(done, failures.size(), clients.size(), start);
  }

  for (const Finished& failure : failures)
    std::fprintf(stderr, "%s: %s; see %s\n", failure.name.c_str(), failure.why.c_str(),
                 (fs::path(request.outFolder) / (failure.name + ".log")).c_str());
  std::fprintf(stderr, "QZMAIN: %zu client%s: %zu printed normally, %zu did not\n", clients.size(),
               clients.size() == 1 ? "" : "s", clients.size() - failures.size(), failures.size());
  if (failures.empty()) fs::remove_all(fs::path(request.outFolder) / ".work", problem);
  return failures.empty() ? kRunAllNormal : kRunSomeFailed;
}

}  // namespace qz
