/*
 * Carries SharedState between its JSON text and memory, led by one constant table that ties each
 * variable's key to a member pointer and a role. Loading goes through readSharedStateText, which
 * bounds and checks the text, then parseSharedState, which picks a reader by the member's type and
 * keeps unknown keys as JSON text. Saving runs the other way: the state is serialized whole,
 * written to a temporary file beside the target, moved into place, and then stale temporary files
 * are cleared. The lookups and copyVariable use the same table, so they agree with the file on
 * which variables exist. Unusable text and failed reads or writes end in StateFileError.
 */
#include "state/shared_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/error_numbers.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/json_text.h"
#include "platform/replace_files.h"
#include "platform/path_names.h"

namespace qz {
namespace {

using Json = nlohmann::json;

using Member = std::variant<std::string SharedState::*, std::int16_t SharedState::*,
                            float SharedState::*, std::array<std::string, 8> SharedState::*,
                            std::map<int, double> SharedState::*>;

// One row of the table. A SharedState field without a row is neither loaded, saved nor copied, and
// its key in a file would land in otherKeys. A field of a new type also needs an alternative in
// Member and its own branch in the visitors below, whose final else takes whatever is left.
struct Variable {
  const char* name;
  Member member;
  VariableRole role;
};

// Short names that keep the table's rows on one line. The role is only reported by variableRole;
// reading, writing and copying ignore it.
constexpr VariableRole kRun = VariableRole::runSetUp;
constexpr VariableRole kInput = VariableRole::mainModuleInput;
constexpr VariableRole kWorking = VariableRole::moduleWorking;

// Every variable of the block; the state file's keys are these names.
const Variable kVariables[] = {
    {"clientBaseName", &SharedState::clientBaseName, kRun},
    {"returnModule", &SharedState::returnModule, kRun},
    {"moduleName", &SharedState::moduleName, kWorking},
    {"amountPattern", &SharedState::amountPattern, kWorking},
    {"outputDevice", &SharedState::outputDevice, kRun},
    {"runMode", &SharedState::runMode, kRun},
    {"returnNames", &SharedState::returnNames, kInput},
    {"taxpayerName", &SharedState::taxpayerName, kInput},
    {"taxpayerSsn", &SharedState::taxpayerSsn, kInput},
    {"spouseName", &SharedState::spouseName, kInput},
    {"spouseSsn", &SharedState::spouseSsn, kInput},
    {"printerCodes", &SharedState::printerCodes, kInput},
    {"instanceCount", &SharedState::instanceCount, kWorking},
    {"messageBoxRow", &SharedState::messageBoxRow, kInput},
    {"messageBoxColumn", &SharedState::messageBoxColumn, kWorking},
    {"printerMessageTop", &SharedState::printerMessageTop, kWorking},
    {"keyPressed", &SharedState::keyPressed, kWorking},
    {"numericText", &SharedState::numericText, kWorking},
    {"libraryText", &SharedState::libraryText, kWorking},
    {"fieldText", &SharedState::fieldText, kWorking},
    {"fieldLength", &SharedState::fieldLength, kWorking},
    {"entryIndex", &SharedState::entryIndex, kWorking},
    {"returnLineValues", &SharedState::returnLineValues, kInput},
    {"requestingModule", &SharedState::requestingModule, kRun},
    {"filingStatus", &SharedState::filingStatus, kInput},
    {"claimedAsDependent", &SharedState::claimedAsDependent, kInput},
    {"taxpayerOccupation", &SharedState::taxpayerOccupation, kInput},
    {"spouseOccupation", &SharedState::spouseOccupation, kInput},
    {"formNumber", &SharedState::formNumber, kWorking},
    {"tipModuleMarker", &SharedState::tipModuleMarker, kWorking},
};

// Compares names exactly, letter case included. The pointer leads into the constant table, so
// callers may keep it; null means the name is not one of the block's variables.
const Variable* findVariable(std::string_view name) {
  for (const Variable& v : kVariables)
    if (name == v.name) return &v;
  return nullptr;
}

// Leaves the exception's number at its default 0, which tells callers that the content is at fault
// rather than a system refusal.
[[noreturn]] void fail(const std::string& origin, const std::string& problem) {
  throw StateFileError("state file " + origin + ": " + problem);
}

// Turns JSON's UTF-8 into one byte per character: "é" arrives as two bytes and is held as the
// single byte 0x82. A character with no place in the code page, such as "€", is refused rather
// than replaced, so no text changes unnoticed.
std::string readText(const Json& value, const std::string& origin, const std::string& key) {
  if (!value.is_string()) fail(origin, "\"" + key + "\" must be a string");
  auto bytes = utf8ToCp437(value.get_ref<const std::string&>());
  if (!bytes) fail(origin, "\"" + key + "\" holds a character outside code page 437");
  return *bytes;
}

// Takes whole and fractional JSON numbers alike; a number in quotes, such as "12", is refused.
double readNumber(const Json& value, const std::string& origin, const std::string& key) {
  if (!value.is_number()) fail(origin, "\"" + key + "\" must be a number");
  return value.get<double>();
}

std::int16_t readInt16(const Json& value, const std::string& origin, const std::string& key) {
  double number = readNumber(value, origin, key);
  // The range is tested before the cast, because converting a double that does not fit an int16 is
  // undefined. 12.0 passes as 12; 12.5 and 32768 are refused.
  if (number != std::floor(number) || number < -32768 || number > 32767)
    fail(origin, "\"" + key + "\" must be a whole number from -32768 to 32767");
  return static_cast<std::int16_t>(number);
}

float readSingle(const Json& value, const std::string& origin, const std::string& key) {
  double number = readNumber(value, origin, key);
  // Only the magnitude is checked: 1e39 is refused, while 0.1 is accepted and rounded to the
  // nearest float.
  if (std::fabs(number) > std::numeric_limits<float>::max())
    fail(origin, "\"" + key + "\" is out of the range of a single");
  return static_cast<float>(number);
}

std::array<std::string, 8> readPrinterCodes(const Json& value, const std::string& origin,
                                            const std::string& key) {
  // The count must be exact because PrinterCode indexes these places by position; an unused code
  // still needs its string, which may be empty.
  if (!value.is_array() || value.size() != 8)
    fail(origin, "\"printerCodes\" must be an array of 8 strings");
  std::array<std::string, 8> codes;
  for (std::size_t i = 0; i < 8; ++i) codes[i] = readText(value[i], origin, key);
  return codes;
}

std::map<int, double> readLineValues(const Json& value, const std::string& origin) {
  if (!value.is_object()) fail(origin, "\"returnLineValues\" must be an object");
  std::map<int, double> lines;
  for (auto entry = value.begin(); entry != value.end(); ++entry) {
    const std::string& number = entry.key();
    // The length is limited before std::stoi runs, so its result fits an int and it cannot throw:
    // "99999" converts and then fails the 32767 limit, while "100000" is stopped here. A sign, a
    // space or an empty key fails too.
    bool digits = !number.empty() && number.size() <= 5 &&
                  number.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(number) > 32767)
      fail(origin, "\"returnLineValues\" key \"" + number + "\" is not an entry number");
    // Keys are stored by value, so "007" and "7" name the same entry and the one visited later
    // wins. Saving writes the number without leading zeros.
    lines[std::stoi(number)] = readNumber(entry.value(), origin, "returnLineValues." + number);
  }
  return lines;
}

}  // namespace

