// Every registered module on its sample, with the client's files damaged one
// way at a time: each run ends normally, in a report or in the defined quiet
// outcome, and never changes a client file. What a module comes to follows
// from its registry row (its form code: whether it reads the directory and
// the form's record) and from the departures its FormInfo declares (when it
// opens the output device, what it prints when its run ends early).
// A module's own damages are in its own test file.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_case.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_facts.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using namespace testing;

// The client file a damage touches. A module that does not read it prints
// its form as usual.
enum class Touches {
  directory,   // read by a module with a form code
  formRecord,  // the form's data record (return data record 3): the same
  returnData,  // the return data file, read by every module that reads a record
  nothing,     // every module reads what the damage leaves
};

// What a module that reads the damaged file comes to.
enum class Comes {
  toNoEntry,       // the find finds no entry for the form
  toAReadError,    // reading the directory or the record fails (`error`)
  toItsForm,       // the form prints, the same page as undamaged
  toALoopedChain,  // a chain of entries that loops (the module's facts)
};

struct DamagedInput {
  const char* name;
  Touches touches;
  // The damage, given the module's form code.
  std::function<void(ScratchClient&, const std::string& code)> damage;
  const char* device = "out.prn";  // or "LPT9:", a printer the table lacks
  Comes comes;
  int error = 0;  // for toAReadError
};

std::string entry(const std::string& code, const std::string& instance, const std::string& record,
                  const std::string& next) {
  return directoryRecord(code, instance, record, next);
}

std::function<void(ScratchClient&, const std::string&)> directoryOfEntries(
    const std::string& size, std::function<std::vector<std::string>(const std::string&)> entries) {
  return [=](ScratchClient& c, const std::string& code) { withDirectory(size, entries(code))(c); };
}

std::function<void(ScratchClient&, const std::string&)> anyModule(
    std::function<void(ScratchClient&)> damage) {
  return [=](ScratchClient& c, const std::string&) { damage(c); };
}

// The file `name` of the client removed and something else made in its
// place.
std::function<void(ScratchClient&)> replaced(const std::string& name,
                                             std::function<void(const std::string&)> make) {
  return [=](ScratchClient& c) {
    std::filesystem::remove(c.path(name));
    make(c.path(name));
  };
}

void makePipe(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }

// A folder outside every client's, for links that lead out.
const std::string& outsideFolder() {
  static const ScratchClient outside;
  return outside.folder();
}

