// Form 8814's text: 72 rows, the whole page. Row 19 is the single rule the
// name lines print; row 22 stands for the child's name line and is never
// printed; row 72 is the footer.
#pragma once

#include "frame/form_text.h"

namespace qz {


const FormText& form8814Text();

}  // namespace qz
