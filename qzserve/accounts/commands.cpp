/*
 * Runs the `users` and `audit` commands at the console, on the database in the server's folder.
 * Each command parses its arguments first, then opens the database through `open`, does its work
 * with the account store or the audit trail, and turns exceptions into a message on standard error
 * and an exit status. A change to an account is made first, then recorded in the audit trail, and
 * only then reported. Passwords are read from standard input, with a prompt and no echo when that
 * is a terminal.
 */
#include "errors/refusal.h"
#include "qzserve/accounts/commands.h"

#include <pwd.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "qzserve/accounts/account_store.h"
#include "qzserve/accounts/audit_trail.h"
#include "qzserve/accounts/database.h"
#include "qzserve/accounts/home_folder.h"
#include "qzserve/accounts/password.h"
#include "qzserve/accounts/second_factor.h"

namespace qz::serve {
namespace {

// Kept apart from 1, so that a script can tell a wrong argument from a command that failed.
constexpr int kUsageStatus = 64;

// What a usage error says is not a failure of the command itself.
class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The store and the trail hold references to the database, so `db` stands first: members are
// destroyed in reverse order, and it goes last. Being on the heap, it also keeps its address when
// an `Opened` is moved.
struct Opened {
  std::unique_ptr<Database> db;
  std::unique_ptr<AccountStore> accounts;
  std::unique_ptr<AuditTrail> audit;
};

Opened open(const std::string& given) {
  const std::string home = homeFolder(given);
  // The folder has to be there before the database file in it is opened.
  makeHome(home);
  Opened opened;
  opened.db = std::make_unique<Database>(databasePath(home));
  opened.accounts = std::make_unique<AccountStore>(*opened.db);
  opened.audit = std::make_unique<AuditTrail>(*opened.db);
  return opened;
}

// Who gave the command, for the audit trail.
std::string console() {
  // `getpwuid` gives null for a user without an entry, and then the number stands in, as in
  // "console:1000". The real user id is taken, so a command run through sudo is recorded as
  // root's.
  const passwd* user = ::getpwuid(::getuid());
  return std::string("console:") + (user ? user->pw_name : std::to_string(::getuid()));
}

// Reads one line of standard input. Prompts appear only on a terminal and go to standard error, so
// piped input is read silently and standard output keeps to the command's results.
std::string readLine(bool hidden, const char* prompt) {
  const bool terminal = ::isatty(STDIN_FILENO) == 1;
  termios before{};
  if (terminal) {
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    if (hidden && ::tcgetattr(STDIN_FILENO, &before) == 0) {
      // Only the echo is switched off in the copy, so erasing a mistyped character still works;
      // `before` keeps the settings to return to.
      termios quiet = before;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
  }
  std::string line;
  const bool got = static_cast<bool>(std::getline(std::cin, line));
  if (terminal && hidden) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    // The Enter key was not echoed either, so the cursor is still on the prompt's line.
    std::fprintf(stderr, "\n");
  }
  // `getline` fails only when the input ends before any character: a last line without a newline
  // is still taken, and an empty line is returned as "".
  if (!got) throw Refusal("no password on standard input");
  // Input with Windows line ends, "abc\r\n", gives "abc" and not a password ending in an invisible
  // character.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The new password of `name`, checked; asked twice on a terminal.
std::string newPassword(const std::string& name) {
  const std::string password = readLine(true, ("New password for " + name + ": ").c_str());
  // Piped input is read once, so a script passes one line. On a terminal the two entries must
  // agree before the password's rules are checked.
  if (::isatty(STDIN_FILENO) == 1 && readLine(true, "The same again: ") != password)
    throw Refusal("the two passwords differ; nothing changed");
  if (const std::string problem = passwordProblem(name, password); !problem.empty())
    throw Refusal(problem + "; nothing changed");
  return password;
}

// Called once the change is stored, so a key that was not saved is never shown. This is where the
// recovery codes are given out in plain text: the store receives only their hashes.
void printSecondFactor(const std::string& name, const std::string& key, const std::vector<std::string>& codes) {
  const std::string uri = totpUri(name, key);
  std::printf("The second factor of %s: add it to an authenticator app from this key or its QR code.\n%s\n\n%s\n",
              name.c_str(), uri.c_str(), terminalQr(uri).c_str());
  std::printf("Recovery codes (each signs in once in place of a code; keep them apart from the password):\n");
  for (const std::string& code : codes) std::printf("  %s\n", code.c_str());
}

// `takeRecoveryCode` compares digests for equality, so the codes must be stored under the very
// digest that is worked out when one is used.
std::vector<std::string> hashes(const std::vector<std::string>& codes) {
  std::vector<std::string> kept;
  for (const std::string& code : codes) kept.push_back(recoveryCodeHash(code));
  return kept;
}

// Gives the status to exit with, or -1 when the command is to go on; callers therefore test for
// `>= 0`, as help ends with 0. CallForHelp is itself a ParseError, so it has to be caught first.
int parsed(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& problem) {
    std::fprintf(stderr, "QZMAIN %s: %s\nRun with --help for more information.\n", app.get_name().c_str(),
                 problem.what());
    return kUsageStatus;
  }
  return -1;
}

}  // namespace

int usersCommand(int argc, char** argv) {
  CLI::App app{"The accounts that may sign in to the archive's server", "users"};
  // Exactly one subcommand is taken, which is why they can all write into the same `name` and
  // `home`.
  app.require_subcommand(1);
  std::string home, name, role;
  app.add_option("--home", home, "the server's folder (default $XDG_STATE_HOME/qzserve, else ~/.local/state/qzserve)");
  // Makes a subcommand that works on one account. `--home` is repeated on it so that it may stand
  // before or after the subcommand's name.
  auto named = [&](const char* command, const char* what) {
    CLI::App* sub = app.add_subcommand(command, what);
    sub->add_option("NAME", name, "the account")->required();
    sub->add_option("--home", home, "the server's folder");
    return sub;
  };
  CLI::App* add = named("add", "a new account: asks its password, prints its second factor");
  add->add_option("--role", role, "viewer (reads), preparer (also prints) or admin (also reads the audit trail)")
      ->required();
  CLI::App* passwd = named("passwd", "a new password (ends the account's sessions)");
  CLI::App* remove = named("remove", "removes the account");
  CLI::App* lock = named("lock", "the account may not sign in until it is unlocked (ends its sessions)");
  CLI::App* unlock = named("unlock", "the account may sign in again (its waits after failures end too)");
  CLI::App* reset = named("reset-factor", "a new second-factor key and new recovery codes (ends its sessions)");
  CLI::App* list = app.add_subcommand("list", "the accounts, their roles and locks");
  list->add_option("--home", home, "the server's folder");
  if (const int status = parsed(app, argc, argv); status >= 0) return status;

  try {
    // `list` takes no NAME, and its empty `name` would fail the check. Both argument checks come
    // before `open`, so a mistyped command does not create a folder.
    if (!list->parsed()) {
      if (const std::string problem = accountNameProblem(name); !problem.empty()) throw UsageError(problem);
    }
    if (add->parsed() && !roleNamed(role)) throw UsageError("--role is viewer, preparer or admin, not " + role);
    Opened opened = open(home);
    AccountStore& accounts = *opened.accounts;
    const std::string by = console();
    if (add->parsed()) {
      // Asked here so that nobody types a password in vain; `add` checks again in its own
      // transaction, as the account may have come meanwhile.
      if (accounts.find(name)) throw Refusal("there is an account " + name + " already");
      const std::string password = newPassword(name);
      const std::string key = newTotpKey();
      const std::vector<std::string> codes = newRecoveryCodes();
      // The hash of the password and the digests of the codes are stored, but the key as it is,
      // since checking a TOTP code needs the key itself.
      accounts.add({name, *roleNamed(role), passwordHash(password), key, false, 0}, hashes(codes));
      // In the rows written here the account is the one acted on, and the address says who gave
      // the command. A change that throws leaves no row.
      opened.audit->record(name, by, "", "account added", "done: role " + role);
      std::printf("The account %s (%s) is added.\n", name.c_str(), role.c_str());
      printSecondFactor(name, key, codes);
    } else if (passwd->parsed()) {
      if (!accounts.find(name)) throw Refusal("there is no account " + name);
      // The new password is read, checked and hashed before the store is called, so an entry that
      // is refused leaves the old password and the sessions as they were.
      accounts.setPassword(name, passwordHash(newPassword(name)));
      opened.audit->record(name, by, "", "password changed", "done");
      std::printf("The password of %s is changed.\n", name.c_str());
    } else if (remove->parsed()) {
      accounts.remove(name);
      opened.audit->record(name, by, "", "account removed", "done");
      std::printf("The account %s is removed.\n", name.c_str());
    } else if (lock->parsed() || unlock->parsed()) {
      // `lock->parsed()` is true for lock and false for unlock. Locking an account that is locked
      // already is no error and adds another audit row.
      accounts.setLocked(name, lock->parsed());
      opened.audit->record(name, by, "", lock->parsed() ? "account locked" : "account unlocked", "done");
      std::printf("The account %s is %s.\n", name.c_str(), lock->parsed() ? "locked" : "unlocked");
    } else if (reset->parsed()) {
      const std::string key = newTotpKey();
      const std::vector<std::string> codes = newRecoveryCodes();
      // Throws for an unknown account before anything is printed, so the new key and codes are
      // simply dropped.
      accounts.resetFactor(name, key, hashes(codes));
      opened.audit->record(name, by, "", "second factor reset", "done");
      printSecondFactor(name, key, codes);
    } else {
      const std::vector<Account> all = accounts.all();
      if (all.empty()) std::printf("No accounts: the server takes no sign-in, and serves on the loopback only.\n");
      else std::printf("%-32s  %-8s  %-8s  %s\n", "ACCOUNT", "ROLE", "LOCKED", "RECOVERY CODES LEFT");
      for (const Account& account : all)
        std::printf("%-32s  %-8s  %-8s  %lld\n", account.name.c_str(), roleName(account.role).c_str(),
                    account.locked ? "locked" : "-", static_cast<long long>(account.recoveryCodesLeft));
    }
    return 0;
  } catch (const UsageError& problem) {
    std::fprintf(stderr, "QZMAIN users: %s\n", problem.what());
    return kUsageStatus;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QZMAIN users: %s\n", failure.what());
    return 1;
  }
}

// Lists the trail as a table or as JSON, then checks the chain. The exit status comes from that
// check, not from how many rows were found.
int auditCommand(int argc, char** argv) {
  CLI::App app{"The audit trail of the archive's server: who did what, when, from where", "audit"};
  app.footer("Exit statuses: 0 the chain of rows is whole, 1 it is broken (the row is named) or the trail\n"
             "cannot be read, 64 a wrong argument.\n");
  std::string home;
  AuditFilter filter;
  bool json = false, verifyOnly = false;
  app.add_option("--home", home, "the server's folder (default $XDG_STATE_HOME/qzserve, else ~/.local/state/qzserve)");
  app.add_option("--client", filter.client, "only the rows of this client's base name");
  app.add_option("--user", filter.account, "only the rows of this account");
  app.add_option("--since", filter.since, "only the rows from this date (YYYY-MM-DD) or time (YYYY-MM-DDTHH:MM:SSZ) on");
  app.add_flag("--json", json, "the rows as JSON, one array");
  app.add_flag("--verify", verifyOnly, "only check the chain of rows, list none");
  if (const int status = parsed(app, argc, argv); status >= 0) return status;
  try {
    const std::string folder = homeFolder(home);
    // `open` would make a missing folder, and a mistyped `--home` would then show an empty trail
    // whose chain is whole. This check has to come first.
    if (::access(databasePath(folder).c_str(), F_OK) != 0)
      throw Refusal("no audit trail in " + folder + " (name the server's folder with --home DIR)");
    Opened opened = open(home);
    // `--verify` wins over `--json`: no rows are printed, not even an empty array.
    if (!verifyOnly) {
      // No limit is given, so every row the filter takes is listed, oldest first.
      const std::vector<AuditRow> rows = opened.audit->rows(filter);
      if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const AuditRow& row : rows)
          list.push_back({{"id", row.id}, {"at", row.at}, {"account", row.account}, {"address", row.address},
                          {"client", row.client}, {"action", row.action}, {"outcome", row.outcome}});
        std::printf("%s\n", list.dump(2).c_str());
      } else {
        std::printf("%-6s  %-20s  %-16s  %-22s  %-12s  %-18s  %s\n", "ROW", "WHEN (UTC)", "ACCOUNT", "FROM", "CLIENT",
                    "ACTION", "OUTCOME");
        // A row without a client shows "-" here, while the JSON keeps the empty text.
        for (const AuditRow& row : rows)
          std::printf("%-6lld  %-20s  %-16s  %-22s  %-12s  %-18s  %s\n", static_cast<long long>(row.id),
                      row.at.c_str(), row.account.c_str(), row.address.c_str(),
                      row.client.empty() ? "-" : row.client.c_str(), row.action.c_str(), row.outcome.c_str());
      }
    }
    // The check covers the whole trail, whatever the filter was. Its verdict goes to standard
    // error in both cases, so standard output holds nothing but the rows and the JSON can be piped
    // on.
    if (const std::optional<std::int64_t> broken = opened.audit->brokenAt()) {
      std::fprintf(stderr, "QZMAIN audit: the chain is broken at row %lld: a row there was edited, added or removed\n",
                   static_cast<long long>(*broken));
      return 1;
    }
    std::fprintf(stderr, "QZMAIN audit: the chain of rows is whole\n");
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QZMAIN audit: %s\n", failure.what());
    return 1;
  }
}

}  // namespace qz::serve
