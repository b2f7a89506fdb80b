/*
 * Folds ASCII letter case byte by byte and builds separated lists. Comparisons pass both sides
 * through lower, so bytes outside A-Z and a-z must match exactly.
 */
#include "platform/text_case.h"

namespace qz {
namespace {

// Not std::tolower: that one follows the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string lowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = lower(c);
  return result;
}

std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper(c);
  return result;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::string_view::size_type i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
  // The size test comes first: with a longer ending the subtraction would wrap and substr throw.
  // For "SMITH.CLI" and ".cli", 9 - 4 = 5 leaves ".CLI" to compare.
  return text.size() >= ending.size() && equalIgnoringCase(text.substr(text.size() - ending.size()), ending);
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string list;
  // Empty texts at the front leave no separator: "", "a" gives "a", but "a", "" gives "a, ".
  for (const std::string& text : texts) appendListed(list, text, separator);
  return list;
}

void appendListed(std::string& list, std::string_view text, std::string_view separator) {
  if (!list.empty()) list += separator;
  list += text;
}

}  // namespace qz
