// Form 4255's text: 64 rows. Row 7 is the column rule alone, never printed
// as a row (the name line takes its place); row 64 is the footer, wider than
// 80 columns. Every other row is 79 columns, trailing blanks included.
#pragma once

#include "frame/form_text.h"

namespace qz {

const FormText& form4255Text();

}  // namespace qz
