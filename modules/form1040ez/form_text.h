// Form 1040EZ's text: 73 entries, the page from the heading to the footer.
// Rows 1 to 3 and 7 to 9 are never printed (the heading texts below and the
// client's name and address stand in their place); row 73 is the wide
// footer. The nine amount rows are 70 columns long: their amount fills
// columns 71 to 80.
#pragma once

#include <string_view>

#include "frame/form_text.h"

namespace qz {

const FormText& form1040ezText();

// The heading, printed in place of rows 1 to 3: two lines, then the form's
// name and year, each between the emphasis texts, with the caption between
// them and the OMB number between the wide-line texts.
inline constexpr std::string_view kHeadingLine1 = "Form              Department of the Treasury - IRS       ";
inline constexpr std::string_view kHeadingLine2 = "                  Income Tax Return for";
inline constexpr std::string_view kHeadingFormName = "1040EZ";
inline constexpr std::string_view kHeadingCaption = "           Single filers with no dependents ";
inline constexpr std::string_view kHeadingYear = "1989 ";
inline constexpr std::string_view kHeadingOmbNumber = "     OMB No. 1545-0675";

}  // namespace qz
