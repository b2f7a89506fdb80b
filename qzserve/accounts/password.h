// Passwords: kept only as Argon2id hashes (libsodium's crypto_pwhash_str,
// with its interactive limits), never in clear.
#pragma once

#include <string>

namespace qz::serve {

// Why `password` may not be `account`'s ("" when it may): at least 12
// characters, and not the account's name in any letter case.
std::string passwordProblem(const std::string& account, const std::string& password);

// The hash to keep; throws RunTimeError when memory runs out.
std::string passwordHash(const std::string& password);

// Whether `password` is the one `hash` was made of. Takes as long for a
// wrong password as for a right one.
bool passwordMatches(const std::string& hash, const std::string& password);

// Makes libsodium ready; call before anything else of it, once or more.
void startSodium();

}  // namespace qz::serve
