// QZSERVE: an office's archive of client files in a browser (what
// `QZMAIN serve` starts).
//
//   QZSERVE FOLDER [--listen ADDR:PORT] [--devices TABLE] [--default-printer NAME] [--home DIR]
//   QZSERVE users ...   the accounts (qzserve/accounts/commands.h)
//   QZSERVE audit ...   the audit trail
//
// Lists the clients of FOLDER, shows each client's forms as they print,
// gives the PDF and the dump, and prints to a printer of the device table.
// FOLDER is only read. Listens on 127.0.0.1:8089 unless told otherwise,
// prints the address to open on standard output and stops on Ctrl-C.
// Where the server's folder (--home) holds accounts, every request needs a
// signed-in session (qzserve/access.h).
//
// Exit statuses: 0 stopped by a signal, 1 the server could not start
// (the folder, the address), 64 a wrong argument.

#include <arpa/inet.h>
#include <malloc.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>
#include <httplib.h>

#include "qzserve/access.h"
#include "qzserve/accounts/commands.h"
#include "qzserve/accounts/home_folder.h"
#include "qzserve/archive_listing.h"
#include "qzserve/client_print.h"
#include "qzserve/page_cache.h"
#include "qzserve/page_drawing.h"
#include "qzserve/print_tokens.h"
#include "qzserve/request_guard.h"
#include "qzserve/routes.h"
#include "qzserve/stop_signals.h"
#include "qzserve/work_folder.h"
#include "platform/exit_status.h"

