/*
 * Converts the shared state to and from a JSON file: text is UTF-8 in the file and code page 437
 * in memory. Loading reads the whole file and parses it key by key into a fresh SharedState;
 * saving builds the whole text, then replaces the file through a temporary one. One table of
 * member pointers drives both directions, so a plain variable listed there is read and written
 * alike, and unknown keys are carried through as JSON text. Bad content or a failed read raises
 * StateFileError, a failed write RunTimeError.
 */
#include "frame/shared_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <variant>

#include <nlohmann/json.hpp>

#include "frame/run_time_error.h"
#include "platform/cp437.h"

namespace qz {
namespace {

using Json = nlohmann::json;

using Member = std::variant<std::string SharedState::*, std::int16_t SharedState::*,
                            float SharedState::*>;

// Ties a JSON key to a member. The pointer type held in the variant selects the conversion and its
// range check, so a row needs no type tag.
struct Variable {
  const char* name;
  Member member;
};

// Every plain variable of the block; printerCodes and returnLineValues have
// their own shapes and are handled apart.
const Variable kVariables[] = {
    {"clientBaseName", &SharedState::clientBaseName},
    {"returnModule", &SharedState::returnModule},
    {"moduleName", &SharedState::moduleName},
    {"amountPattern", &SharedState::amountPattern},
    {"outputDevice", &SharedState::outputDevice},
    {"runMode", &SharedState::runMode},
    {"returnNames", &SharedState::returnNames},
    {"taxpayerName", &SharedState::taxpayerName},
    {"taxpayerSsn", &SharedState::taxpayerSsn},
    {"spouseName", &SharedState::spouseName},
    {"spouseSsn", &SharedState::spouseSsn},
    {"instanceCount", &SharedState::instanceCount},
    {"messageBoxRow", &SharedState::messageBoxRow},
    {"messageBoxColumn", &SharedState::messageBoxColumn},
    {"printerMessageTop", &SharedState::printerMessageTop},
    {"keyPressed", &SharedState::keyPressed},
    {"numericText", &SharedState::numericText},
    {"libraryText", &SharedState::libraryText},
    {"fieldText", &SharedState::fieldText},
    {"fieldLength", &SharedState::fieldLength},
    {"entryIndex", &SharedState::entryIndex},
    {"requestingModule", &SharedState::requestingModule},
    {"filingStatus", &SharedState::filingStatus},
    {"claimedAsDependent", &SharedState::claimedAsDependent},
    {"taxpayerOccupation", &SharedState::taxpayerOccupation},
    {"spouseOccupation", &SharedState::spouseOccupation},
    {"formNumber", &SharedState::formNumber},
    {"tipModuleMarker", &SharedState::tipModuleMarker},
};

constexpr const char* kPrinterCodes = "printerCodes";
constexpr const char* kReturnLineValues = "returnLineValues";

[[noreturn]] void fail(const std::string& origin, const std::string& problem) {
  throw StateFileError("state file " + origin + ": " + problem);
}

// A character with no code page 437 byte rejects the whole file; nothing is substituted for it.
std::string readText(const Json& value, const std::string& origin, const std::string& key) {
  if (!value.is_string()) fail(origin, "\"" + key + "\" must be a string");
  auto bytes = utf8ToCp437(value.get_ref<const std::string&>());
  if (!bytes) fail(origin, "\"" + key + "\" holds a character outside code page 437");
  return *bytes;
}

double readNumber(const Json& value, const std::string& origin, const std::string& key) {
  if (!value.is_number()) fail(origin, "\"" + key + "\" must be a number");
  return value.get<double>();
}

std::int16_t readInt16(const Json& value, const std::string& origin, const std::string& key) {
  double number = readNumber(value, origin, key);
  // The range is tested before the cast because converting a double that doesn't fit is undefined.
  // 4.0 passes as 4, while 4.5 and 40000 are refused.
  if (number != std::floor(number) || number < -32768 || number > 32767)
    fail(origin, "\"" + key + "\" must be a whole number from -32768 to 32767");
  return static_cast<std::int16_t>(number);
}

float readSingle(const Json& value, const std::string& origin, const std::string& key) {
  double number = readNumber(value, origin, key);
  // Only too large a magnitude is refused; other values are rounded to the nearest single.
  if (std::fabs(number) > std::numeric_limits<float>::max())
    fail(origin, "\"" + key + "\" is out of the range of a single");
  return static_cast<float>(number);
}

}  // namespace

// An entry that is absent reads as 0, and looking it up doesn't create it.
double SharedState::returnLineValue(int entry) const {
  auto it = returnLineValues.find(entry);
  return it == returnLineValues.end() ? 0.0 : it->second;
}

std::string stateFilePath() {
  const char* path = std::getenv("QZSTATE");
  // An empty QZSTATE counts as unset. The default name is relative to the current directory.
  return path && *path ? path : "qzstate.json";
}

// A key absent from the text leaves its member as SharedState initialises it. The first bad value
// throws, so a caller never gets a half-filled state.
SharedState parseSharedState(const std::string& jsonText, const std::string& origin) {
  Json root;
  try {
    root = Json::parse(jsonText);
  } catch (const Json::exception& e) {  // a syntax error, or a number beyond the double range
    fail(origin, std::string("not valid JSON (") + e.what() + ")");
  }
  if (!root.is_object()) fail(origin, "not a JSON object");

  SharedState state;
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& key = it.key();
    const Json& value = it.value();
    const Variable* known = nullptr;
    for (const Variable& v : kVariables)
      if (key == v.name) known = &v;
    if (known) {
      std::visit(
          [&](auto member) {
            using T = std::remove_reference_t<decltype(state.*member)>;
            // The branches must be chosen at compile time: each assignment has to compile only for
            // its own member type.
            if constexpr (std::is_same_v<T, std::string>)
              state.*member = readText(value, origin, key);
            else if constexpr (std::is_same_v<T, std::int16_t>)
              state.*member = readInt16(value, origin, key);
            else
              state.*member = readSingle(value, origin, key);
          },
          known->member);
    } else if (key == kPrinterCodes) {
      if (!value.is_array() || value.size() != 8)
        fail(origin, "\"printerCodes\" must be an array of 8 strings");
      for (std::size_t i = 0; i < 8; ++i)
        state.printerCodes[i] = readText(value[i], origin, key);
    } else if (key == kReturnLineValues) {
      if (!value.is_object()) fail(origin, "\"returnLineValues\" must be an object");
      for (auto entry = value.begin(); entry != value.end(); ++entry) {
        const std::string& number = entry.key();
        // The five-digit limit keeps stoi from overflowing before the range test: "99999" converts
        // and is then refused, "32767" passes. Signs, blanks and an empty key fail here. Leading
        // zeros pass, so "007" sets entry 7.
        bool digits = !number.empty() && number.size() <= 5 &&
                      number.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || std::stoi(number) > 32767)
          fail(origin, "\"returnLineValues\" key \"" + number + "\" is not an entry number");
        state.returnLineValues[std::stoi(number)] =
            readNumber(entry.value(), origin, "returnLineValues." + number);
      }
    } else {
      // Kept as compact JSON text, so the value survives a load and save though its original
      // spacing doesn't.
      state.otherKeys[key] = value.dump();
    }
  }
  return state;
}

