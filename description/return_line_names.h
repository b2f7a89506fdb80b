// The names a description may give the keys of the state's returnLineValues:
// the form lines the modules print them on ("form6251.line1", from each
// module's FormInfo::returnLines). A key is given by its key number ("12")
// or by such a name; a dump writes the name of a key that has one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "modules/registry.h"

namespace qz {

// One form line a module prints a key on.
struct PrintedReturnLine {
  const RegisteredModule* module;
  int key;
  std::string_view formLine;  // "form6251.line1"
};

class ReturnLineNames {
 public:
  // The lines of these modules, which must outlive the object.
  explicit ReturnLineNames(std::span<const RegisteredModule> modules);

  // The key a line name stands for, or none.
  std::optional<int> keyOf(std::string_view line) const;
  // The name a dump gives a key: the line of the first module, in print
  // order, that prints it; none when no module does.
  std::optional<std::string_view> nameOf(int key) const;
  // Every line of every module, in print order.
  const std::vector<PrintedReturnLine>& lines() const { return lines_; }
  std::vector<std::string> names() const;

 private:
  std::vector<PrintedReturnLine> lines_;
};

// The names over the registry's modules.
const ReturnLineNames& registeredReturnLines();

// The key number a returnLineValues key gives by digits ("12", "012"), or
// none for a key of other characters or more than five digits.
std::optional<int> keyNumberOf(std::string_view key);

// returnLineValues with every name replaced by its key number ("12"); keys
// of other kinds stay as they are. Unchecked: two keys for one number keep
// the last.
nlohmann::json numberedLineValues(const nlohmann::json& values, const ReturnLineNames& names);

// returnLineValues with each key number written as QZMAIN writes it ("12")
// replaced by its name, where it has one and no other key stands for the
// same number; numberedLineValues gives the object back.
nlohmann::json namedLineValues(const nlohmann::json& values, const ReturnLineNames& names);

}  // namespace qz
