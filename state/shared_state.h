// The shared state: the block of variables that survives the change from one
// module to the next, and the state file that carries it.
//
// The file is one JSON object keyed by the variable names; texts are CP437
// byte strings (each JSON character stands for one byte). Keys this program
// does not know belong to the main module and are written back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>

namespace qz {

// Index into SharedState::printerCodes, in the order the block holds them.
enum PrinterCode {
  printerFinish, printerStart, emphasisOn, emphasisOff,
  spareCodeOn, spareCodeOff, wideLineOn, wideLineOff,
};

struct SharedState {
  std::string clientBaseName;
  std::string returnModule;
  std::string moduleName;
  std::string amountPattern;
  std::string outputDevice;
  std::int16_t runMode = 0;
  std::string returnNames;
  std::string taxpayerName;
  std::string taxpayerSsn;
  std::string spouseName;
  std::string spouseSsn;
  std::array<std::string, 8> printerCodes;
  std::int16_t instanceCount = 0;
  float messageBoxRow = 0;
  float messageBoxColumn = 0;
  std::string printerMessageTop;
  std::string keyPressed;
  std::string numericText;
  std::string libraryText;
  std::string fieldText;
  std::int16_t fieldLength = 0;
  std::int16_t entryIndex = 0;

  // Module-specific variables.
  std::map<int, double> returnLineValues;  // by key; absent keys are 0
  std::string requestingModule;
  std::string filingStatus;
  std::string claimedAsDependent;
  std::string taxpayerOccupation;
  std::string spouseOccupation;
  std::int16_t formNumber = 0;
  std::int16_t tipModuleMarker = 0;

  // The main module's own part: key -> the value's JSON text, as read.
  std::map<std::string, std::string> otherKeys;

  // The returnLineValues value under `key`; 0 for a key not there.
  double returnLineValue(int key) const;

  // The platform's own keys, kept among otherKeys (their JSON text).
  // Set by QZMAIN for the modules of a print run: true when a plain output
  // file was created when the run began and each module adds to it.
  bool appendsToOutputFile() const;
};

// Written by every module at its exit: what its run came to, for the main
// module: {"module": NAME, "pages": form feeds printed, "bytes": bytes
// printed, "report": {"error": N, "lineLabel": L, "message": TEXT,
// "detail": TEXT}} ("report" only when the module ended with one).
inline constexpr const char* kModuleOutcomeKey = "moduleOutcome";
inline constexpr const char* kAppendOutputKey = "appendOutput";
// The modules run, in order, since the main module last ran: a JSON array
// of names, each module adding its own at its exit; the main module clears
// it. A module never starts one already in it.
inline constexpr const char* kModuleChainKey = "moduleChain";

// What a variable of the block is for, by who fills it.
enum class VariableRole {
  runSetUp,         // set by the main module for each module it starts: base
                    // name, device, run mode, returnModule, requestingModule
  mainModuleInput,  // the rest the main module fills: the client's names,
                    // numbers and answers, printer codes, line values, the
                    // error box row
  moduleWorking,    // written by the modules and the library routines
};

// The role of the variable of that name (as the state file names it); empty
// for a key of the main module's own part.
std::optional<VariableRole> variableRole(std::string_view name);

// What the state file holds for a variable: a text, a number (whole or
// not), the 8 printer code texts, or the object of line values.
enum class VariableKind { text, number, printerCodes, lineValues };

// The kind of the variable of that name; empty for a key of the main
// module's own part.
std::optional<VariableKind> variableKind(std::string_view name);

// True when the variable of that name is a number kept in double precision
// (the file may give it beyond the single range); false for every other
// variable and for a key of the main module's own part.
bool holdsDoublePrecision(std::string_view name);

// Copies the variable of that name from one state into the other; false, and
// nothing copied, when the block has no such variable.
bool copyVariable(std::string_view name, const SharedState& from, SharedState& to);

// A state file that cannot be read, used or written: what() names the file
// and the problem; number() is the package's error number when the system
// refused the file (err::fromErrno), 0 when its text is unusable.
class StateFileError : public std::runtime_error {
 public:
  explicit StateFileError(const std::string& what, int number = 0)
      : std::runtime_error(what), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// The largest state file read: far more than the block and the main
// module's part hold, and no more memory than a program may spend on it.
inline constexpr long long kMaxStateFileBytes = 16LL << 20;

// The state file's path: $QZSTATE, or qzstate.json in the current directory.
std::string stateFilePath();

// Parses the JSON text of a state file; `origin` names it in errors.
SharedState parseSharedState(const std::string& jsonText, const std::string& origin);
std::string serializeSharedState(const SharedState& state);

// Reads the state file; throws StateFileError.
SharedState loadSharedState(const std::string& path);
// The text of the state file, as loadSharedState reads and checks it
// before it parses it (a regular file, bounded, not nested too deep);
// throws StateFileError.
std::string readSharedStateText(const std::string& path);

// Writes the whole state atomically: a new file beside it, created
// exclusively under an unguessable name (".NAME.new.PID.RANDOM"), given the
// old file's mode, then renamed into place (swapped with the old file,
// which then goes: platform/replace_files.h); not synced (a hand-off, not
// data that must outlive the machine). Then removes what state writes that
// were killed left beside it: such files whose writer is no longer
// running. Throws StateFileError, the file as it was.
void saveSharedState(const std::string& path, const SharedState& state);

}  // namespace qz
