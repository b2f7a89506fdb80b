// The server's database: one SQLite file in its home, opened in WAL mode
// with every commit written through to the disk (synchronous=FULL), so that
// an audit row once answered survives a kill or a power cut.
//
// One Database is one connection; its methods may be called from any
// thread (SQLite's serialized mode), and `transaction` holds the
// connection's own lock for the whole of it, so the steps of one
// transaction never mix with another thread's. Other processes (the
// `users` command beside a running server) wait up to 5 seconds for a lock.
// Every failure is a RunTimeError naming the statement.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qz::serve {

// A value bound to a statement or read from a row.
using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;

class Database {
 public:
  // Opens (creating with mode 0600) the database at `path` and makes its
  // tables.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  using Row = std::vector<Value>;
  // Runs one statement with `values` bound to its ?s; its rows.
  std::vector<Row> run(const std::string& sql, const std::vector<Value>& values = {});
  // Runs `steps` as one transaction (BEGIN IMMEDIATE ... COMMIT, rolled
  // back when it throws), holding the connection for the whole of it.
  void transaction(const std::function<void()>& steps);

 private:
  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
};

std::int64_t integer(const Value& value);  // 0 for NULL
std::string text(const Value& value);      // "" for NULL

}  // namespace qz::serve