namespace {

using namespace qz::serve;
using qz::kUsageStatus;

constexpr std::size_t kKeptViews = 64;
constexpr int kThreads = 32;

struct Address {
  std::string host;
  int port = 0;
};

// "ADDR:PORT" or "[ADDR]:PORT"; nullopt when it is neither.
std::optional<Address> parseAddress(const std::string& text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string host = text.substr(0, colon), port = text.substr(colon + 1);
  if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int number = std::stoi(port);
  if (number > 65535) return std::nullopt;
  return Address{host, number};
}

bool isLoopback(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  in_addr address{};
  return ::inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// "IDLE:TOTAL:WAIT" in seconds, for tests that cannot wait 15 minutes.
std::optional<SignInTimes> parseTimes(const std::string& text) {
  SignInTimes times;
  char end = 0;
  long long idle = 0, total = 0, wait = 0;
  if (std::sscanf(text.c_str(), "%lld:%lld:%lld%c", &idle, &total, &wait, &end) != 3 || idle <= 0 || total <= 0 ||
      wait <= 0)
    return std::nullopt;
  times.idle = idle, times.total = total, times.firstWait = wait;
  return times;
}

std::string hostForUrl(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "users") return usersCommand(argc - 1, argv + 1);
  if (argc > 1 && std::string(argv[1]) == "audit") return auditCommand(argc - 1, argv + 1);
  CLI::App app{"Shows an archive of client files in a browser: each client's forms as they print, "
               "the PDF, the dump, the notepad, and printing to the device table's printers"};
  app.footer("The archive is only read: every view and print works on private copies.\n"
             "Exit statuses: 0 stopped (Ctrl-C, SIGTERM), 1 the server could not start, 64 a wrong argument.\n");
  std::string folder, listen = "127.0.0.1:8089", devices, defaultPrinter, home, testTimes;
  app.add_option("FOLDER", folder, "the folder of client files (and descriptions)")->required();
  app.add_option("--listen", listen, "the address and port to listen on (default 127.0.0.1:8089)");
  app.add_option("--devices", devices, "the device table (default $QZDEVICES)");
  app.add_option("--default-printer", defaultPrinter,
                 "the printer a client's print menu starts at (default the device table's first)");
  // For tests: a notepad bound low enough to pass with a small file.
  long long notepadLimit = kMaxNotepadPrinted;
  app.add_option("--notepad-limit", notepadLimit, "the largest notepad a view prints, in bytes")
      ->check(CLI::NonNegativeNumber)
      ->group("");
  app.add_option("--home", home,
                 "the server's folder of accounts and audit trail (default $XDG_STATE_HOME/qzserve, else "
                 "~/.local/state/qzserve)");
  // Short session and wait times, for the tests only: not in --help.
  app.add_option("--test-times", testTimes)->group("");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& problem) {
    std::fprintf(stderr, "QZSERVE: %s\nRun with --help for more information.\n", problem.what());
    return kUsageStatus;
  }
  SignInTimes times;
  if (!testTimes.empty()) {
    const std::optional<SignInTimes> given = parseTimes(testTimes);
    if (!given) {
      std::fprintf(stderr, "QZSERVE: --test-times %s is not IDLE:TOTAL:WAIT in seconds\n", testTimes.c_str());
      return kUsageStatus;
    }
    times = *given;
  }
  const std::optional<Address> address = parseAddress(listen);
  if (!address) {
    std::fprintf(stderr, "QZSERVE: --listen %s is not ADDR:PORT\n", listen.c_str());
    return kUsageStatus;
  }
  // The runs the server starts find the table where QZMAIN looks for it,
  // whatever folder they run in.
  if (!devices.empty()) ::setenv("QZDEVICES", std::filesystem::absolute(devices).c_str(), 1);
  else if (const char* table = std::getenv("QZDEVICES"); table && *table)
    ::setenv("QZDEVICES", std::filesystem::absolute(table).c_str(), 1);
  // A browser that goes away mid-answer is a failed write, not an end.
  ::signal(SIGPIPE, SIG_IGN);
  // A page image is drawn in a buffer of megabytes, on any of the server's
  // threads: such buffers are mapped and given back whole, not kept in each
  // thread's heap (which would hold one per thread for good).
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);

  try {
    Archive archive(std::filesystem::absolute(folder).lexically_normal().string());
    ServerFolder work;
    const DrawingCaches drawingCaches;  // ends after the cache, which draws
    PageCache cache(work, archive.folder(), kKeptViews, notepadLimit);
    Printing printing(work, archive.folder());
    printing.preferPrinter(defaultPrinter);
    const bool loopback = isLoopback(address->host);
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    int port = address->port;
    if (port == 0) port = server.bind_to_any_port(address->host.c_str());
    else if (!server.bind_to_port(address->host.c_str(), port)) port = -1;
    if (port <= 0) {
      std::fprintf(stderr, "QZSERVE: cannot listen on %s\n", listen.c_str());
      return 1;
    }
    RequestGuard guard(address->host, port, loopback);
    // A plain-HTTP server on the loopback is the one case whose cookie may
    // go without Secure (browsers hold such a server secure as it is).
    const bool tls = false;
    Access access(homeFolder(home), times, tls || !loopback, guard);
    PrintTokens tokens;
    Services services{archive, cache, printing, guard, access, tokens};
    addRoutes(server, services);
    if (!access.signInAsked())
      std::fprintf(stderr, "QZSERVE: no accounts in %s: nobody signs in (one person on one machine)\n",
                   homeFolder(home).c_str());
    if (!loopback)
      std::fprintf(stderr,
                   "QZSERVE: listening on %s, not on this machine's loopback address: whoever reaches it can "
                   "read the archive and print\n",
                   listen.c_str());
    // The signals are caught before the address is said, so that a Ctrl-C
    // right after it stops cleanly; a stop asked before the server runs
    // waits for it to run, since the server forgets a stop asked earlier.
    StopSignals stops([&server] {
      for (int waited = 0; !server.is_running() && waited < 2000; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      server.stop();
    });
    std::printf("QZSERVE: the archive %s at http://%s:%d/ (Ctrl-C stops)\n", archive.folder().c_str(),
                hostForUrl(address->host).c_str(), port);
    std::fflush(stdout);
    server.listen_after_bind();
    std::fprintf(stderr, "QZSERVE: stopped\n");
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QZSERVE: %s\n", failure.what());
    return 1;
  }
}
