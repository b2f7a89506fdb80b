// The estimated-tax papers' text: 72 rows. Rows 1 to 49 are the worksheet
// and the amended schedule, printed blank (row 2 and 39 are wider than 80
// columns and printed split, row 49 is the wide footer); rows 50 to 71 are
// one payment voucher (row 63 is never printed: the amount line takes its
// place; row 71 is the voucher's wide footer). Row 72 is the column rule
// alone, never printed as a row.
#pragma once

#include "frame/form_text.h"

namespace qz {

const FormText& estimatedTaxText();

}  // namespace qz
