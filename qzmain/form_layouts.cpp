#include "qzmain/form_layouts.h"

#include "modules/form2210/layout.h"
#include "modules/form3903/layout.h"
#include "modules/form4255/layout.h"
#include "modules/form3800/layout.h"
#include "modules/form4137/layout.h"
#include "modules/form8814/layout.h"
#include "modules/form8615/layout.h"
#include "modules/estimated/layout.h"
#include "modules/statements/layout.h"

namespace qz {

std::span<const RecordLayout* const> formLayouts() {
  static const RecordLayout* const layouts[] = {
      &kForm2210Layout,
      &kForm3903Layout,
      &kForm4255Layout,
      &kForm3800Layout,
      &kForm4137Layout,
      &kForm8814Layout,
      &kForm8615Layout,
      &kEstimatedTaxLayout,
      &kWageStatementLayout,
  };
  return layouts;
}

const RecordLayout* formLayout(std::string_view formCode) {
  for (const RecordLayout* layout : formLayouts())
    if (layout->formCode == formCode) return layout;
  return nullptr;
}

}  // namespace qz
