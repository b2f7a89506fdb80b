// Form 8615's text: 84 rows. Row 7 is the column rule alone, never printed
// as a row; rows 43 to 45, 48 to 50, 54, 69 to 71 and 76 to 78 are spacers
// the page skips; row 84 is the footer, wider than 80 columns.
#pragma once

#include "frame/form_text.h"

namespace qz {


const FormText& form8615Text();

}  // namespace qz
