/*
 * Translates the keys of return line values between numbers and form line names. ReturnLineNames
 * gathers the lines from the modules, and registeredReturnLines keeps one such table for the
 * registry. numberedLineValues turns names into numbers, and namedLineValues goes back only where
 * the number would be recovered exactly.
 */
#include "description/return_line_names.h"

#include <map>

namespace qz {

using Json = nlohmann::json;

// Takes the address of each module, so the span's storage must outlive this object.
ReturnLineNames::ReturnLineNames(std::span<const RegisteredModule> modules) {
  for (const RegisteredModule& module : modules)
    for (const ReturnLine& line : module.form->returnLines)
      lines_.push_back({&module, line.key, line.formLine});
}

std::optional<int> ReturnLineNames::keyOf(std::string_view line) const {
  // The first match wins if several modules print the same line.
  for (const PrintedReturnLine& printed : lines_)
    if (printed.formLine == line) return printed.key;
  return std::nullopt;
}

std::optional<std::string_view> ReturnLineNames::nameOf(int key) const {
  for (const PrintedReturnLine& printed : lines_)
    if (printed.key == key) return printed.formLine;
  return std::nullopt;
}

std::vector<std::string> ReturnLineNames::names() const {
  std::vector<std::string> out;
  for (const PrintedReturnLine& printed : lines_) out.emplace_back(printed.formLine);
  return out;
}

const ReturnLineNames& registeredReturnLines() {
  static const ReturnLineNames names(registeredModules());
  return names;
}

std::optional<int> keyNumberOf(std::string_view key) {
  // Five digits at most keep the number within int, at 99999. Leading zeros pass, so "007" gives
  // 7.
  if (key.empty() || key.size() > 5 || key.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  int number = 0;
  for (char c : key) number = number * 10 + (c - '0');
  return number;
}

Json numberedLineValues(const Json& values, const ReturnLineNames& names) {
  if (!values.is_object()) return values;
  Json out = Json::object();
  for (auto it = values.begin(); it != values.end(); ++it) {
    const std::optional<int> key = names.keyOf(it.key());
    // A key that is no known line name is kept as given.
    out[key ? std::to_string(*key) : it.key()] = it.value();
  }
  return out;
}

Json namedLineValues(const Json& values, const ReturnLineNames& names) {
  if (!values.is_object()) return values;
  // Counts spellings of one number: "7" and "007" together make 2, and then neither is renamed, as
  // both would take the same name.
  std::map<int, int> keysPerNumber;
  for (auto it = values.begin(); it != values.end(); ++it)
    if (std::optional<int> number = keyNumberOf(it.key())) ++keysPerNumber[*number];
  Json out = Json::object();
  for (auto it = values.begin(); it != values.end(); ++it) {
    const std::optional<int> number = keyNumberOf(it.key());
    const std::optional<std::string_view> name = number ? names.nameOf(*number) : std::nullopt;
    // "007" stays as it is, because numberedLineValues would give back "7".
    const bool written = number && it.key() == std::to_string(*number);
    // A name already present as a key is not used again, so its value is not overwritten.
    if (name && written && keysPerNumber[*number] == 1 && !values.contains(*name))
      out[std::string(*name)] = it.value();
    else
      out[it.key()] = it.value();
  }
  return out;
}

}  // namespace qz
