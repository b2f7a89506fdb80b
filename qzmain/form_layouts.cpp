#include "qzmain/form_layouts.h"

#include "modules/form2210/layout.h"

namespace qz {

std::span<const RecordLayout* const> formLayouts() {
  static const RecordLayout* const layouts[] = {
      &kForm2210Layout,
  };
  return layouts;
}

const RecordLayout* formLayout(std::string_view formCode) {
  for (const RecordLayout* layout : formLayouts())
    if (layout->formCode == formCode) return layout;
  return nullptr;
}

}  // namespace qz
