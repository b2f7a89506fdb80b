// What a client description holds, in words for a person: its parts and the
// state values it may give. The schema (description/schema.h) and the reference
// page (description/reference.h) both say these words, so an editor's hint and
// the page agree.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "description/value_names.h"
#include "state/shared_state.h"

namespace qz {

// One top-level key of a description.
struct DescriptionPart {
  std::string_view key;    // "clientRecord"
  std::string_view holds;  // one sentence
};

// Every part the reader takes, "$schema" included, in the order a
// description usually gives them.
std::span<const DescriptionPart> descriptionParts();

struct StateInput {
  std::string name;  // as the state file names it: "taxpayerSsn"
  VariableKind kind;       // what the state file's reader takes for it
  double numberBound;      // for a number: within it (inclusive, either sign)
  std::string_view holds;  // one sentence; empty when none was written
  std::span<const ValueName> values;  // a text's named codes, if it has any
};

// The state values a description may give: those the main module fills,
// in the order a return names them (any without words last), each of the
// kind the state file's reader takes for it.
const std::vector<StateInput>& stateInputs();

// The printer codes' names, in PrinterCode order: "finish", "start", ...
std::span<const std::string_view> printerCodeNames();

}  // namespace qz
