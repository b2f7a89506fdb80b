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

inline constexpr FormInfo kForm1040ez{
    .module = {.identity = {.name = "QZP1040Z",
                            .title = "Form 1040EZ, the return for single filers with no dependents"},
               .printerPrompt = false},
    .formCode = "",
    .lineWidth = 135,
    .formText = form1040ezText,
    .silentModeSkipsPrinting = true,
    .honoursPlainCharacterMode = false,
};

}  // namespace qz
