// Form 6251's text: 76 entries, the page from its heading (rows 1 to 5) to
// the wide footer (row 76). Row 6 is the lone rule between the names and the
// identifying number, not a row of the page; rows 53 and 55 are never
// printed.
#pragma once

#include "frame/form_text.h"

namespace qz {

const FormText& form6251Text();

}  // namespace qz
