// The JSON Schema (draft 2020-12) of a client description, for an editor to
// check a description while it is typed. It is made from the tables the
// reader works from: the record layouts (the registry's forms, the client
// record, the dependents, the directory) with each field's line, kind and
// width, the named codes, the parts of a description and the state values
// the main module fills (description/description_parts.h).
//
// It refuses nearly all that `QZMAIN write` refuses: not what a schema cannot
// see (a key given twice, a line value given by its key and by its name)
// nor a whole number written as 3.0. And it refuses one thing QZMAIN takes:
// a field or state value with named codes takes only its names and codes
// (and blank), where QZMAIN also writes another code that fits, with a
// warning; so an editor marks what QZMAIN would warn of.
#pragma once

#include <nlohmann/json.hpp>

namespace qz {

inline constexpr const char* kSchemaDialect = "https://json-schema.org/draft/2020-12/schema";

// Where the repository keeps it, and the command that makes it.
inline constexpr const char* kSchemaPath = "docs/description.schema.json";
inline constexpr const char* kSchemaCommand = "QZMAIN schema --output docs/description.schema.json";

nlohmann::ordered_json descriptionSchema();

}  // namespace qz
