#include "modules/registry.h"

#include "modules/estimated/identity.h"
#include "modules/estimated/layout.h"
#include "modules/form1040ez/identity.h"
#include "modules/form2210/identity.h"
#include "modules/form2210/layout.h"
#include "modules/form3800/identity.h"
#include "modules/form3800/layout.h"
#include "modules/form3903/identity.h"
#include "modules/form3903/layout.h"
#include "modules/form4137/identity.h"
#include "modules/form4137/layout.h"
#include "modules/form4255/identity.h"
#include "modules/form4255/layout.h"
#include "modules/form6251/identity.h"
#include "modules/form8615/identity.h"
#include "modules/form8615/layout.h"
#include "modules/form8814/identity.h"
#include "modules/form8814/layout.h"
#include "modules/notepad/identity.h"
#include "modules/statements/identity.h"
#include "modules/statements/layout.h"

namespace qz {

namespace {

constexpr RegisteredModule kModules[] = {
    {.identity = kStatementListingIdentity, .folder = "statements", .layout = &kWageStatementLayout,
     .sample = "wages.json", .reviewedPage = "QZPW2_wages.prn"},
    {.identity = kForm2210Identity, .folder = "form2210", .layout = &kForm2210Layout,
     .sample = "quill.json", .reviewedPage = "QZP2210_quill.prn"},
    {.identity = kForm4255Identity, .folder = "form4255", .layout = &kForm4255Layout,
     .sample = "recapture.json", .reviewedPage = "QZP4255_recapture.prn"},
    {.identity = kForm4137Identity, .folder = "form4137", .layout = &kForm4137Layout,
     .sample = "tips.json", .reviewedPage = "QZP4137_tips.prn"},
    {.identity = kForm3903Identity, .folder = "form3903", .layout = &kForm3903Layout,
     .sample = "moving.json", .reviewedPage = "QZP3903_moving.prn"},
    {.identity = kForm8814Identity, .folder = "form8814", .layout = &kForm8814Layout,
     .sample = "election.json", .reviewedPage = "QZP8814_election.prn"},
    {.identity = kForm8615Identity, .folder = "form8615", .layout = &kForm8615Layout,
     .sample = "kiddie.json", .reviewedPage = "QZP8615_kiddie.prn"},
    {.identity = kEstimatedTaxIdentity, .folder = "estimated", .layout = &kEstimatedTaxLayout,
     .sample = "estimated.json", .reviewedPage = "QZPEST_estimated.prn"},
    {.identity = kForm1040EZIdentity, .folder = "form1040ez", .layout = nullptr,
     .sample = "single.json", .reviewedPage = "QZP1040Z_single.prn"},
    {.identity = kForm6251Identity, .folder = "form6251", .layout = nullptr,
     .sample = "altmin.json", .reviewedPage = "QZP6251_altmin.prn"},
    {.identity = kForm3800Identity, .folder = "form3800", .layout = &kForm3800Layout,
     .sample = "business.json", .reviewedPage = "QZP3800_business.prn"},
    {.identity = kNotepadIdentity, .folder = "notepad", .layout = nullptr,
     .sample = "notes.json", .reviewedPage = "QZPNOTE_notes.prn"},
};

}  // namespace

std::span<const RegisteredModule> registeredModules() { return kModules; }

const RegisteredModule* registeredModule(std::string_view name) {
  for (const RegisteredModule& row : kModules)
    if (row.identity.name == name) return &row;
  return nullptr;
}

}  // namespace qz
