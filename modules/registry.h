// The one list of the module programs: a row per module, in the order a full
// print run prints them, pointing at the module's FormInfo (its
// modules/<folder>/form_info.h: its identity and its departures from the
// common run) and naming what else the rest of the tree must know of it.
//
// QZMAIN takes its print order and the record layouts it writes and dumps
// from here; the tests run their tables across modules over it, read the
// modules' departures from their FormInfo, and check the list against the
// programs the build makes and the README's table of programs; bench/run
// reads it from bin/modules.json, which the build writes from this table. A
// module program itself never includes this file (it sits above the module
// folders).
//
// Adding a module: its folder, one row here, its sample, its reviewed page.
#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>

#include "frame/form_page.h"
#include "frame/module_identity.h"
#include "frame/record_layout.h"

namespace qz {

struct RegisteredModule {
  // Its identity and departures, as its program runs them; never null.
  const FormInfo* form = nullptr;
  // form->module.identity, the program's name and title, for short.
  ModuleIdentity identity{};
  std::string_view folder;  // modules/<folder>
  // The field table of its data record (its layout.h), which QZMAIN writes
  // and dumps by name; null for a module that reads no record by name.
  const RecordLayout* layout = nullptr;
  std::string_view sample;        // samples/<sample>: a client that fills its form
  std::string_view reviewedPage;  // tests/expected/<page>: what the sample prints

  // The directory's code of its form, the layout's ("" without one).
  std::string_view formCode() const { return layout ? layout->formCode : std::string_view(); }
};

// Every module, in print order.
std::span<const RegisteredModule> registeredModules();

// The row of the program named exactly `name`, or null.
const RegisteredModule* registeredModule(std::string_view name);

// What decides which modules print a client: the form codes its directory
// holds (without their trailing spaces), whether it has a notepad, and the
// keys of the return's line values its kept state holds.
struct ClientHoldings {
  std::set<std::string> formCodes;
  bool notepad = false;
  std::set<int> returnLineKeys;
};

// Whether a print run of such a client prints pages with `module`: a form
// of the directory when it holds entries of its code (a listing without a
// form text of its own runs, and prints, without them), the notepad's listing
// when there is a notepad, a form printed from the shared values (no code of
// its own, line values by key) when the client's state holds a value of one
// of its lines, the only clients a run starts it for by default
// (qzmain/run/module_choice.h). What the archive lists as a client's forms
// and what a print prints come from this one rule.
bool printsFor(const RegisteredModule& module, const ClientHoldings& client);

}  // namespace qz
