#include "qzserve/accounts/database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <variant>

#include "errors/run_time_error.h"
#include "platform/error_numbers.h"

namespace qz::serve {
namespace {

// Accounts, their recovery codes, sessions, recent sign-in failures and
// the audit trail. Times are seconds since 1970 (UTC).
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
  name TEXT PRIMARY KEY, role TEXT NOT NULL, password TEXT NOT NULL, secret TEXT NOT NULL,
  locked INTEGER NOT NULL DEFAULT 0, last_step INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS recovery_codes (
  account TEXT NOT NULL REFERENCES accounts(name) ON DELETE CASCADE, hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (
  hash TEXT PRIMARY KEY, account TEXT NOT NULL REFERENCES accounts(name) ON DELETE CASCADE,
  created INTEGER NOT NULL, seen INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS failures (kind TEXT NOT NULL, key TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS failures_by_key ON failures(kind, key, at);
CREATE TABLE IF NOT EXISTS audit (
  id INTEGER PRIMARY KEY, at TEXT NOT NULL, account TEXT NOT NULL, address TEXT NOT NULL,
  client TEXT NOT NULL, action TEXT NOT NULL, outcome TEXT NOT NULL,
  previous TEXT NOT NULL, hash TEXT NOT NULL);
)";

}  // namespace

Database::Database(const std::string& path) {
  // Made 0600 before SQLite opens it: the file never exists wider.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The mode given to open counts only when the file is created, so the fchmod below narrows one
  // that already existed.
  if (fd < 0) throw RunTimeError(err::kIllegalFunctionCall, "cannot open the database " + path);
  ::fchmod(fd, 0600);
  ::close(fd);
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    // The message is copied before the close, because it belongs to the handle; SQLite can leave a
    // handle even when opening fails.
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw RunTimeError(err::kIllegalFunctionCall, "cannot open the database " + path + ": " + why);
  }
  sqlite3_busy_timeout(db_, 5000);
  run("PRAGMA journal_mode=WAL");
  run("PRAGMA synchronous=FULL");
  // SQLite keeps this setting per connection; without it, deleting an account would leave its
  // sessions and recovery codes behind.
  run("PRAGMA foreign_keys=ON");
  // The schema goes through sqlite3_exec because `run` prepares just the first statement of its
  // text.
  if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw RunTimeError(err::kIllegalFunctionCall, std::string("cannot make the database's tables: ") + sqlite3_errmsg(db_));
  // The WAL and its index are made by SQLite with the database's mode.
}

Database::~Database() { sqlite3_close(db_); }

std::vector<Database::Row> Database::run(const std::string& sql, const std::vector<Value>& values) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    throw RunTimeError(err::kIllegalFunctionCall, "the database refused \"" + sql + "\": " + sqlite3_errmsg(db_));
  for (std::size_t i = 0; i < values.size(); ++i) {
    // SQLite numbers parameters from 1, so values[0] fills the first ?.
    const int at = static_cast<int>(i) + 1;
    if (const auto* number = std::get_if<std::int64_t>(&values[i])) sqlite3_bind_int64(statement, at, *number);
    else if (const auto* string = std::get_if<std::string>(&values[i]))
      sqlite3_bind_text(statement, at, string->data(), static_cast<int>(string->size()), SQLITE_TRANSIENT);
    else sqlite3_bind_null(statement, at);
  }
  std::vector<Row> rows;
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    Row row;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(statement, column))); break;
        case SQLITE_NULL: row.emplace_back(nullptr); break;
        default: {
          // The text is fetched before its length, as fetching may convert the cell; the explicit
          // length keeps embedded zero bytes.
          const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
          row.emplace_back(std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  // Finalized before the result is judged, so a failed step does not leak the statement.
  sqlite3_finalize(statement);
  if (step != SQLITE_DONE)
    throw RunTimeError(err::kIllegalFunctionCall, "the database failed \"" + sql + "\": " + sqlite3_errmsg(db_));
  return rows;
}

void Database::transaction(const std::function<void()>& steps) {
  std::lock_guard lock(mutex_);
  // IMMEDIATE takes the write lock now, so waiting for another process happens before any step has
  // run. A nested call gets past the recursive mutex but throws here, as SQLite does not nest
  // BEGIN.
  run("BEGIN IMMEDIATE");
  try {
    steps();
  } catch (...) {
    // Bypasses `run` so that a failing rollback cannot replace the exception being passed on.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  run("COMMIT");
}

std::int64_t integer(const Value& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  // Text that does not start with a number makes stoll throw, while NULL quietly becomes 0.
  if (const auto* string = std::get_if<std::string>(&value)) return std::stoll(*string);
  return 0;
}

std::string text(const Value& value) {
  if (const auto* string = std::get_if<std::string>(&value)) return *string;
  if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
  return "";
}

}  // namespace qz::serve