// The client's file moved out of its folder, a link left in its place.
std::function<void(ScratchClient&)> movedOut(const std::string& name) {
  return [=](ScratchClient& c) {
    const std::string target = outsideFolder() + "/" + name + std::to_string(::getpid());
    std::filesystem::copy_file(c.path(name), target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(c.path(name));
    std::filesystem::create_symlink(target, c.path(name));
  };
}

// Both record files moved into a folder of the client's folder, links left
// in their places.
void movedWithin(ScratchClient& c) {
  std::filesystem::create_directory(c.path("kept"));
  for (const char* name : {"CLIENT.FOR", "CLIENT.CLI"}) {
    std::filesystem::rename(c.path(name), c.path(std::string("kept/") + name));
    std::filesystem::create_symlink(std::string("kept/") + name, c.path(name));
  }
}

std::function<void(ScratchClient&)> withFileSize(const std::string& name, std::uintmax_t size) {
  return [=](ScratchClient& c) { std::filesystem::resize_file(c.path(name), size); };
}

const DamagedInput kDamages[] = {
    {.name = "no directory", .touches = Touches::directory,
     .damage = anyModule(withoutFile("CLIENT.FOR")), .comes = Comes::toNoEntry},
    {.name = "empty directory", .touches = Touches::directory,
     .damage = anyModule([](ScratchClient& c) { c.writeFile("CLIENT.FOR", ""); }), .comes = Comes::toNoEntry},
    {.name = "other codes only", .touches = Touches::directory,
     .damage = directoryOfEntries("4",
                                  [](const std::string& code) {
                                    return std::vector{entry(lowerCase(code), "1", "3", "0"),
                                                       entry(code.substr(0, 2) + "X", "1", "3", "0"),
                                                       entry("ZZZ", "1", "3", "0")};
                                  }),
     .comes = Comes::toNoEntry},
    {.name = "entry beyond directorySize", .touches = Touches::directory,
     .damage = directoryOfEntries("1", [](const std::string& code) { return std::vector{entry(code, "1", "3", "0")}; }),
     .comes = Comes::toNoEntry},
    // The find reads on past an entry of another form, into what is not there.
    {.name = "directory shorter than its size", .touches = Touches::directory,
     .damage = anyModule(withDirectory("5", {entry("ZZZ", "1", "3", "0")})),
     .comes = Comes::toAReadError, .error = 62},
    {.name = "letters in the record number", .touches = Touches::directory,
     .damage = directoryOfEntries("2", [](const std::string& code) { return std::vector{entry(code, "1", "ABC", "0")}; }),
     .comes = Comes::toAReadError, .error = 63},
    {.name = "data record 0", .touches = Touches::directory,
     .damage = directoryOfEntries("2", [](const std::string& code) { return std::vector{entry(code, "1", "0", "0")}; }),
     .comes = Comes::toAReadError, .error = 63},
    {.name = "data record past the end", .touches = Touches::directory,
     .damage = directoryOfEntries("2", [](const std::string& code) { return std::vector{entry(code, "1", "99", "0")}; }),
     .comes = Comes::toAReadError, .error = 62},
    {.name = "form record one byte short", .touches = Touches::formRecord,
     .damage = anyModule(withReturnDataCutTo(512 * 2 + 511)), .comes = Comes::toAReadError, .error = 62},
    {.name = "return data missing", .touches = Touches::returnData,
     .damage = anyModule(withoutFile("CLIENT.CLI")), .comes = Comes::toAReadError, .error = 53},
    {.name = "chain that loops", .touches = Touches::directory,
     .damage = directoryOfEntries("3",
                                  [](const std::string& code) {
                                    return std::vector{entry(code, "1", "3", "3"), entry(code, "2", "3", "2")};
                                  }),
     .comes = Comes::toALoopedChain},
    // A client file is a regular file of no more than the format holds,
    // inside the client's folder; anything else is refused before a read.
    {.name = "directory is a pipe", .touches = Touches::directory,
     .damage = anyModule(replaced("CLIENT.FOR", makePipe)), .comes = Comes::toAReadError, .error = 75},
    {.name = "return data is a pipe", .touches = Touches::returnData,
     .damage = anyModule(replaced("CLIENT.CLI", makePipe)), .comes = Comes::toAReadError, .error = 75},
    {.name = "return data is a link to an endless device", .touches = Touches::returnData,
     .damage = anyModule(replaced("CLIENT.CLI",
                                  [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); })),
     .comes = Comes::toAReadError, .error = 75},
    {.name = "directory is a link that leads out of the client's folder", .touches = Touches::directory,
     .damage = anyModule(movedOut("CLIENT.FOR")), .comes = Comes::toAReadError, .error = 75},
    {.name = "return data is a link that leads out of the client's folder", .touches = Touches::returnData,
     .damage = anyModule(movedOut("CLIENT.CLI")), .comes = Comes::toAReadError, .error = 75},
    {.name = "return data larger than 999 records and a partial one", .touches = Touches::returnData,
     .damage = anyModule(withFileSize("CLIENT.CLI", 1000 * 512)), .comes = Comes::toAReadError, .error = 75},
    {.name = "return data of 999 records and a partial one", .touches = Touches::nothing,
     .damage = anyModule(withFileSize("CLIENT.CLI", 1000 * 512 - 1)), .comes = Comes::toItsForm},
    {.name = "client files that are links inside the client's folder", .touches = Touches::nothing,
     .damage = anyModule(movedWithin), .comes = Comes::toItsForm},
    {.name = "files named in other letter cases", .touches = Touches::nothing,
     .damage = anyModule(withFileNamesInOtherCases()), .comes = Comes::toItsForm},
    {.name = "printer missing", .touches = Touches::nothing, .damage = anyModule([](ScratchClient&) {}),
     .device = "LPT9:", .comes = Comes::toItsForm},
    {.name = "no entry and printer missing", .touches = Touches::directory,
     .damage = anyModule(withoutFile("CLIENT.FOR")), .device = "LPT9:", .comes = Comes::toNoEntry},
    {.name = "bad record and printer missing", .touches = Touches::directory,
     .damage = directoryOfEntries("2", [](const std::string& code) { return std::vector{entry(code, "1", "99", "0")}; }),
     .device = "LPT9:", .comes = Comes::toAReadError, .error = 62},
};

const char* messageOf(int error) {
  switch (error) {
    case 9: return "Subscript out of range";
    case 53: return "File not found";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 68: return "Device unavailable";
    case 75: return "Path/File access error";
  }
  return "?";
}

