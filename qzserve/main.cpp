// QZSERVE: an office's archive of client files in a browser (what
// `QZMAIN serve` starts).
//
//   QZSERVE FOLDER [--listen ADDR:PORT] [--devices TABLE] [--default-printer NAME]
//                  [--cert FILE --key FILE] [--name HOST]... [--home DIR]
//   QZSERVE --make-cert --name HOST... [--home DIR]
//   QZSERVE users ...   the accounts (qzserve/accounts/commands.h)
//   QZSERVE audit ...   the audit trail
//
// Lists the clients of FOLDER, shows each client's forms as they print,
// gives the PDF and the dump, and prints to a printer of the device table.
// FOLDER is only read. Listens on 127.0.0.1:8089 unless told otherwise,
// over HTTPS with --cert and --key, prints the address to open on standard
// output and stops on Ctrl-C or SIGTERM (within two seconds, whatever its
// connections do). Off this machine's loopback address it will not start
// without a certificate and an account. --make-cert makes a self-signed
// certificate for the names in the server's home and prints its
// fingerprint. Where the server's folder (--home) holds accounts, every
// request needs a signed-in session (qzserve/access.h).
//
// Exit statuses: 0 stopped by a signal (or the certificate made), 1 the
// server could not start (the folder, the address, the certificate, no
// TLS or accounts off the loopback), 64 a wrong argument.

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <httplib.h>

#include "errors/refusal.h"
#include "platform/private_folder.h"
#include "qzserve/access.h"
#include "qzserve/accounts/commands.h"
#include "qzserve/accounts/home_folder.h"
#include "qzserve/archive_listing.h"
#include "qzserve/bounded_server.h"
#include "qzserve/client_print.h"
#include "qzserve/page_cache.h"
#include "qzserve/page_drawing.h"
#include "qzserve/print_tokens.h"
#include "qzserve/program_run.h"
#include "qzserve/request_guard.h"
#include "qzserve/routes.h"
#include "qzserve/served_names.h"
#include "qzserve/stop_signals.h"
#include "qzserve/tls_certificate.h"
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

// How long a stop waits for the requests being answered before it ends
// them with the runs they started: the whole stop within two seconds.
constexpr std::chrono::milliseconds kStopPatience{1000};
// The largest body a request may send (a print's form is a few short fields).
constexpr std::size_t kMaxBody = 16 * 1024;

// What each connection costs is a descriptor: as many as the system lets
// this process have, and the caps within them.
ConnectionCaps connectionCaps() {
  rlimit files{};
  ConnectionCaps caps;
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return caps;
  if (files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? 8192 : std::min<rlim_t>(files.rlim_max, 8192);
    ::setrlimit(RLIMIT_NOFILE, &files);
    ::getrlimit(RLIMIT_NOFILE, &files);
  }
  // Room for the archive's files, the runs' pipes and the work folder's.
  const rlim_t spare = files.rlim_cur > 256 ? files.rlim_cur - 256 : 64;
  caps.inAll = std::min<std::size_t>(caps.inAll, spare);
  caps.perAddress = std::min(caps.perAddress, caps.inAll);
  return caps;
}

