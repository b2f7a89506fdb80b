// What the tables across modules (damaged input, reviewed pages, run modes,
// plain characters) must know of a registered module beyond its registry
// row and its FormInfo (which the tables read through the row): what its
// own steps do where the damaged-input cases look, and the printer texts
// its reviewed page was printed with.
//
// A module without a row here does what the defaults below say.
#pragma once

#include <string_view>
#include <vector>

#include "frame/form_page.h"
#include "modules/registry.h"
#include "state/shared_state.h"
#include "tests/support/module_run.h"

namespace qz::testing {

// Printer texts a page is printed with; null keeps the sample's own.
struct PageTexts {
  const char* wideLineOn = "<W>";
  const char* wideLineOff = "</W>";
  const char* emphasisOn = nullptr;
  const char* emphasisOff = nullptr;
  const char* printerStart = nullptr;
  const char* printerFinish = nullptr;
};

// What a module makes of a chain of directory entries that loops.
enum class LoopingChain {
  readOnce,         // each entry read once: the form prints as undamaged
  readItsOwnWay,    // a page of its own (its own tests say which)
  overrunsItsTable, // the entries overrun its table: error 9
};

struct ModuleFacts {
  std::string_view module;
  // --- what its own steps do where the damaged-input cases look ---
  // A module without a form code that reads the return data all the same.
  bool readsReturnDataWithoutFormCode = false;
  // What it prints into the device it opened when the run ends before its
  // print step, or finds no entry ("": nothing).
  std::string_view closingText = "";
  // What a chain of entries that loops comes to.
  LoopingChain loopingChain = LoopingChain::readOnce;
  // --- its reviewed page ---
  PageTexts pageTexts{};
};

// The facts of a registered module (the defaults for one without a row).
ModuleFacts factsOf(const RegisteredModule& module);

// The state the module's reviewed page is printed with, for `client`
// holding the module's sample: the client's state with the page's texts.
SharedState reviewedPageState(const RegisteredModule& module, const ScratchClient& client);

// The registered modules, as test parameters, and their names as the
// parameters' names.
std::vector<const RegisteredModule*> everyModule();
std::string nameOf(const RegisteredModule* module);

}  // namespace qz::testing
