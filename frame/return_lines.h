// The form lines a module fills from the shared returnLineValues: each key it
// reads, with the form line it prints on ("form6251.line1"). Data may
// name a value by its key or by this name; a module's table is sorted by key
// and its names are unique across the modules (the registry checks both).
#pragma once

#include <string_view>

namespace qz {

struct ReturnLine {
  int key;
  std::string_view formLine;  // "form6251.line1"
};

}  // namespace qz
