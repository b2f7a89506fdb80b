// Form 3800's text: 67 entries. Rows 1 to 66 are the page from its heading
// to the closing rule (row 6, the lone vertical rule printed between the
// names and the identifying number, is not printed as a row); row 67 is the
// wide footer, 132 characters.
#pragma once

#include "frame/form_text.h"

namespace qz {


const FormText& form3800Text();

}  // namespace qz
