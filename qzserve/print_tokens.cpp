/*
 * Two maps under one mutex hold the print tokens and the print results, each with a queue of its
 * keys in order of arrival, so that the oldest can be dropped from the front. A token is issued,
 * then taken, which marks it used; keep then stores the print's outcome under a second random id
 * and writes that id into the token. From then on resultOf leads from the token to the id, and
 * result gives the outcome to the session it was kept for.
 */
#include "qzserve/print_tokens.h"

#include <sodium.h>

#include <stdexcept>

#include "errors/run_time_error.h"
#include "platform/error_numbers.h"

namespace qz::serve {
namespace {

constexpr std::chrono::hours kLife{12};

std::string randomHex(std::size_t bytes) {
  if (sodium_init() < 0) throw RunTimeError(err::kIllegalFunctionCall, "cannot start libsodium");
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex writes two digits per byte and a closing NUL, so 32 bytes need 65 characters;
  // dropping the NUL leaves 64.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  hex.pop_back();
  return hex;
}

}  // namespace

// The caller must hold mutex_. Every key in order_ must also be in tokens_, since at() throws
// otherwise. Tokens are queued as they are issued, so once the front one is young enough, those
// behind it are too.
void PrintTokens::prune() {
  const auto now = std::chrono::steady_clock::now();
  while (!order_.empty() && (order_.size() > kKept || tokens_.at(order_.front()).issued + kLife < now)) {
    tokens_.erase(order_.front());
    order_.pop_front();
  }
  while (resultOrder_.size() > kKept) {
    results_.erase(resultOrder_.front());
    resultOrder_.pop_front();
  }
}

std::string PrintTokens::issue(const std::string& session, const std::string& base) {
  std::string token = randomHex(32);
  std::lock_guard lock(mutex_);
  tokens_[token] = {session, base, "", std::chrono::steady_clock::now(), false};
  order_.push_back(token);
  prune();
  return token;
}

// The caller holds mutex_ for as long as it uses the pointer, because a later prune may erase the
// token.
const PrintTokens::Token* PrintTokens::live(const std::string& token) {
  prune();
  const auto it = tokens_.find(token);
  return it == tokens_.end() ? nullptr : &it->second;
}

PrintTokens::State PrintTokens::state(const std::string& session, const std::string& base, const std::string& token) {
  std::lock_guard lock(mutex_);
  const Token* found = live(token);
  // Map lookups by a secret key: the tokens are 256 random bits, so what
  // the lookup's time tells cannot be used to guess one.
  if (!found || found->session != session || found->base != base) return State::unknown;
  return found->used ? State::used : State::fresh;
}

bool PrintTokens::take(const std::string& session, const std::string& base, const std::string& token) {
  std::lock_guard lock(mutex_);
  auto it = tokens_.find(token);
  if (it == tokens_.end() || it->second.used || it->second.session != session || it->second.base != base)
    return false;
  // Tested and set under one lock, so two requests racing with the same token cannot both get
  // true.
  it->second.used = true;
  return true;
}

std::optional<std::string> PrintTokens::resultOf(const std::string& token) {
  std::lock_guard lock(mutex_);
  const Token* found = live(token);
  if (!found || found->resultId.empty()) return std::nullopt;
  return found->resultId;
}

std::string PrintTokens::keep(const std::string& session, const std::string& token, PrintedResult result) {
  std::string id = randomHex(16);
  std::lock_guard lock(mutex_);
  results_[id] = {session, std::move(result)};
  resultOrder_.push_back(id);
  // The token may have been pruned while the print ran; the result is then reachable by its id
  // alone.
  if (auto it = tokens_.find(token); it != tokens_.end()) it->second.resultId = id;
  prune();
  return id;
}

std::optional<PrintedResult> PrintTokens::result(const std::string& session, const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto it = results_.find(id);
  if (it == results_.end() || it->second.session != session) return std::nullopt;
  return it->second.result;
}

}  // namespace qz::serve
