// A client as a readable JSON description, and the client's files it stands
// for.
//
// {
//   "client": "SMITH",                      base name, beside the description
//   "state": { "returnNames": ..., "taxpayerSsn": ..., "printerCodes": [...],
//              "returnLineValues": {"12": 1.5, "form6251.line1": 80}, ... },
//   "clientRecord": { "streetAddress": ..., "city": ..., ... },
//   "dependents": { "field1": ..., ... },   record 2 (zeros when absent)
//   "forms": [ { "form": "ME ", "fields": { "line1": 42, "amount2": 7, ... } } ],
//   "notepad": [ "a line", ... ]
// }
//
// A field is named by the form line it fills ("line1") or by its position
// in the record ("amount1"), one name per field; a returnLineValues key by
// its entry number or by the form line a module prints it on. A dump writes
// the line names wherever there are any.
//
// "forms" lets QZMAIN lay out the directory: record 2 on for the entries,
// return data record 3 on for the forms, instances of one form chained by
// nextEntry; a form's "instanceNumber" replaces the entry's number among
// its form's (by default 1, 2, ...). A dump describes existing files exactly
// instead: "directory" lists every directory record with its nine fields and
// "records" every return data record, by the layout of the form whose entry
// points at it or as raw bytes ("hex"). Amounts are numbers, or {"mbf": hex}
// where a number would not give the same bytes back; digit fields are
// numbers, or the text as stored. Writing a dump gives the same bytes again.
//
// Every part, state value and field is listed in docs/descriptions.md, and
// checked by the schema an editor reads (description/reference.h,
// description/schema.h); a top-level "$schema" names that schema, and nothing
// here reads it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "description/file_kinds.h"
#include "platform/replace_files.h"

#include "state/shared_state.h"
#include "errors/refusal.h"

namespace qz {

// The description in a file (see parseDescription), or with
// FileKind::keptState the state values QZMAIN write kept beside a client's
// files: a regular file of at most what its kind holds. Throws Refusal
// when it cannot be read or is not JSON.
nlohmann::json readDescriptionFile(const std::string& path, FileKind kind = FileKind::description);

// A description's text, read from `path`: a syntax error says its line and
// column, and a key given twice in one object is refused with both places.
// Throws Refusal.
nlohmann::json parseDescription(const std::string& text, const std::string& path);

// The base name a description gives its client ("client"; otherwise the
// description file's own name without its ending), beside the file.
std::string descriptionBaseName(const nlohmann::json& description,
                                const std::string& descriptionPath);

// A client's files as a description gives them, in memory.
struct ClientFiles {
  std::string directory;                // <base>.FOR
  std::string returnData;               // <base>.CLI
  std::optional<std::string> notepad;   // <base>.Not, when described
  std::optional<nlohmann::json> state;  // the description's "state", checked
  // What the paper would show otherwise than given, or what looks mistyped
  // (description/description_warnings.h): the files hold the values as given.
  std::vector<std::string> warnings;
};

// Everything a description says, checked, and nothing written, with the
// warnings a user should read. Throws Refusal on the first problem.
ClientFiles prepareClientFiles(const nlohmann::json& description);

// Writes <base>.FOR, <base>.CLI, <base>.Not when described, and the state
// values the main module fills beside them, in <base>.state.json (see
// savedStatePath), synced before it returns (not with Sync::none, for a
// batch's working copies). All of them or none, through the folder's write
// journal (platform/write_journal.h), which a write killed before is
// finished or undone by first; not with Sync::none. The caller holds the
// folder's lock for writing (clientfiles/client_lock.h). Throws
// Refusal.
void writeClientFiles(const ClientFiles& files, const std::string& baseName, Sync sync = Sync::files);
void writeClientFiles(const nlohmann::json& description, const std::string& baseName);

// Where QZMAIN keeps a client's state values beside the client files, so
// that printing from the files alone still has the names and numbers.
std::string savedStatePath(const std::string& baseName);

// The exact description of existing client files, with the saved state
// values as "state" when there are any.
nlohmann::json dumpClientFiles(const std::string& baseName);

// Copies the description's "state" values into a state: only the variables
// the main module fills from the client (VariableRole::mainModuleInput).
// A filing status may be given by name ("married filing jointly"), which
// stands for its code ("2"), or left empty; any other is refused, as the
// schema refuses it. A returnLineValues key by its form line, which
// stands for its entry number (an entry given twice is refused).
void applyDescriptionState(const nlohmann::json& description, SharedState& state);

// The description's "state" values as the state holds them: names replaced
// by their codes and entry numbers. Unchecked (see applyDescriptionState).
nlohmann::json describedState(const nlohmann::json& description);

}  // namespace qz
