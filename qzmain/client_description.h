// A client as a readable JSON description, and the client's files it stands
// for.
//
// {
//   "client": "SMITH",                      base name, beside the description
//   "state": { "returnNames": ..., "taxpayerSsn": ..., "printerCodes": [...],
//              "returnLineValues": {"12": 1.5}, ... },
//   "clientRecord": { "streetAddress": ..., "city": ..., ... },
//   "dependents": { "field1": ..., ... },   record 2 (zeros when absent)
//   "forms": [ { "form": "ET ", "fields": { "amount1": 1234.5, ... } } ],
//   "notepad": [ "a line", ... ]
// }
//
// "forms" lets QZMAIN lay out the directory: record 2 on for the entries,
// return data record 3 on for the forms, instances of one form chained by
// nextEntry. A dump describes existing files exactly instead: "directory"
// lists every directory record with its nine fields and "records" every
// return data record, by the layout of the form whose entry points at it or
// as raw bytes ("hex"). Amounts are numbers, or {"mbf": hex} where a number
// would not give the same bytes back; digit fields are numbers, or the text
// as stored. Writing a dump gives the same bytes again.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "frame/shared_state.h"
#include "qzmain/description_error.h"

namespace qz {

// Writes <base>.FOR, <base>.CLI and, when the description has a notepad,
// <base>.Not. Throws DescriptionError.
void writeClientFiles(const nlohmann::json& description, const std::string& baseName);

// The exact description of existing client files (without "state").
nlohmann::json dumpClientFiles(const std::string& baseName);

// Copies the description's "state" values into a state: only the variables
// the main module fills from the client (VariableRole::mainModuleInput).
void applyDescriptionState(const nlohmann::json& description, SharedState& state);

}  // namespace qz
