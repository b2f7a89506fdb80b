// Form 4137's text: 67 entries. Rows 1 to 36 are the Form 4137 page (row 36
// the wide footer), rows 37 to 67 the Schedule U below it on the same sheet.
// Rows 7, 10 to 12, 51, 54 and 57 hold the places of the owner's name, the
// employer names, the address and the city line; the module prints its own
// lines there and takes the rule of rows 7 and 54 from them.
#pragma once

#include "frame/form_text.h"

namespace qz {

const FormText& form4137Text();

}  // namespace qz
