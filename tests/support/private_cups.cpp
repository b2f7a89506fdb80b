/*
 * Runs a cupsd of its own out of one temporary folder and reads back what its queues delivered.
 * start makes the folder and the object, and launch fills the folder with links, configuration and
 * the capture backend, forks the daemon and waits for it to answer. A test then prints through the
 * socket, calls waitUntilIdle, and reads the files that the backend wrote under out/. daemon_ is
 * the shared mark of a live child: it is above 0 only while there is a process to stop or to
 * question.
 */
#include "tests/support/private_cups.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qz::testing {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kSystemServerBin = "/usr/lib/cups";
constexpr int kStartSeconds = 15;
constexpr int kStopSeconds = 5;

// A file that cannot be opened reads as empty, so a queue that has received no job gives an empty
// string and not an error.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeWhole(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Runs a shell command, at most `seconds` long, and gives its standard
// output (standard error joined to it).
std::string outputOf(const std::string& command, int seconds = 10) {
  // timeout and the redirections cover one simple command; in a chain such as "a && b" they would
  // not cover both parts. The exit status is dropped, so callers judge by the text alone.
  const std::string bounded = "timeout " + std::to_string(seconds) + " " + command + " 2>&1 </dev/null";
  std::string text;
  if (FILE* pipe = ::popen(bounded.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

bool installed(const char* program) {
  // command -v belongs to the shell, so it needs std::system and cannot be started as a program.
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// The backend: its device URI names the queue's file ("qzcapture:/path").
// Without arguments a backend lists the devices it finds.
constexpr const char* kBackend = R"sh(#!/bin/sh
# Delivers each job to the file of the device URI, and a copy of the job
# beside it, in OUT.jobs/JOB.
[ $# -eq 0 ] && { echo 'direct qzcapture "Unknown" "Test capture"'; exit 0; }
out="${DEVICE_URI#qzcapture:}"
job="$out.jobs/$(printf %08d "$1")"
if [ $# -ge 6 ]; then cat "$6" >"$job"; else cat >"$job"; fi || exit 1
cat "$job" >>"$out" || exit 1
exit 0
)sh";

}  // namespace

PrivateCups::PrivateCups(std::string folder) : folder_(std::move(folder)), socket_(folder_ + "/cups.sock") {}

std::unique_ptr<PrivateCups> PrivateCups::start(const std::vector<std::string>& queues, std::string& whyNot) {
  // Only a missing installation gives null, which lets a caller skip its test; later failures
  // throw.
  if (!fs::exists(kCupsd) || !installed("lp") || !installed("lpstat")) {
    whyNot = "CUPS is not installed (cupsd, lp, lpstat; tools/install-deps installs them)";
    return nullptr;
  }
  std::string pattern = (fs::temp_directory_path() / "qzcups.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the spooler");
  // The object owns the folder before launch runs, so an exception from launch still goes through
  // the destructor, which ends the daemon and removes the folder.
  std::unique_ptr<PrivateCups> cups(new PrivateCups(pattern));
  cups->launch(queues);
  return cups;
}

void PrivateCups::launch(const std::vector<std::string>& queues) {
  const fs::path root = folder_;
  // The spooler's own user must reach the backend and the queues' files.
  fs::permissions(root, fs::perms(0755));
  for (const char* sub : {"conf", "bin/backend", "spool", "cache", "state", "log", "tmp", "out"})
    fs::create_directories(root / sub);
  // Open to all users with the sticky bit, as the daemon may run under another user than the test.
  fs::permissions(root / "tmp", fs::perms(01777));
  // Everything but backend is linked from the system's folder, which leaves qzcapture as the only
  // backend this spooler can find.
  for (const auto& entry : fs::directory_iterator(kSystemServerBin))
    if (entry.path().filename() != "backend") fs::create_symlink(entry.path(), root / "bin" / entry.path().filename());
  writeWhole(root / "bin/backend/qzcapture", kBackend);
  fs::permissions(root / "bin/backend/qzcapture", fs::perms(0755));

  std::string users;
  // Without root the owner stays the current user, so the chown calls below change nothing and
  // succeed. As root they hand the folders to nobody, whom the backend runs as.
  uid_t outputOwner = ::geteuid();
  gid_t outputGroup = ::getegid();
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    const group* itsGroup = nobody ? ::getgrgid(nobody->pw_gid) : nullptr;
    if (!nobody || !itsGroup) throw std::runtime_error("no user nobody to run cupsd as");
    users = "User nobody\nGroup " + std::string(itsGroup->gr_name) + "\nSystemGroup root\n";
    outputOwner = nobody->pw_uid;
    outputGroup = nobody->pw_gid;
  } else if (const group* mine = ::getgrgid(::getegid())) {
    users = "SystemGroup " + std::string(mine->gr_name) + "\n";
  }

  const std::string r = folder_;
  // Each folder and log the daemon writes to is named here, since a path left out would fall back
  // on the system's default place.
  writeWhole(root / "conf/cups-files.conf",
             users + "ServerRoot " + r + "/conf\nServerBin " + r + "/bin\nDataDir /usr/share/cups\n"
             "RequestRoot " + r + "/spool\nTempDir " + r + "/tmp\nCacheDir " + r + "/cache\n"
             "StateDir " + r + "/state\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
             "/log/access_log\nPageLog " + r + "/log/page_log\nPrintcap " + r + "/printcap\n");
  // Anyone on the socket may do anything: the socket is the test's alone.
  writeWhole(root / "conf/cupsd.conf",
             "Listen " + socket_ + "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
             "DefaultAuthType None\nPreserveJobHistory No\nErrorPolicy abort-job\n"
             "<Policy default>\n  JobPrivateAccess default\n  JobPrivateValues default\n"
             "  SubscriptionPrivateAccess default\n  SubscriptionPrivateValues default\n"
             "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  std::string printers;
  for (const std::string& queue : queues) {
    const fs::path out = root / "out" / queue;
    // The backend writes its copy into this folder but does not create it. Queue "a" gets the file
    // out/a and the folder out/a.jobs.
    fs::create_directories(out.string() + ".jobs");
    if (::chown((out.string() + ".jobs").c_str(), outputOwner, outputGroup) != 0)
      throw std::runtime_error("cannot hand " + out.string() + ".jobs to the spooler's user");
    printers += "<Printer " + queue + ">\nDeviceURI qzcapture:" + out.string() +
                "\nState Idle\nAccepting Yes\n</Printer>\n";
  }
  // The folder itself must be writable for the backend, which creates the queue's file with its
  // first job.
  if (::chown((root / "out").c_str(), outputOwner, outputGroup) != 0)
    throw std::runtime_error("cannot hand the output folder to the spooler's user");
  // Written before the fork because cupsd reads its queues when it starts.
  writeWhole(root / "conf/printers.conf", printers);

  const std::string filesConf = r + "/conf/cups-files.conf";
  const std::string daemonConf = r + "/conf/cupsd.conf";
  const std::string logPath = r + "/log/cupsd.out";
  // Opened before the fork so that a failure can still be thrown to the caller. O_CLOEXEC closes
  // this descriptor at exec, while the copies made by dup2 stay open.
  int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) throw std::runtime_error("cannot open " + logPath);
  // Taken before the fork, for the child to compare with its parent.
  const pid_t parent = ::getpid();
  daemon_ = ::fork();
  if (daemon_ == 0) {
    // Should the test itself die, the spooler goes with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the test died before prctl took effect, no signal would come; a changed parent shows
    // that, and the child leaves.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, STDIN_FILENO);
    ::execl(kCupsd, kCupsd, "-f", "-c", daemonConf.c_str(), "-s", filesConf.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(log);
  if (daemon_ < 0) throw std::runtime_error("cannot start cupsd");

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int status;
    // waitpid has reaped the child here, so daemon_ must be cleared before throwing, or stop would
    // signal a process number that may belong to another process by then.
    if (::waitpid(daemon_, &status, WNOHANG) == daemon_) {
      daemon_ = -1;
      throw std::runtime_error("cupsd ended at its start:\n" + diagnostics());
    }
    // The socket file can exist before the daemon answers, so lpstat must confirm it. One call may
    // take up to 10 seconds, so the wait can run past the 15 of kStartSeconds to about 25.
    if (fs::exists(socket_) && outputOf("lpstat -h " + socket_ + " -r").find("scheduler is running") == 0)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // daemon_ is still set here, so diagnostics can ask for the jobs and the destructor ends the
  // process.
  throw std::runtime_error("cupsd did not answer within " + std::to_string(kStartSeconds) + " s:\n" +
                           diagnostics());
}

// Asks with SIGTERM, polls for kStopSeconds, then uses SIGKILL and a blocking wait so that no
// zombie remains. A second call does nothing, because daemon_ is -1 by then.
void PrivateCups::stop() {
  if (daemon_ <= 0) return;
  ::kill(daemon_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStopSeconds);
  int status;
  // 0 means that the child still runs; its number or an error ends the loop.
  while (::waitpid(daemon_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(daemon_, SIGKILL);
      ::waitpid(daemon_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  daemon_ = -1;
}

PrivateCups::~PrivateCups() {
  // The daemon must be gone before its folder is, as it keeps files open and writes there.
  stop();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

bool PrivateCups::waitUntilIdle(int seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The queues are asked at least once, even with 0 seconds. Error text is joined to the output,
  // so a message from lpstat counts as not idle.
  do {
    // Lists the jobs not completed, and nothing once all are.
    if (outputOf("lpstat -h " + socket_ + " -o").empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::string PrivateCups::delivered(const std::string& queue) const {
  return readWhole(fs::path(folder_) / "out" / queue);
}

std::vector<std::string> PrivateCups::deliveredJobs(const std::string& queue) const {
  std::vector<fs::path> files;
  std::error_code ignored;
  // With the error_code, a queue without a jobs folder gives an empty list instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(fs::path(folder_) / "out" / (queue + ".jobs"), ignored))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());  // the names are job numbers of equal length
  std::vector<std::string> jobs;
  for (const fs::path& file : files) jobs.push_back(readWhole(file));
  return jobs;
}

std::string PrivateCups::diagnostics() const {
  std::string text = readWhole(fs::path(folder_) / "log/cupsd.out") + readWhole(fs::path(folder_) / "log/error_log");
  // lpstat needs a live daemon; after an early end launch has set daemon_ to -1, and the logs
  // alone are returned.
  if (daemon_ > 0) text += "jobs:\n" + outputOf("lpstat -h " + socket_ + " -W all -o") +
                           outputOf("lpstat -h " + socket_ + " -p");
  return text;
}

}  // namespace qz::testing
