/*
 * Builds the module table at compile time and answers from it: the whole list, one row by name, or
 * whether a module prints for a given client. Each row is completed by registered(), which takes
 * the identity from the FormInfo, so the two cannot disagree. printsFor tests a row's form code
 * first, then its return lines, and falls back on the notepad flag.
 */
#include "modules/registry.h"

#include <algorithm>

#include "modules/estimated/form_info.h"
#include "modules/estimated/layout.h"
#include "modules/form1040ez/form_info.h"
#include "modules/form2210/form_info.h"
#include "modules/form2210/layout.h"
#include "modules/form3800/form_info.h"
#include "modules/form3800/layout.h"
#include "modules/form3903/form_info.h"
#include "modules/form3903/layout.h"
#include "modules/form4137/form_info.h"
#include "modules/form4137/layout.h"
#include "modules/form4255/form_info.h"
#include "modules/form4255/layout.h"
#include "modules/form6251/form_info.h"
#include "modules/form8615/form_info.h"
#include "modules/form8615/layout.h"
#include "modules/form8814/form_info.h"
#include "modules/form8814/layout.h"
#include "modules/notepad/form_info.h"
#include "modules/statements/form_info.h"
#include "modules/statements/layout.h"

namespace qz {

namespace {

// The row of the module whose FormInfo is `form`: its identity taken from it.
constexpr RegisteredModule registered(const FormInfo& form, RegisteredModule where) {
  where.form = &form;
  where.identity = form.module.identity;
  // The row keeps the address of `form`, not a copy, so the FormInfo must have static storage, as
  // the constexpr table requires.
  return where;
}

// The order of the rows is the print order. A row with a null layout has an empty formCode(),
// which sends printsFor on to its later tests.
constexpr RegisteredModule kModules[] = {
    registered(kStatementListing, {.folder = "statements", .layout = &kWageStatementLayout,
        .sample = "wages.json", .reviewedPage = "QZPW2_wages.prn"}),
    registered(kForm2210, {.folder = "form2210", .layout = &kForm2210Layout,
        .sample = "quill.json", .reviewedPage = "QZP2210_quill.prn"}),
    registered(kForm4255, {.folder = "form4255", .layout = &kForm4255Layout,
        .sample = "recapture.json", .reviewedPage = "QZP4255_recapture.prn"}),
    registered(kForm4137, {.folder = "form4137", .layout = &kForm4137Layout,
        .sample = "tips.json", .reviewedPage = "QZP4137_tips.prn"}),
    registered(kForm3903, {.folder = "form3903", .layout = &kForm3903Layout,
        .sample = "moving.json", .reviewedPage = "QZP3903_moving.prn"}),
    registered(kForm8814, {.folder = "form8814", .layout = &kForm8814Layout,
        .sample = "election.json", .reviewedPage = "QZP8814_election.prn"}),
    registered(kForm8615, {.folder = "form8615", .layout = &kForm8615Layout,
        .sample = "kiddie.json", .reviewedPage = "QZP8615_kiddie.prn"}),
    registered(kEstimatedTax, {.folder = "estimated", .layout = &kEstimatedTaxLayout,
        .sample = "estimated.json", .reviewedPage = "QZPEST_estimated.prn"}),
    registered(kForm1040ez, {.folder = "form1040ez", .layout = nullptr,
        .sample = "single.json", .reviewedPage = "QZP1040Z_single.prn"}),
    registered(kForm6251, {.folder = "form6251", .layout = nullptr,
        .sample = "altmin.json", .reviewedPage = "QZP6251_altmin.prn"}),
    registered(kForm3800, {.folder = "form3800", .layout = &kForm3800Layout,
        .sample = "business.json", .reviewedPage = "QZP3800_business.prn"}),
    registered(kNotepad, {.folder = "notepad", .layout = nullptr,
        .sample = "notes.json", .reviewedPage = "QZPNOTE_notes.prn"}),
};

}  // namespace

std::span<const RegisteredModule> registeredModules() { return kModules; }

// The match is exact, case included. The pointer leads into the static table, so it stays valid
// for the whole run and is not to be freed.
const RegisteredModule* registeredModule(std::string_view name) {
  for (const RegisteredModule& row : kModules)
    if (row.identity.name == name) return &row;
  return nullptr;
}

bool printsFor(const RegisteredModule& module, const ClientHoldings& client) {
  if (const std::string_view code = module.formCode(); !code.empty()) {
    // Layout codes are padded but the client's set is not: "W2 " must be looked up as "W2" or it
    // would never be found.
    std::string_view trimmed = code;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    // Both conditions are needed: a module that runs without entries but has a form text still
    // waits for an entry of its code. The statement listing meets both, so it prints even for an
    // empty directory.
    const bool everyClient = module.form->runsWithoutEntries && module.form->formText == nullptr;
    return everyClient || client.formCodes.contains(std::string(trimmed));
  }
  // One matching key is enough; the value behind it is not looked at.
  if (!module.form->returnLines.empty())
    return std::any_of(module.form->returnLines.begin(), module.form->returnLines.end(),
                       [&](const ReturnLine& line) { return client.returnLineKeys.contains(line.key); });
  // Any row with neither a form code nor return lines ends here, so a new module lacking both
  // would follow the notepad's presence.
  return client.notepad;
}

}  // namespace qz
