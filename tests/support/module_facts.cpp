/*
 * Holds one constant table of what sets modules apart and answers questions from it. factsOf finds
 * a module's row by its registry name or falls back on the struct's defaults. reviewedPageState
 * lays that row's printer texts over the scratch client's state. everyModule and nameOf turn the
 * registry's rows into test parameters.
 */
#include "tests/support/module_facts.h"

#include <string>

namespace qz::testing {

namespace {

// A field left out of a row keeps the struct's default: QZP4137 names only its page texts, so its
// chain stays readOnce and its closingText empty.
const ModuleFacts kFacts[] = {
    {.module = "QZPW2",
     .closingText = "\f",
     .loopingChain = LoopingChain::overrunsItsTable,
     .pageTexts = {.wideLineOn = nullptr, .wideLineOff = nullptr}},
    {.module = "QZP4255",
     .loopingChain = LoopingChain::readItsOwnWay,
     .pageTexts = {.wideLineOn = "<W", .wideLineOff = ">"}},
    {.module = "QZP4137", .pageTexts = {.wideLineOn = "<W", .wideLineOff = ">"}},
    {.module = "QZP3903", .pageTexts = {.wideLineOn = "<W", .wideLineOff = ">"}},
    {.module = "QZP1040Z",
     .readsReturnDataWithoutFormCode = true,
     // One-character wide-line texts, like the printers' own, keep the 133
     // columns of the footer within the 135 of the line.
     .pageTexts = {.wideLineOn = "{", .wideLineOff = "}", .emphasisOn = "<E>", .emphasisOff = "</E>"}},
    {.module = "QZP6251", .pageTexts = {.wideLineOn = "<W", .wideLineOff = ">"}},
    {.module = "QZPNOTE",
     .pageTexts = {.wideLineOn = nullptr, .wideLineOff = nullptr, .printerStart = "<START>",
                   .printerFinish = "<FINISH>"}},
};

}  // namespace

ModuleFacts factsOf(const RegisteredModule& module) {
  for (const ModuleFacts& facts : kFacts)
    if (facts.module == module.identity.name) return facts;
  return ModuleFacts{.module = module.identity.name};
}

SharedState reviewedPageState(const RegisteredModule& module, const ScratchClient& client) {
  const PageTexts texts = factsOf(module).pageTexts;
  SharedState state = client.state();
  // A null text leaves the code as the client's state has it, while an empty string would
  // overwrite it.
  auto set = [&state](PrinterCode code, const char* text) {
    if (text) state.printerCodes[code] = text;
  };
  set(wideLineOn, texts.wideLineOn);
  set(wideLineOff, texts.wideLineOff);
  set(emphasisOn, texts.emphasisOn);
  set(emphasisOff, texts.emphasisOff);
  set(printerStart, texts.printerStart);
  set(printerFinish, texts.printerFinish);
  return state;
}

std::vector<const RegisteredModule*> everyModule() {
  std::vector<const RegisteredModule*> modules;
  // Taken by reference, because the address of a per-step copy would dangle.
  for (const RegisteredModule& row : registeredModules()) modules.push_back(&row);
  return modules;
}

std::string nameOf(const RegisteredModule* module) { return std::string(module->identity.name); }

}  // namespace qz::testing