// What a module must make of a damage.
struct Outcome {
  int error = 0;  // the report's number; 0: a quiet run
  bool outputExists = false;
  enum class Printed { nothing, closingText, itsForm, aPageOfItsOwn } printed = Printed::nothing;
};

Outcome outcomeOf(const DamagedInput& damage, const RegisteredModule& module, const ModuleFacts& facts) {
  const bool hasCode = !module.formCode().empty();
  bool reads = true;
  switch (damage.touches) {
    case Touches::directory:
    case Touches::formRecord: reads = hasCode; break;
    case Touches::returnData: reads = hasCode || facts.readsReturnDataWithoutFormCode; break;
    case Touches::nothing: break;
  }
  Comes comes = reads ? damage.comes : Comes::toItsForm;
  int error = damage.error;
  if (comes == Comes::toALoopedChain) {
    switch (facts.loopingChain) {
      case LoopingChain::readOnce: comes = Comes::toItsForm; break;
      case LoopingChain::readItsOwnWay:
        return {.outputExists = true, .printed = Outcome::Printed::aPageOfItsOwn};
      case LoopingChain::overrunsItsTable: comes = Comes::toAReadError; error = 9; break;
    }
  }
  const bool opensFirst = module.form->outputOpening == OutputOpening::atStartUp;
  if (std::string_view(damage.device) == "LPT9:") {
    // The device that fails to open is reported when it is opened: before
    // the find, or after a read that found and read the form.
    if (comes == Comes::toItsForm || opensFirst) return {.error = 68};
    return {.error = comes == Comes::toAReadError ? error : 0};
  }
  switch (comes) {
    case Comes::toItsForm: return {.outputExists = true, .printed = Outcome::Printed::itsForm};
    case Comes::toAReadError:
      return {.error = error, .outputExists = opensFirst, .printed = Outcome::Printed::closingText};
    default: return {.outputExists = opensFirst, .printed = Outcome::Printed::closingText};
  }
}

class DamagedInputTest : public ::testing::TestWithParam<const RegisteredModule*> {};

TEST_P(DamagedInputTest, EndsInAReportOrTheQuietOutcomeAndChangesNoClientFile) {
  const RegisteredModule& module = *GetParam();
  const ModuleFacts facts = factsOf(module);
  const std::string program(module.identity.name);
  const nlohmann::json description = sample(std::string(module.sample));
  std::string page;
  {
    ScratchClient client;
    client.write(description);
    page = client.run(program, client.state()).printed;
    ASSERT_FALSE(page.empty());
  }
  std::vector<DamageCase> cases;
  std::vector<Outcome> outcomes;
  for (const DamagedInput& damage : kDamages) {
    const Outcome outcome = outcomeOf(damage, module, facts);
    const bool printsSomething = outcome.printed == Outcome::Printed::itsForm ||
                                 outcome.printed == Outcome::Printed::aPageOfItsOwn ||
                                 (outcome.printed == Outcome::Printed::closingText && !facts.closingText.empty());
    const std::string code(module.formCode());
    cases.push_back({.name = damage.name,
                     .damage = [&damage, code](ScratchClient& c) { damage.damage(c, code); },
                     .device = damage.device,
                     .reportText = outcome.error ? reportLine(program, outcome.error, 0, messageOf(outcome.error)) : "",
                     .output = !outcome.outputExists ? Output::none
                               : printsSomething     ? Output::printed
                                                     : Output::empty});
    outcomes.push_back(outcome);
  }
  checkDamageCases(program, description, cases, [&](const DamageCase& test, const ModuleResult& result) {
    const Outcome& outcome = outcomes[static_cast<std::size_t>(&test - cases.data())];
    if (outcome.printed == Outcome::Printed::itsForm) {
      EXPECT_EQ(result.printed, page) << firstDifference(page, result.printed);
    } else if (outcome.outputExists && outcome.printed != Outcome::Printed::aPageOfItsOwn) {
      // Ended before the print step, or found nothing to print.
      EXPECT_EQ(result.printed, facts.closingText);
      const InstanceCounting counting = module.form->instanceCounting;
      if (counting == InstanceCounting::lastInstanceNumber ||
          counting == InstanceCounting::lastInstanceNumberOnceRead) {
        EXPECT_EQ(result.state.instanceCount, 1);
        EXPECT_EQ(result.state.entryIndex, 1);
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Modules, DamagedInputTest, ::testing::ValuesIn(everyModule()),
                         [](const auto& paramInfo) { return nameOf(paramInfo.param); });

}  // namespace
}  // namespace qz
