/*
 * Keeps the run's place in the state's otherKeys, where each value is itself JSON text, and writes
 * that state for the next process. jsonKey turns a stored text back into a value of the type its
 * caller expects; runningModule and outcomeOf build on it. handOff serializes a state for
 * writeHandOff, while handOffText and writtenValue work on text already serialized, both through
 * forEachEntry, which splits it by its line layout.
 */
#include "qzmain/run/run_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error_numbers.h"

namespace qz::run {

Json jsonKey(const SharedState& state, const char* name, Json fallback) {
  auto it = state.otherKeys.find(name);
  // The parse is told not to throw, so a missing or broken text comes back discarded and the
  // fallback is used. The type tells signed from unsigned: a fallback of Json(0) would refuse a
  // stored 5.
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
    // A short write goes on from `done`, and an interrupted one is tried again. Zero bytes written
    // counts as an error, or the loop might never end.
    const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    else if (n == 0) error = EIO;
    else done += static_cast<std::size_t>(n);
  }
  // The file is opened without emptying it, so a 300-byte state written over a 500-byte one needs
  // the last 200 bytes cut off.
  if (error == 0 && ::ftruncate(fd, static_cast<off_t>(text.size())) != 0) error = errno;
  if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
  if (error != 0)
    throw StateFileError("cannot write state file " + statePath + " (" + std::strerror(error) + ")",
                         err::fromErrno(error));
}

namespace {

// Calls `each` with every top-level entry of a text in the state writer's
// form ("{", one "  \"key\": value" a line of its own with what it holds
// indented below it, "}"), key and entry without its comma; false, having
// called it for some or none, when the text is in another form.
template <typename Each>
bool forEachEntry(std::string_view text, Each each) {
  constexpr std::string_view kOpen = "{\n  \"", kClose = "\n}\n", kEntryStart = "\n  \"";
  if (!text.starts_with(kOpen) || !text.ends_with(kClose) || text.size() < kOpen.size() + kClose.size())
    return false;
  const std::string_view body = text.substr(1, text.size() - 1 - kClose.size());  // "\n  \"a\": 1,\n..."
  for (std::size_t at = 0; at < body.size();) {
    // What an entry holds is indented by more than two spaces, so only a top-level key matches
    // here.
    std::size_t next = body.find(kEntryStart, at + 1);
    if (next == std::string_view::npos) next = body.size();
    std::string_view entry = body.substr(at + 1, next - at - 1);  // without its leading line end
    at = next;
    if (next != body.size()) {
      if (!entry.ends_with(",")) return false;
      entry.remove_suffix(1);
    }
    const std::string_view::size_type colon = entry.find("\": ");
    if (colon == std::string_view::npos) return false;
    // For `  "a": 1` the colon is 4, so the key is the one character at 3.
    each(entry.substr(3, colon - 3), entry);
  }
  return true;
}

}  // namespace

std::optional<std::string> handOffText(std::string_view leftText) {
  std::string text = "{\n";
  bool sawCount = false, sawReturn = false, first = true;
  const bool written = forEachEntry(leftText, [&](std::string_view key, std::string_view entry) {
    if (key == kModuleOutcomeKey) return;
    // Replaced where it stands, so the order of the entries stays as it was.
    if (key == "instanceCount") entry = "  \"instanceCount\": 0", sawCount = true;
    if (key == "returnModule") entry = "  \"returnModule\": \"\"", sawReturn = true;
    if (!first) text += ",\n";
    text += entry;
    first = false;
  });
  if (!written || !sawCount || !sawReturn) return std::nullopt;
  text += "\n}\n";
  return text;
}

std::optional<std::string> writtenValue(std::string_view text, std::string_view key) {
  std::optional<std::string> value;
  const bool written = forEachEntry(text, [&](std::string_view name, std::string_view entry) {
    // Two spaces, two quotes, the colon and a space make 6: for key `a` the value starts at 7.
    if (name == key) value = std::string(entry.substr(name.size() + 6));  // after `  "NAME": `
  });
  return written ? value : std::nullopt;
}

void endRun(SharedState& state, const std::string& statePath) {
  forget(state, {kQueueKey, kSummaryKey, kRunningKey, kWatchedKey, kAppendOutputKey});
  state.returnModule.clear();
  saveSharedState(statePath, state);
}

}  // namespace qz::run