int printNewCertificate(const std::vector<std::string>& names, const std::string& home) {
  const MadeCertificate made = makeCertificate(names, home);
  std::printf("QZSERVE: made a self-signed certificate for %s\n", names.front().c_str());
  for (std::size_t i = 1; i < names.size(); ++i) std::printf("         and %s\n", names[i].c_str());
  std::printf("  certificate  %s\n  key          %s\n  SHA-256      %s\n", made.certificate.c_str(), made.key.c_str(),
              made.fingerprint.c_str());
  std::printf("Serve with: QZMAIN serve FOLDER --listen ADDR:PORT --cert %s --key %s\n"
              "The first time a browser opens it, compare the certificate's SHA-256 fingerprint it shows with the "
              "one above before accepting it.\n",
              made.certificate.c_str(), made.key.c_str());
  return 0;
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
             "Off this machine's loopback address it needs --cert, --key and an account (QZMAIN users add).\n"
             "Exit statuses: 0 stopped (Ctrl-C, SIGTERM), 1 the server could not start, 64 a wrong argument.\n");
  std::string folder, listen = "127.0.0.1:8089", devices, defaultPrinter, certFile, keyFile, homeGiven, testTimes;
  std::vector<std::string> names;
  bool makeCert = false;
  app.add_option("FOLDER", folder, "the folder of client files (and descriptions)");
  app.add_option("--listen", listen, "the address and port to listen on (default 127.0.0.1:8089)");
  app.add_option("--devices", devices, "the device table (default $QZDEVICES)");
  app.add_option("--default-printer", defaultPrinter,
                 "the printer a client's print menu starts at (default the device table's first)");
  app.add_option("--cert", certFile, "serve HTTPS with this PEM certificate (with --key)");
  app.add_option("--key", keyFile, "the certificate's PEM private key");
  app.add_option("--name", names, "a name the server answers to, besides the loopback's and the certificate's "
                                  "(with --make-cert: a name the certificate is for)")
      ->allow_extra_args(false);
  app.add_option("--home", homeGiven,
                 "the server's own folder: its certificate, accounts and audit trail (default "
                 "$XDG_STATE_HOME/qzserve, else ~/.local/state/qzserve)");
  // Short session and wait times, for the tests only: not in --help.
  app.add_option("--test-times", testTimes)->group("");
  app.add_flag("--make-cert", makeCert, "make a self-signed certificate for the --name names in the home, then stop");
  // For tests: a notepad bound low enough to pass with a small file.
  long long notepadLimit = kMaxNotepadPrinted;
  app.add_option("--notepad-limit", notepadLimit, "the largest notepad a view prints, in bytes")
      ->check(CLI::NonNegativeNumber)
      ->group("");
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
  if (makeCert) {
    if (!folder.empty()) {
      std::fprintf(stderr, "QZSERVE: --make-cert takes no FOLDER\nRun with --help for more information.\n");
      return kUsageStatus;
    }
    if (names.empty()) {
      std::fprintf(stderr, "QZSERVE: --make-cert needs --name HOST, each name the office's browsers open\n");
      return kUsageStatus;
    }
    try {
      return printNewCertificate(names, homeFolder(homeGiven));
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "QZSERVE: %s\n", failure.what());
      return 1;
    }
  }
  if (folder.empty()) {
    std::fprintf(stderr, "QZSERVE: FOLDER is required\nRun with --help for more information.\n");
    return kUsageStatus;
  }
  if (certFile.empty() != keyFile.empty()) {
    std::fprintf(stderr, "QZSERVE: --cert and --key go together\n");
    return kUsageStatus;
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
    const std::string home = homeFolder(homeGiven);
    const bool loopback = isLoopbackHost(address->host), tls = !certFile.empty();
    const bool accounts = homeHasAccounts(home);
    if (!loopback && (!tls || !accounts)) {
      const std::string homeOption = homeGiven.empty() ? "" : " --home " + home;
      std::fprintf(stderr,
                   "QZSERVE: will not listen on %s, off this machine's loopback address, without %s: whoever "
                   "reaches it could read every client.\nFor an office, first make a certificate and an account:\n"
                   "  QZMAIN serve --make-cert --name HOST%s\n  QZMAIN users add NAME --role admin%s\n"
                   "then serve with\n  QZMAIN serve %s --listen %s --cert %s/server.crt --key %s/server.key%s\n",
                   listen.c_str(), !tls && !accounts ? "TLS and accounts" : !tls ? "TLS" : "accounts",
                   homeOption.c_str(), homeOption.c_str(), folder.c_str(), listen.c_str(), home.c_str(), home.c_str(),
                   homeOption.c_str());
      return 1;
    }
    std::vector<std::string> served = names;
    if (tls) {
      const std::vector<std::string> named = certificateNames(certFile);
      served.insert(served.end(), named.begin(), named.end());
    }
    Archive archive(std::filesystem::absolute(folder).lexically_normal().string());
    ServerFolder work;
    const DrawingCaches drawingCaches;  // ends after the cache, which draws
    PageCache cache(work, archive.folder(), kKeptViews, notepadLimit);
    Printing printing(work, archive.folder());
    printing.preferPrinter(defaultPrinter);
    std::unique_ptr<httplib::Server> server;
    ConnectionHub* hub = nullptr;
    std::function<void()> widenBacklog;
    if (tls) {
      auto secure = std::make_unique<BoundedServer<httplib::SSLServer>>(certFile.c_str(), keyFile.c_str());
      if (!secure->is_valid())
        throw qz::Refusal("cannot use the certificate " + certFile + " with the key " + keyFile +
                                 " (PEM files of one certificate and its key)");
      SSL_CTX_set_min_proto_version(secure->ssl_context(), TLS1_2_VERSION);
      // Browsers keep to HTTPS for the server's names from the first answer on.
      secure->set_default_headers({{"Strict-Transport-Security", "max-age=31536000"}});
      hub = &secure->startHub(secure->ssl_context(), connectionCaps(), kMaxBody, kThreads);
      widenBacklog = [s = secure.get()] { s->widenBacklog(); };
      server = std::move(secure);
    } else {
      auto plain = std::make_unique<BoundedServer<httplib::Server>>();
      hub = &plain->startHub(nullptr, connectionCaps(), kMaxBody, kThreads);
      widenBacklog = [s = plain.get()] { s->widenBacklog(); };
      server = std::move(plain);
    }
    int port = address->port;
    if (port == 0) port = server->bind_to_any_port(address->host.c_str());
    else if (!server->bind_to_port(address->host.c_str(), port)) port = -1;
    if (port <= 0) {
      std::fprintf(stderr, "QZSERVE: cannot listen on %s\n", listen.c_str());
      return 1;
    }
    widenBacklog();
    RequestGuard guard(ServedNames(address->host, port, tls, served));
    // A plain-HTTP server on the loopback is the one case whose cookie may
    // go without Secure (browsers hold such a server secure as it is).
    Access access(home, times, tls || !loopback, guard);
    PrintTokens tokens;
    Services services{archive, cache, printing, guard, access, tokens};
    addRoutes(*server, services);
    server->set_keep_alive_max_count(kMaxRequests);  // as the Keep-Alive header says it
    if (loopback && !accounts)
      std::fprintf(stderr,
                   "QZSERVE: no accounts in %s: serving this machine's own loopback address alone, without "
                   "sign-in, for whoever uses this machine\n",
                   home.c_str());
    // The signals are caught before the address is said, so that a Ctrl-C
    // right after it stops cleanly; a stop asked before the server runs
    // waits for it to run, since the server forgets a stop asked earlier.
    httplib::Server& listening = *server;
    StopSignals stops([&listening] {
      for (int waited = 0; !listening.is_running() && waited < 2000; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      listening.stop();
    });
    std::printf("QZSERVE: the archive %s at %s://%s:%d/ (Ctrl-C stops)\n", archive.folder().c_str(),
                tls ? "https" : "http", hostForUrl(address->host).c_str(), port);
    std::fflush(stdout);
    server->listen_after_bind();
    // Every connection ends now; an answer being made may take its time
    // only so long, then its runs are killed and the work folder removed
    // under it.
    hub->stop();
    if (!hub->idle(kStopPatience)) {
      endRunningPrograms();
      // A killed run may still be ending as its files go: removed again
      // until nothing is left, for a moment at most.
      for (int tries = 0; tries < 20; ++tries) {
        qz::removeFolderTree(work.path());
        if (::access(work.path().c_str(), F_OK) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
      std::fprintf(stderr, "QZSERVE: stopped\n");
      std::fflush(stderr);
      ::_exit(0);
    }
    std::fprintf(stderr, "QZSERVE: stopped\n");
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QZSERVE: %s\n", failure.what());
    return 1;
  }
  return 0;
}