std::string serializeSharedState(const SharedState& state) {
  Json root = Json::object();
  // The carried keys go in first, so a known variable of the same name overwrites them. Each text
  // must be valid JSON, or the parse throws.
  for (const auto& [key, text] : state.otherKeys) root[key] = Json::parse(text);
  for (const Variable& v : kVariables) {
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(state.*member)>;
          // A single is widened to double, so 0.1 is written as 0.10000000149011612 and reads back
          // as the same single.
          if constexpr (std::is_same_v<T, std::string>)
            root[v.name] = cp437ToUtf8(state.*member);
          else if constexpr (std::is_same_v<T, std::int16_t>)
            root[v.name] = static_cast<int>(state.*member);
          else
            root[v.name] = static_cast<double>(state.*member);
        },
        v.member);
  }
  Json codes = Json::array();
  for (const std::string& code : state.printerCodes) codes.push_back(cp437ToUtf8(code));
  root[kPrinterCodes] = codes;
  Json lines = Json::object();
  // JSON object keys are strings, so entry 38 is written as "38"; parsing turns it back into a
  // number.
  for (const auto& [entry, value] : state.returnLineValues) lines[std::to_string(entry)] = value;
  root[kReturnLineValues] = lines;
  return root.dump(2) + "\n";
}

SharedState loadSharedState(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path, "cannot be read (" + std::string(std::strerror(errno)) + ")");
  std::ostringstream text;
  // An empty file gives an empty text, which the parser then reports as invalid JSON.
  text << in.rdbuf();
  if (in.bad()) fail(path, "cannot be read");
  return parseSharedState(text.str(), path);
}

void saveSharedState(const std::string& path, const SharedState& state) {
  // Serializing comes before the open, so an exception here leaves no temporary file and the old
  // state untouched.
  const std::string text = serializeSharedState(state);
  // The temporary file sits beside the target because rename can't cross file systems; the process
  // id keeps two processes from sharing one.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw RunTimeError(err::fromErrno(errno), "cannot write state file " + path);
  std::size_t done = 0;
  while (done < text.size()) {
    // A write may accept fewer bytes than asked, so the loop goes on from the count done. One
    // interrupted by a signal before writing anything is repeated.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, since the cleanup calls may overwrite errno.
      int saved = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      throw RunTimeError(err::fromErrno(saved), "cannot write state file " + path);
    }
    done += static_cast<std::size_t>(n);
  }
  // The order matters: the data is flushed to disk before the rename puts it under the real name,
  // and the first failure stops the chain. The rename replaces the old file in one step, so a
  // reader finds either the old state or the new one.
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(temporary.c_str());
    throw RunTimeError(err::fromErrno(saved), "cannot write state file " + path);
  }
}

}  // namespace qz
