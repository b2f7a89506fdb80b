// The second factor of an account: a TOTP key (RFC 6238: 6 digits, 30
// seconds, HMAC-SHA-1) shown once as an otpauth:// URI and its QR code, and
// ten one-time recovery codes, kept only as SHA-256 digests (each holds 50
// random bits, too many to try).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qz::serve {

// A new key, as its base-32 text (32 characters: 160 random bits).
std::string newTotpKey();

// otpauth://totp/ISSUER:ACCOUNT?secret=KEY&issuer=ISSUER&... for an
// authenticator app.
std::string totpUri(const std::string& account, const std::string& key);

// The QR code of `text` for a terminal: two modules a character, in the
// block characters of UTF-8, dark on light with its quiet zone.
std::string terminalQr(const std::string& text);

// The time step (seconds since 1970 / 30) whose code `code` is, within one
// step either side of `now`; nullopt when it is none of them.
std::optional<std::int64_t> totpStep(const std::string& key, const std::string& code, std::int64_t now);

// The code of `key` at `now` (what an authenticator app shows).
std::string totpCode(const std::string& key, std::int64_t now);

// Ten new recovery codes, as the user writes them ("xxxxx-xxxxx").
std::vector<std::string> newRecoveryCodes();

// The digest a recovery code is kept as: spaces and dashes dropped, any
// letter case.
std::string recoveryCodeHash(const std::string& code);

}  // namespace qz::serve