std::optional<VariableRole> variableRole(std::string_view name) {
  const Variable* known = findVariable(name);
  if (!known) return std::nullopt;
  return known->role;
}

std::optional<VariableKind> variableKind(std::string_view name) {
  const Variable* known = findVariable(name);
  if (!known) return std::nullopt;
  // The kind follows from the member's declared type, found without a SharedState object since
  // declval is never evaluated. The int16 and float members both fall to the last branch, number.
  return std::visit(
      [](auto member) {
        using T = std::remove_reference_t<decltype(std::declval<SharedState&>().*member)>;
        if constexpr (std::is_same_v<T, std::string>) return VariableKind::text;
        else if constexpr (std::is_same_v<T, std::array<std::string, 8>>) return VariableKind::printerCodes;
        else if constexpr (std::is_same_v<T, std::map<int, double>>) return VariableKind::lineValues;
        else return VariableKind::number;
      },
      known->member);
}

bool holdsDoublePrecision(std::string_view name) {
  const Variable* known = findVariable(name);
  if (!known) return false;
  return std::visit(
      [](auto member) {
        using T = std::remove_reference_t<decltype(std::declval<SharedState&>().*member)>;
        return std::is_same_v<T, double>;
      },
      known->member);
}

bool copyVariable(std::string_view name, const SharedState& from, SharedState& to) {
  const Variable* known = findVariable(name);
  if (!known) return false;
  // A member pointer belongs to no object, so the same one reads from one state and writes to the
  // other, whatever the field's type.
  std::visit([&](auto member) { to.*member = from.*member; }, known->member);
  return true;
}

