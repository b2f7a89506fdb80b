// QZP1040Z, Form 1040EZ: who it is and how its run departs from the common
// one (frame/form_page.h). Read first by its main.cpp, and by the registry.
//
// Departures: no directory; printer errors go straight to the report,
// without the prompt; nothing printed in silent mode; the box-drawing
// characters printed in every run mode.
#pragma once

#include "frame/form_page.h"
#include "modules/form1040ez/form_text.h"

namespace qz {

// The return's line values the form prints, by key.
inline constexpr ReturnLine kForm1040ezReturnLines[] = {
    {1, "form1040ez.line1"},   {38, "form1040ez.line3"},  {46, "form1040ez.line4"},
    {51, "form1040ez.line5"},  {55, "form1040ez.line7"},  {105, "form1040ez.line6"},
    {117, "form1040ez.line8"}, {120, "form1040ez.line9"}, {202, "form1040ez.line2"},
};

inline constexpr FormInfo kForm1040ez{
    .module = {.identity = {.name = "QZP1040Z",
                            .title = "Form 1040EZ, the return for single filers with no dependents"},
               .printerPrompt = false},
    .formCode = "",
    .lineWidth = 135,
    .formText = form1040ezText,
    .silentModeSkipsPrinting = true,
    .honoursPlainCharacterMode = false,
    .returnLines = kForm1040ezReturnLines,
};

}  // namespace qz
