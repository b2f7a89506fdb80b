// The server's accounts below HTTP: TOTP codes against RFC 6238's own
// vectors and the window of one step, the password rules, the audit
// trail's chain against edits, and sessions that end.

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "qzserve/accounts/account_store.h"
#include "qzserve/accounts/audit_trail.h"
#include "qzserve/accounts/database.h"
#include "qzserve/accounts/password.h"
#include "qzserve/accounts/second_factor.h"

namespace qz::serve {
namespace {

namespace fs = std::filesystem;

// RFC 6238, appendix B: the SHA-1 key "12345678901234567890" (in base 32),
// the last six of its eight digits.
TEST(ServerAccounts, TotpCodesAreRfc6238sAndGoodOneStepEitherSide) {
  const std::string key = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
  const struct {
    std::int64_t at;
    const char* code;
  } vectors[] = {{59, "287082"}, {1111111109, "081804"}, {1111111111, "050471"},
                 {1234567890, "005924"}, {2000000000, "279037"}, {20000000000, "353130"}};
  for (const auto& vector : vectors) {
    SCOPED_TRACE(vector.at);
    EXPECT_EQ(totpCode(key, vector.at), vector.code);
    // The step is the time divided by 30 in whole numbers, so 59 gives step 1.
    EXPECT_EQ(totpStep(key, vector.code, vector.at), vector.at / 30);
  }
  const std::int64_t now = 1234567890;
  const std::string code = totpCode(key, now);
  // 1234567890 is an exact multiple of 30, so it opens step 41152263, and 30 seconds either way is
  // the neighbouring step. The step returned is the one the code was made for, not the clock's,
  // and it is this number that takeStep spends.
  EXPECT_EQ(totpStep(key, code, now + 30), now / 30);
  EXPECT_EQ(totpStep(key, code, now - 30), now / 30);
  EXPECT_FALSE(totpStep(key, code, now + 60));
  EXPECT_FALSE(totpStep(key, "12345", now));
  EXPECT_FALSE(totpStep(key, "1234567", now));
  EXPECT_EQ(newTotpKey().size(), 32u);
  EXPECT_NE(newTotpKey(), newTotpKey());
}

TEST(ServerAccounts, PasswordRulesAndHashes) {
  // "elevenchars" has 11 characters and "twelve chars" 12, the least accepted here. "office-admin"
  // is long enough but equals the account name once letter case is ignored; one more character is
  // enough to make it differ.
  const struct {
    const char* account;
    const char* password;
    bool good;
  } cases[] = {{"ann", "elevenchars", false}, {"ann", "twelve chars", true}, {"Office-Admin", "office-admin", false},
               {"Office-Admin", "office-admin2", true}};
  for (const auto& c : cases)
    EXPECT_EQ(passwordProblem(c.account, c.password).empty(), c.good) << c.account << " " << c.password;
  const std::string hash = passwordHash("twelve chars");
  EXPECT_TRUE(hash.starts_with("$argon2id$")) << hash;
  EXPECT_TRUE(passwordMatches(hash, "twelve chars"));
  // A trailing space counts: the password is compared as typed, untrimmed.
  EXPECT_FALSE(passwordMatches(hash, "twelve chars "));
  // The hash ignores letter case and whether a hyphen or a space parts the groups. It must come
  // out the same each time, because takeRecoveryCode is given only the hash to look for.
  EXPECT_EQ(recoveryCodeHash("abcde-fghij"), recoveryCodeHash("ABCDE FGHIJ"));
}

// Gives each test a fresh database. The folder is named by process id, so tests run in one process
// share the name, and what one left behind would shift the row ids the next relies on.
class ServerDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qz-accounts-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    db_ = std::make_unique<Database>((folder_ / "qzserve.db").string());
  }
  void TearDown() override {
    // The database is closed before its folder is deleted from under it.
    db_.reset();
    fs::remove_all(folder_);
  }
  fs::path folder_;
  std::unique_ptr<Database> db_;
};

