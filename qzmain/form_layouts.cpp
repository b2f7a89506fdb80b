/*
 * Gathers the registry's layouts once and searches them by form code.
 */
#include "qzmain/form_layouts.h"

#include <vector>

#include "modules/registry.h"

namespace qz {

std::span<const RecordLayout* const> formLayouts() {
  // Static, built on the first call, so the returned span stays valid.
  static const std::vector<const RecordLayout*> layouts = [] {
    std::vector<const RecordLayout*> list;
    for (const RegisteredModule& row : registeredModules())
      if (row.layout) list.push_back(row.layout);
    return list;
  }();
  return layouts;
}

const RecordLayout* formLayout(std::string_view formCode) {
  // The first match wins; trailing spaces count in the comparison.
  for (const RecordLayout* layout : formLayouts())
    if (layout->formCode == formCode) return layout;
  return nullptr;
}

}  // namespace qz
