// The JSON Schema (draft 2020-12) of a client description, for an editor to
// check a description while it is typed. It is made from the tables the
// reader works from: the record layouts (the registry's forms, the client
// record, the dependents, the directory) with each field's line, kind and
// width, the named codes, the parts of a description and the state values
// the main module fills (qzmain/description_parts.h).
//
// It takes what `QZMAIN write` takes, but for one thing: a field or state
// value with named codes takes only its names and codes (and blank), where
// QZMAIN also writes another code that fits, with a warning. So an editor
// marks what QZMAIN would warn of.
#pragma once

#include <nlohmann/json.hpp>

namespace qz {

inline constexpr const char* kSchemaDialect = "https://json-schema.org/draft/2020-12/schema";

// Where the repository keeps it, and the command that makes it.
inline constexpr const char* kSchemaPath = "docs/description.schema.json";
inline constexpr const char* kSchemaCommand = "QZMAIN schema --output docs/description.schema.json";

nlohmann::ordered_json descriptionSchema();

}  // namespace qz