TEST_F(ServerDatabase, AnEditedOrRemovedAuditRowBreaksTheChainThere) {
  AuditTrail trail(*db_);
  for (const char* action : {"sign-in", "list", "view", "print", "sign-out"})
    trail.record("ann", "10.0.0.5", "QUILL", action, "done");
  EXPECT_FALSE(trail.brokenAt());
  ASSERT_EQ(trail.rows({}).size(), 5u);
  // The client is found whatever its letter case. With 2 given, the front row is the fourth of
  // five, as it is when the last two rows come in the order written.
  EXPECT_EQ(trail.rows({.client = "quill", .account = "ann", .since = ""}, 2).front().action, "print");
  // The case without an undo must stay last: its edit remains in the table for the deletion after
  // the loop.
  const struct {
    const char* change;
    const char* undo;
    std::int64_t broken;
  } cases[] = {
      {"UPDATE audit SET outcome = 'refused' WHERE id = 3", "UPDATE audit SET outcome = 'done' WHERE id = 3", 3},
      {"UPDATE audit SET at = '2020-01-01T00:00:00Z' WHERE id = 1", nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    // The SQL goes past AuditTrail, so nothing brings the chain up to date with the edit.
    db_->run(c.change);
    EXPECT_EQ(trail.brokenAt(), c.broken);
    if (c.undo) {
      db_->run(c.undo);
      EXPECT_FALSE(trail.brokenAt());
    }
  }
  db_->run("DELETE FROM audit WHERE id = 1");  // the first row, edited above, gone: the gap is found
  // The answer is the id of the missing row, not 2, the first one still there.
  EXPECT_EQ(trail.brokenAt(), 1);
}

TEST_F(ServerDatabase, TheLastRowCutOffIsFound) {
  AuditTrail trail(*db_);
  trail.record("ann", "console", "", "account added", "done");
  trail.record("ann", "10.0.0.5", "", "sign-in", "done");
  // Row 1 is still intact by itself, so links between the remaining rows cannot show this loss.
  db_->run("DELETE FROM audit WHERE id = 2");
  EXPECT_EQ(trail.brokenAt(), 2);
}

TEST_F(ServerDatabase, SessionsEndIdleInAllAndWithTheirAccount) {
  AccountStore accounts(*db_);
  accounts.add({"ann", Role::admin, passwordHash("twelve chars"), newTotpKey(), false, 0}, {});
  const std::string value = accounts.newSession("ann", 1000);
  EXPECT_EQ(value.size(), 64u);
  EXPECT_EQ(accounts.sessionAccount(value, 1500, 900, 28800), "ann");
  // Each successful lookup renews the idle time: counted from the start at 1000, this would be
  // 1300 s and over the 900 allowed.
  EXPECT_EQ(accounts.sessionAccount(value, 2300, 900, 28800), "ann");  // seen at 1500: 800 s idle
  EXPECT_FALSE(accounts.sessionAccount(value, 3201, 900, 28800));      // 901 s idle
  const std::string kept = accounts.newSession("ann", 10000);
  // Lookups 600 s apart never reach the idle limit, and the last falls exactly on 28800 s, which
  // is still good. One second later only the limit on the whole session can end it.
  for (std::int64_t at = 10000; at <= 10000 + 28800; at += 600)
    ASSERT_EQ(accounts.sessionAccount(kept, at, 900, 28800), "ann") << at;
  EXPECT_FALSE(accounts.sessionAccount(kept, 10000 + 28801, 900, 28800));
  const std::string locked = accounts.newSession("ann", 50000);
  accounts.setLocked("ann", true);
  // The session is one second old, so only the lock can have ended it.
  EXPECT_FALSE(accounts.sessionAccount(locked, 50001, 900, 28800));
  EXPECT_FALSE(accounts.sessionAccount(std::string(64, '0'), 50001, 900, 28800));
}

TEST_F(ServerDatabase, AStepAndARecoveryCodeAreTakenOnce) {
  AccountStore accounts(*db_);
  accounts.add({"pat", Role::preparer, passwordHash("twelve chars"), newTotpKey(), false, 0},
               {recoveryCodeHash("aaaaa-bbbbb")});
  // A step is taken only if it is higher than the last one taken, so a code cannot be used twice
  // while its window is open.
  EXPECT_TRUE(accounts.takeStep("pat", 100));
  EXPECT_FALSE(accounts.takeStep("pat", 100));
  EXPECT_FALSE(accounts.takeStep("pat", 99));  // a code older than one used
  EXPECT_TRUE(accounts.takeStep("pat", 101));
  EXPECT_TRUE(accounts.takeRecoveryCode("pat", recoveryCodeHash("AAAAA-BBBBB")));
  EXPECT_FALSE(accounts.takeRecoveryCode("pat", recoveryCodeHash("aaaaa-bbbbb")));
  // A name already present is refused with an exception, even with another role.
  EXPECT_THROW(accounts.add({"pat", Role::viewer, "", "", false, 0}, {}), std::runtime_error);
}

}  // namespace
}  // namespace qz::serve
