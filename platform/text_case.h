// Letter case and lists in texts: ASCII letters only (names of files,
// modules and options), whatever the locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qz {

// `text` with A-Z made a-z, every other byte as it is.
std::string lowerCase(std::string_view text);
// `text` with a-z made A-Z, every other byte as it is.
std::string upperCase(std::string_view text);

// Whether the two are the same but for the letter case of A-Z.
bool equalIgnoringCase(std::string_view a, std::string_view b);
// Whether `text` ends with `ending`, the letter case of A-Z aside.
bool endsWithIgnoringCase(std::string_view text, std::string_view ending);

// The texts one after the other with `separator` between them ("a, b").
std::string joined(const std::vector<std::string>& texts, std::string_view separator = ", ");
// Adds `text` to the end of `list`, after `separator` unless `list` is empty.
void appendListed(std::string& list, std::string_view text, std::string_view separator = ", ");

}  // namespace qz
