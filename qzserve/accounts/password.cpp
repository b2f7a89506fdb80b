/*
 * Checks proposed passwords, hashes accepted ones and verifies typed ones through libsodium.
 */
#include "qzserve/accounts/password.h"

#include <sodium.h>

#include <stdexcept>

#include "errors/run_time_error.h"
#include "platform/error_numbers.h"
#include "platform/text_case.h"

namespace qz::serve {

void startSodium() {
  // sodium_init returns 1 when it has already run, so only a negative result is a failure.
  if (sodium_init() < 0) throw RunTimeError(err::kIllegalFunctionCall, "cannot start libsodium");
}

std::string passwordProblem(const std::string& account, const std::string& password) {
  if (password.size() < 12) return "a password needs at least 12 characters";
  if (equalIgnoringCase(password, account)) return "a password may not be the account's name";
  return "";
}

std::string passwordHash(const std::string& password) {
  startSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw RunTimeError(err::kIllegalFunctionCall, "not enough memory to hash a password");
  // The string carries its own salt and cost limits, so verifying needs nothing else and hashes
  // made under other limits still verify.
  return hash;
}

bool passwordMatches(const std::string& hash, const std::string& password) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace qz::serve
