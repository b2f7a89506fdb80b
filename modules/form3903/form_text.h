// Form 3903's text: 64 entries. Rows 1 to 61 are the page from its heading
// to the footer (row 6 is the lone rule between the names and the SSN, row
// 61 the wide footer); rows 62 to 64 are closing pieces of the amount boxes
// printed after certain lines.
#pragma once

#include "frame/form_text.h"

namespace qz {


const FormText& form3903Text();

}  // namespace qz
