// Small fixtures the module tests share: the samples, hand-made directory
// records, and the printed page cut into lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "state/shared_state.h"
#include "tests/support/module_run.h"

namespace qz::testing {

// A description from samples/, by file name ("quill.json").
nlohmann::json sample(const std::string& fileName);

// The sample with some fields of its first form's record changed.
nlohmann::json sampleWith(const std::string& fileName, const nlohmann::json& fields);

// The state with visible wide-line texts, so their places show on a page.
SharedState visibleWideLines(SharedState state, const std::string& on = "<W>",
                             const std::string& off = "</W>");

// `program` run for a fresh client written from `description`, on the
// client's state as `adjust` changes it (none: as it is).
ModuleResult runFresh(const std::string& program, const nlohmann::json& description,
                      SharedState (*adjust)(SharedState) = nullptr);

// A footer in wide print, framed by the wide-line texts of a case: what the
// page holds after a rule row above the footer.
struct FooterCase {
  const char* on;        // wideLineOn
  const char* off;       // wideLineOff
  std::string expected;  // what follows the rule row
};
enum class RuleRow { first, last };  // which occurrence of the rule row
enum class FooterExtent {
  toTheEnd,             // expected is the rest of the page
  asLongAsExpected,     // expected is what follows, that many bytes
};
// Runs `program` on a fresh client from `description` for each case, with
// the case's wide-line texts, and checks what follows `ruleRow`.
void checkFooterCases(const std::string& program, const nlohmann::json& description,
                      const std::string& ruleRow, RuleRow which, FooterExtent extent,
                      const std::vector<FooterCase>& cases);

// The printed lines without their CR LF; the last element is what follows
// the last line end (the form feed, or a footer with it).
std::vector<std::string> linesOf(const std::string& printed);

// UTF-8 text as the printer's CP437 bytes.
std::string cp437(const char* utf8);

// The bytes of a file ("" when it cannot be read).
std::string bytesOf(const std::string& path);

// A 32-byte directory record with its digit fields written as given
// (left-aligned in their three columns).
std::string directoryRecord(const std::string& code, const std::string& instance,
                            const std::string& dataRecord, const std::string& next);

// A directory: the header holding directorySize, then the entries.
std::string directoryOf(const std::string& size, const std::vector<std::string>& entries);

// What a run leaves in the output device.
enum class Output {
  none,     // never opened (or failed to open)
  empty,    // opened, nothing written
  printed,  // something written
};

// A client's files damaged one way, and what the module must make of it.
struct DamageCase {
  const char* name;
  std::function<void(ScratchClient&)> damage;
  const char* device = "out.prn";  // or "LPT9:", a printer the device table lacks
  std::string reportText = "";     // the report's line (see reportLine); "" when the run is quiet
  Output output = Output::empty;
};

// Damages: the directory replaced, a file removed, the return data cut.
std::function<void(ScratchClient&)> withDirectory(const std::string& size,
                                                  const std::vector<std::string>& entries);
std::function<void(ScratchClient&)> withoutFile(const std::string& name);
std::function<void(ScratchClient&)> withReturnDataCutTo(std::size_t length);
std::function<void(ScratchClient&)> withFileNamesInOtherCases();

// Runs each case on a fresh client written from `description`, with the
// device table {"LPT1:": "out.prn"}, and checks the exit status, the output,
// the report (or the silence) and that no client file changed. `more` adds a
// module's own checks.
void checkDamageCases(const std::string& program, const nlohmann::json& description,
                      const std::vector<DamageCase>& cases,
                      const std::function<void(const DamageCase&, const ModuleResult&)>& more = {});

}  // namespace qz::testing
