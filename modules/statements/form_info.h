// QZPW2, the wage and pension statements: who it is and how its run departs
// from the common one (frame/form_page.h). Read first by its main.cpp, and
// by the registry.
//
// Departures: no form text; the device's default width; amounts as stored
// (none read as 0 for being below a cent), printed with the amountPattern
// the main module left; the run mode is not consulted; the closing form
// feed also for a directory without statements and before a reported error
// (endPageBeforeReport); instanceCount counted only once the statements are
// loaded.
#pragma once

#include "errors/run_time_error.h"
#include "frame/form_page.h"
#include "modules/statements/layout.h"
#include "platform/error_numbers.h"

namespace qz {

// The listing's closing step ends the page after a reported error too; the
// page is ended as the report begins. Not after a printer error the user
// gave up on: the printer would only fail again.
inline bool endPageBeforeReport(FormPage& page, const RunTimeError& error) {
  if (!err::isPrinterError(error.number())) {
    try {
      page.formFeed();
    } catch (const RunTimeError&) {
      // No device to end the page on: the report follows all the same.
    }
  }
  return false;
}

inline constexpr FormInfo kStatementListing{
    .module = {.identity = {.name = "QZPW2",
                            .title = "wage and pension statement listing, or the Form 1040 line 22 "
                                     "attachment"}},
    .formCode = kWageStatementLayout.formCode,
    .lineWidth = 0,
    .formText = nullptr,
    .honoursPlainCharacterMode = false,
    .zeroBelowCent = false,
    .runsWithoutEntries = true,
    .instanceCounting = InstanceCounting::lastInstanceNumberOnceRead,
    .setsAmountPattern = false,
    .moduleCase = endPageBeforeReport,
};

}  // namespace qz
