/*
 * Keeps the run's own bookkeeping as JSON text in the state's otherKeys, beside the values the
 * modules share. Readers go through jsonKey, which gives a fallback for unusable text; handOff
 * writes the state between modules, and endRun strips the run's keys before the last save.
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
  // A missing key is parsed as empty text, which is discarded without a throw. A value of another
  // type also gives the fallback: 5 under kRunningKey reads as "".
  Json value = Json::parse(it == state.otherKeys.end() ? std::string() : it->second, nullptr, false);
  return value.is_discarded() || value.type() != fallback.type() ? fallback : value;
}

std::string runningModule(const SharedState& state) {
  return jsonKey(state, kRunningKey, Json("")).get<std::string>();
}

Json outcomeOf(const SharedState& state, const std::string& module) {
  Json outcome = jsonKey(state, kModuleOutcomeKey, Json::object());
  // An outcome naming another module gives null, so it is not credited to this one.
  return outcome.value("module", std::string()) == module ? outcome : Json();
}

void forget(SharedState& state, std::initializer_list<const char*> keys) {
  for (const char* name : keys) state.otherKeys.erase(name);
}

void handOff(const std::string& statePath, const SharedState& state) {
  const std::string text = serializeSharedState(state);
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
  // The file is overwritten in place, so a 900-byte state over a 1000-byte one would keep 100 old
  // bytes without this cut.
  if (error == 0 && ::ftruncate(fd, static_cast<off_t>(text.size())) != 0) error = errno;
  if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
  if (error != 0)
    throw StateFileError("cannot write state file " + statePath + " (" + std::strerror(error) + ")",
                         err::fromErrno(error));
}

void endRun(SharedState& state, const std::string& statePath) {
  forget(state, {kQueueKey, kSummaryKey, kRunningKey, kWatchedKey, kAppendOutputKey});
  state.returnModule.clear();
  saveSharedState(statePath, state);
}

}  // namespace qz::run
