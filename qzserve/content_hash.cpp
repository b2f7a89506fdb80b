/*
 * Wraps an OpenSSL SHA-256 context so that bytes can be added in any number of pieces and read out
 * once as lower-case hex; a step OpenSSL refuses throws a RunTimeError.
 */
#include "qzserve/content_hash.h"
#include "errors/run_time_error.h"

#include <openssl/evp.h>


namespace qz::serve {

struct ContentHash::State {
  EVP_MD_CTX* context = nullptr;
};

ContentHash::ContentHash() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1)
    throw RunTimeError(err::kIllegalFunctionCall, "cannot start a SHA-256 digest");
}

ContentHash::~ContentHash() { EVP_MD_CTX_free(state_->context); }

void ContentHash::add(std::string_view bytes) {
  if (EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1)
    throw RunTimeError(err::kIllegalFunctionCall, "cannot add to a SHA-256 digest");
}

// Ending the digest finishes the context, which is why nothing may be added afterwards.
std::string ContentHash::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->context, digest, &length) != 1)
    throw RunTimeError(err::kIllegalFunctionCall, "cannot end a SHA-256 digest");
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // The high half comes first, so the byte 0xA7 is written "a7" and 0x05 keeps its zero as "05".
    text += digits[digest[i] >> 4];
    text += digits[digest[i] & 15];
  }
  return text;
}

std::string hashOf(std::string_view bytes) {
  ContentHash hash;
  hash.add(bytes);
  return hash.hex();
}

}  // namespace qz::serve