bool SharedState::appendsToOutputFile() const {
  auto it = otherKeys.find(kAppendOutputKey);
  // otherKeys holds JSON text, so this matches the boolean true. The JSON string "true" is kept
  // with its quotes and does not count, nor does 1.
  return it != otherKeys.end() && it->second == "true";
}

double SharedState::returnLineValue(int key) const {
  // Uses find rather than operator[], which would insert a zero entry that the next save would
  // write out.
  auto it = returnLineValues.find(key);
  return it == returnLineValues.end() ? 0.0 : it->second;
}

std::string stateFilePath() {
  // A QZSTATE that is set but empty counts as unset.
  const char* path = std::getenv("QZSTATE");
  return path && *path ? path : "qzstate.json";
}

SharedState parseSharedState(const std::string& jsonText, const std::string& origin) {
  Json root;
  try {
    root = Json::parse(jsonText);
  } catch (const Json::exception& e) {  // a syntax error, or a number beyond the double range
    fail(origin, std::string("not valid JSON (") + e.what() + ")");
  }
  // The parser accepts any JSON value at the top, such as a bare number or an array, so the object
  // the loop needs is required here.
  if (!root.is_object()) fail(origin, "not a JSON object");

  // Starts from the defaults, so a variable missing from the file stays empty or 0 and is no
  // error.
  SharedState state;
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& key = it.key();
    const Json& value = it.value();
    if (const Variable* known = findVariable(key)) {
      std::visit(
          [&](auto member) {
            using T = std::remove_reference_t<decltype(state.*member)>;
            if constexpr (std::is_same_v<T, std::string>)
              state.*member = readText(value, origin, key);
            else if constexpr (std::is_same_v<T, std::int16_t>)
              state.*member = readInt16(value, origin, key);
            else if constexpr (std::is_same_v<T, float>)
              state.*member = readSingle(value, origin, key);
            else if constexpr (std::is_same_v<T, std::array<std::string, 8>>)
              state.*member = readPrinterCodes(value, origin, key);
            else
              state.*member = readLineValues(value, origin);
          },
          known->member);
    } else {
      // Kept as compact JSON text, not as a decoded value, so strings retain their quotes and
      // nested values their structure until serializeSharedState parses them again.
      state.otherKeys[key] = value.dump();
    }
  }
  return state;
}

std::string serializeSharedState(const SharedState& state) {
  Json root = Json::object();
  // These go in first, so if otherKeys ever holds a name from the table, the block's own value
  // replaces it.
  for (const auto& [key, text] : state.otherKeys) root[key] = Json::parse(text);
  for (const Variable& v : kVariables) {
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(state.*member)>;
          // The state is const here, so T has const stripped as well as the reference; otherwise
          // no comparison below would match and every member would reach the last branch.
          const T& held = state.*member;
          if constexpr (std::is_same_v<T, std::string>) {
            root[v.name] = cp437ToUtf8(held);
          } else if constexpr (std::is_same_v<T, std::int16_t>) {
            root[v.name] = static_cast<int>(held);
          } else if constexpr (std::is_same_v<T, float>) {
            // Widening a float to double is exact, so the value reads back as the same float,
            // though 0.1 appears in the file with the float's extra digits.
            root[v.name] = static_cast<double>(held);
          } else if constexpr (std::is_same_v<T, std::array<std::string, 8>>) {
            Json codes = Json::array();
            for (const std::string& code : held) codes.push_back(cp437ToUtf8(code));
            root[v.name] = codes;
          } else {
            Json lines = Json::object();
            for (const auto& [entry, value] : held) lines[std::to_string(entry)] = value;
            root[v.name] = lines;
          }
        },
        v.member);
  }
  return root.dump(2) + "\n";
}

std::string readSharedStateText(const std::string& path) {
  // A regular file of bounded size: a pipe would wait, a device or a huge
  // file would take all memory.
  WholeFile file = readDataFile(path, kMaxStateFileBytes, /*insideFolder=*/false, /*anyCase=*/false);
  // Failures are told apart by how far the read got. A system error carries its reason and error
  // number, a file refused without one is described by its detail, and a failure after opening
  // gets the general message.
  if (!file.opened && file.osError != 0)
    throw StateFileError("state file " + path + ": cannot be read (" + std::strerror(file.osError) + ")",
                         file.errorNumber);
  if (!file.opened && file.errorNumber != 0) throw StateFileError("state file " + file.detail);
  if (file.errorNumber != 0) fail(path, "cannot be read");
  std::string text = std::move(file.bytes);
  // Checked on the text: the parser recurses once per level.
  if (std::optional<std::string> problem = jsonNestingProblem(text)) fail(path, *problem);
  return text;
}

