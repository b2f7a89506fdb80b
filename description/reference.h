// The reference page of client descriptions (docs/descriptions.md), made
// from the tables the reader works from, as the schema is (description/schema.h):
// the parts of a description, the state values, and for every form its
// fields, the lines they fill, their kinds and widths and their named codes.
#pragma once

#include <string>

namespace qz {

// Where the page lives in the repository, and the command that makes it.
inline constexpr const char* kReferencePath = "docs/descriptions.md";
inline constexpr const char* kReferenceCommand = "QZMAIN reference --output docs/descriptions.md";

// The whole page, Markdown.
std::string descriptionReference();

}  // namespace qz
