// QZP4137, Form 4137 with Schedule U: who it is and how its run departs from
// the common one (frame/form_page.h). Read first by its main.cpp, and by
// the registry.
//
// Departures: tipModuleMarker 2 before the start-up, for the main module to
// read back; the directory scanned for its last "TIP" entry (nextEntry not
// followed). Its read step also reads the client's address from the client
// record.
#pragma once

#include "frame/form_page.h"
#include "modules/form4137/form_text.h"
#include "modules/form4137/layout.h"

namespace qz {

inline constexpr FormInfo kForm4137{
    .module = {.identity = {.name = "QZP4137",
                            .title = "Form 4137, social security tax on unreported tip income, "
                                     "with Schedule U"}},
    .formCode = kForm4137Layout.formCode,
    .lineWidth = 135,
    .formText = form4137Text,
    .directorySearch = DirectorySearch::scanAll,
    .tipModuleMarker = 2,
};

}  // namespace qz
