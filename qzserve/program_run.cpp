#include "qzserve/program_run.h"

#include <signal.h>

#include <mutex>
#include <set>

#include "clientfiles/client_run.h"
#include "platform/files.h"

namespace qz::serve {
namespace {

std::mutex runningMutex;
std::set<pid_t> running;  // each the leader of its process group

}  // namespace

ProgramRun runProgram(const std::string& name, const std::vector<std::string>& arguments, const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      const std::string& logPath, int timeoutMilliseconds) {
  ProcessLaunch launch = clientRunLaunch(name, arguments, folder, "", Redirection::file(logPath));
  launch.environment = environment;
  ProgramRun run;
  const ProcessStart started = startProcess(launch);
  if (started.errorNumber != 0) {
    run.problem = started.detail;
    return run;
  }
  {
    std::lock_guard lock(runningMutex);
    running.insert(started.pid);
  }
  run.end = waitProcessFor(started.pid, timeoutMilliseconds);
  {
    std::lock_guard lock(runningMutex);
    running.erase(started.pid);
  }
  // What a killed run had started (its modules) goes with it.
  if (run.end.timedOut) ::kill(-started.pid, SIGKILL);
  // Its first 16 MiB, more than any run says.
  run.log = readDataFile(logPath, 16LL << 20, /*insideFolder=*/false, /*anyCase=*/false, Beyond::cut).bytes;
  if (run.end.timedOut) run.problem = name + " did not end within " + std::to_string(timeoutMilliseconds / 1000) + " seconds";
  else if (!run.end.succeeded()) run.problem = name + " " + endText(run.end);
  return run;
}

void endRunningPrograms() {
  std::lock_guard lock(runningMutex);
  for (const pid_t leader : running) ::kill(-leader, SIGKILL);
}

}  // namespace qz::serve
