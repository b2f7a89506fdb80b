/*
 * Makes and checks what an account needs beyond its password. A key travels as base-32 text:
 * `newTotpKey` makes it, `totpUri` and `terminalQr` hand it to an authenticator app, and
 * `totpStep` and `totpCode` decode it again through `keyBytes`. Nothing here remembers a used
 * code; the caller gets a step number or a digest and must do that itself.
 */
#include "qzserve/accounts/second_factor.h"

#include <liboath/oath.h>
#include <qrencode.h>
#include <sodium.h>

#include <memory>
#include <stdexcept>

#include "errors/run_time_error.h"
#include "platform/error_numbers.h"
#include "platform/text_case.h"
#include "qzserve/accounts/password.h"
#include "qzserve/content_hash.h"
#include "qzserve/html_text.h"

namespace qz::serve {
namespace {

constexpr unsigned kStep = 30;
// `totpUri` spells out the digits and period as text, so a change here or to kStep must be made
// there too.
constexpr unsigned kDigits = 6;
constexpr const char* kIssuer = "QZSERVE";

void startOath() {
  if (oath_init() != OATH_OK) throw RunTimeError(err::kIllegalFunctionCall, "cannot start liboath");
}

std::string keyBytes(const std::string& key) {
  startOath();
  char* bytes = nullptr;
  std::size_t length = 0;
  if (oath_base32_decode(key.data(), key.size(), &bytes, &length) != OATH_OK)
    throw RunTimeError(err::kIllegalFunctionCall, "an account's second-factor key is damaged");
  std::string decoded(bytes, length);
  // Wipes the library's copy of the key before its memory is freed.
  sodium_memzero(bytes, length);
  std::free(bytes);
  return decoded;
}

}  // namespace

std::string newTotpKey() {
  startSodium();
  startOath();
  // 20 bytes are 160 bits, which at 5 bits a letter fill exactly 32 base-32 letters without
  // padding.
  unsigned char secret[20];
  randombytes_buf(secret, sizeof secret);
  char* text = nullptr;
  std::size_t length = 0;
  if (oath_base32_encode(reinterpret_cast<const char*>(secret), sizeof secret, &text, &length) != OATH_OK)
    throw RunTimeError(err::kIllegalFunctionCall, "cannot write a second-factor key");
  std::string key(text, length);
  std::free(text);
  sodium_memzero(secret, sizeof secret);
  return key;
}

std::string totpUri(const std::string& account, const std::string& key) {
  return "otpauth://totp/" + std::string(kIssuer) + ":" + urlPart(account) + "?secret=" + key + "&issuer=" + kIssuer +
         "&algorithm=SHA1&digits=6&period=30";
}

std::string terminalQr(const std::string& text) {
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                  QRcode_free);
  if (!code) throw RunTimeError(err::kIllegalFunctionCall, "cannot make the QR code");
  const int size = code->width, quiet = 2;
  // The lowest bit of a module's byte is its colour. Anything outside the code counts as light,
  // which is what draws the quiet zone.
  auto dark = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < size && y < size && (code->data[y * size + x] & 1) != 0;
  };
  // Light is drawn (a block), dark is left blank: the code reads dark on a
  // light ground on the dark terminals most offices use, and the other way
  // round a reader takes it inverted as well.
  std::string out;
  // Each line of text covers two rows of modules. A code 25 wide runs y from -2 to 26, giving 15
  // lines; the lower half of the last falls outside the code and is light.
  for (int y = -quiet; y < size + quiet; y += 2) {
    for (int x = -quiet; x < size + quiet; ++x) {
      const bool top = !dark(x, y), bottom = !dark(x, y + 1);
      out += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
    }
    out += '\n';
  }
  return out;
}

std::optional<std::int64_t> totpStep(const std::string& key, const std::string& code, std::int64_t now) {
  if (code.size() != kDigits || code.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const std::string secret = keyBytes(key);
  int position = 0;
  std::uint64_t counter = 0;
  // The window of 1 also tries the neighbouring steps: at now = 90, step 3, the codes of steps 2,
  // 3 and 4 pass. `counter` receives the step that matched, not the current one.
  const int found = oath_totp_validate3(secret.data(), secret.size(), static_cast<time_t>(now), kStep, 0, 1,
                                        &position, &counter, code.c_str());
  // A match in a neighbouring step returns a distance above 0, so only negative results mean no
  // match.
  if (found < 0) return std::nullopt;
  return static_cast<std::int64_t>(counter);
}

std::string totpCode(const std::string& key, std::int64_t now) {
  const std::string secret = keyBytes(key);
  char code[kDigits + 1] = {};
  if (oath_totp_generate(secret.data(), secret.size(), static_cast<time_t>(now), kStep, 0, kDigits, code) != OATH_OK)
    throw RunTimeError(err::kIllegalFunctionCall, "cannot compute a TOTP code");
  return code;
}

std::vector<std::string> newRecoveryCodes() {
  startSodium();
  static const char kLetters[] = "abcdefghijkmnpqrstuvwxyz23456789";  // 32, none to mistake for another
  std::vector<std::string> codes;
  for (int n = 0; n < 10; ++n) {
    std::string code;
    for (int i = 0; i < 10; ++i) {
      if (i == 5) code += '-';
      // 32 letters give 5 bits a draw, 50 for a code; the alphabet's length and this bound must
      // change together.
      code += kLetters[randombytes_uniform(32)];
    }
    codes.push_back(code);
  }
  return codes;
}

// Typed and newly made codes must pass through the same folding to compare equal: "ABCDE-fghij"
// and "abcde fghij" both hash "recovery:abcdefghij". Changing it would orphan the digests already
// stored.
std::string recoveryCodeHash(const std::string& code) {
  std::string plain;
  for (char c : lowerCase(code))
    if (c != '-' && c != ' ') plain += c;
  return hashOf("recovery:" + plain);
}

}  // namespace qz::serve
