#include "qzmain/run/run_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error_numbers.h"

namespace qz::run {

Json jsonKey(const SharedState& state, const char* name, Json fallback) {
  auto it = state.otherKeys.find(name);
  Json value = Json::parse(it == state.otherKeys.end() ? std::string() : it->second, nullptr, false);
  return value.is_discarded() || value.type() != fallback.type() ? fallback : value;
}

std::string runningModule(const SharedState& state) {
  return jsonKey(state, kRunningKey, Json("")).get<std::string>();
}

Json outcomeOf(const SharedState& state, const std::string& module) {
  Json outcome = jsonKey(state, kModuleOutcomeKey, Json::object());
  return outcome.value("module", std::string()) == module ? outcome : Json();
}

void forget(SharedState& state, std::initializer_list<const char*> keys) {
  for (const char* name : keys) state.otherKeys.erase(name);
}

void handOff(const std::string& statePath, const SharedState& state) {
  writeHandOff(statePath, serializeSharedState(state));
}

void writeHandOff(const std::string& statePath, std::string_view text) {
  const int fd = ::open(statePath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  int error = fd < 0 ? errno : 0;
  std::size_t done = 0;
  while (error == 0 && done < text.size()) {
    const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    else if (n == 0) error = EIO;
    else done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::ftruncate(fd, static_cast<off_t>(text.size())) != 0) error = errno;
  if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
  if (error != 0)
    throw StateFileError("cannot write state file " + statePath + " (" + std::strerror(error) + ")",
                         err::fromErrno(error));
}

std::optional<std::string> handOffText(std::string_view leftText) {
  // The top-level entries, each from its "  \"" line to the next one's.
  constexpr std::string_view kOpen = "{\n", kClose = "\n}\n", kEntryStart = "\n  \"";
  if (!leftText.starts_with(kOpen) || !leftText.ends_with(kClose) || leftText.size() < 6 ||
      leftText.substr(1, 4) != "\n  \"")
    return std::nullopt;
  const std::string_view body = leftText.substr(1, leftText.size() - 1 - kClose.size());  // "\n  \"a\": 1,\n  \"b\"..."
  std::string text(kOpen);
  bool sawCount = false, sawReturn = false, first = true;
  for (std::size_t at = 0; at < body.size();) {
    std::size_t next = body.find(kEntryStart, at + 1);
    if (next == std::string_view::npos) next = body.size();
    std::string_view entry = body.substr(at + 1, next - at - 1);  // without its leading line end
    at = next;
    const bool last = next == body.size();
    if (!last) {
      if (!entry.ends_with(",")) return std::nullopt;
      entry.remove_suffix(1);
    }
    const std::string_view::size_type colon = entry.find("\": ");
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view key = entry.substr(3, colon - 3);
    std::string_view kept = entry;
    if (key == kModuleOutcomeKey) continue;
    if (key == "instanceCount") kept = "  \"instanceCount\": 0", sawCount = true;
    if (key == "returnModule") kept = "  \"returnModule\": \"\"", sawReturn = true;
    if (!first) text += ",\n";
    text += kept;
    first = false;
  }
  if (!sawCount || !sawReturn) return std::nullopt;
  text += kClose;
  return text;
}

void endRun(SharedState& state, const std::string& statePath) {
  forget(state, {kQueueKey, kSummaryKey, kRunningKey, kWatchedKey, kAppendOutputKey});
  state.returnModule.clear();
  saveSharedState(statePath, state);
}

}  // namespace qz::run
