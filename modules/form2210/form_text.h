// Form 2210's text: 87 entries, lines 1 to 86 of the two pages and the
// shading fragment 87.
#pragma once

#include "frame/form_text.h"

namespace qz {


const FormText& form2210Text();

}  // namespace qz