// The nesting check belongs to the reading step. parseSharedState does not repeat it, so text from
// elsewhere needs jsonNestingProblem run first.
SharedState loadSharedState(const std::string& path) { return parseSharedState(readSharedStateText(path), path); }

namespace {

// The state's temporary files: "." + the state's name + ".new." + the
// writer's process id, then the random part (platform/replace_files.h).
std::string temporaryPurpose(pid_t writer) { return "new." + std::to_string(writer); }

// Removes the temporary files of state writes that died (killed between
// creating and renaming) beside `path`: those named for this state file
// whose writer is no longer running. A live writer's file is left alone.
void removeLeftovers(const std::string& path) {
  const std::string folder = folderOf(path);
  const std::string prefix = "." + nameOf(path) + ".new.";
  DIR* dir = ::opendir(folder.c_str());
  // Cleaning up is a courtesy: a folder that cannot be listed is passed over without an error,
  // since the state is already saved by then.
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate = entry->d_name;
    if (!candidate.starts_with(prefix)) continue;
    const std::string_view rest = candidate.substr(prefix.size());  // PID.HEX
    const std::string_view::size_type dot = rest.find('.');
    // Requires 1 to 9 digits, a dot and 16 more characters. For "4321.0123456789abcdef" the dot is
    // at 4 and 21 - 4 - 1 = 16. Nine digits at most keep the number within a 32-bit pid_t.
    if (dot == std::string_view::npos || dot == 0 || dot > 9 || rest.size() - dot - 1 != 16) continue;
    const std::string_view pid = rest.substr(0, dot);
    const std::string_view hex = rest.substr(dot + 1);
    if (pid.find_first_not_of("0123456789") != std::string_view::npos ||
        hex.find_first_not_of("0123456789abcdef") != std::string_view::npos)
      continue;
    const pid_t writer = static_cast<pid_t>(std::stol(std::string(pid)));
    // Process id 0 would make kill ask about the caller's own process group instead of one writer.
    if (writer <= 0) continue;
    // Signal 0 delivers nothing and only tests whether the process exists. If the id has since
    // passed to another process, the file stays until a later save.
    const bool running = ::kill(writer, 0) == 0 || errno == EPERM;  // EPERM: another user's
    if (running) continue;
    const std::string leftover = folder + "/" + std::string(candidate);
    struct stat found;
    // lstat does not follow links, so a symbolic link or folder with a matching name is left
    // alone.
    if (::lstat(leftover.c_str(), &found) == 0 && S_ISREG(found.st_mode)) ::unlink(leftover.c_str());
  }
  ::closedir(dir);
}

// Takes the error as an argument rather than reading errno, which cleanup calls may have changed
// by then.
[[noreturn]] void cannotWrite(const std::string& path, int error) {
  throw StateFileError("cannot write state file " + path + " (" + std::strerror(error) + ")",
                       err::fromErrno(error));
}

}  // namespace

void saveSharedState(const std::string& path, const SharedState& state) {
  // Serialized before any file is created, so an exception here, such as from bad JSON text in
  // otherKeys, leaves nothing behind.
  const std::string text = serializeSharedState(state);
  // The state keeps its mode (a user's 0600 stays 0600); a new one gets the
  // usual 0644 less the umask.
  struct stat old;
  const bool hadOld = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const NewFile made = createFileBeside(path, temporaryPurpose(::getpid()), 0644);
  if (made.fd < 0) cannotWrite(path, made.osError);
  int error = 0;
  // fchmod ignores the umask, so the old mode is restored exactly. It comes before the text is
  // written, so the content is not exposed under a wider mode than the old file had.
  if (hadOld && ::fchmod(made.fd, old.st_mode & 07777) != 0) error = errno;
  if (error == 0) error = writeAll(made.fd, text);
  // A hand-off between processes, not data that must outlive a crash of
  // the machine: not synced; the rename alone keeps it whole.
  if (::close(made.fd) != 0 && error == 0) error = errno;
  // From here back to the fchmod, each step runs only while error is 0, so the first failure is
  // the one reported; close runs regardless, to release the descriptor.
  if (error == 0) error = moveIntoPlace(made.path, path);
  if (error != 0) {
    ::unlink(made.path.c_str());
    cannotWrite(path, error);
  }
  // Runs only after a successful move. This process's own temporary name is gone by then, and its
  // id counts as running in any case.
  removeLeftovers(path);
}

}  // namespace qz
