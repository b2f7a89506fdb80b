/*
 * Builds the input of the module tests and checks what a run leaves behind. A client description
 * is read from the samples or given as JSON, written to a scratch client and run, and the printed
 * text is then cut into lines or searched. Damage to client files is passed around as functions,
 * since it has to happen after the good files are written and before the module starts. Directory
 * files are put together from text records of 32 bytes.
 */
#include "tests/support/fixtures.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace qz::testing {

nlohmann::json sample(const std::string& fileName) {
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/samples/" + fileName);
  // A sample that cannot be opened ends in a parse error here, not in an empty client.
  return nlohmann::json::parse(in);
}

nlohmann::json sampleWith(const std::string& fileName, const nlohmann::json& fields) {
  nlohmann::json client = sample(fileName);
  // Fields of the same name are replaced, new ones added and the rest left alone, in the first
  // form only.
  client["forms"][0]["fields"].update(fields);
  return client;
}

SharedState visibleWideLines(SharedState state, const std::string& on, const std::string& off) {
  state.printerCodes[wideLineOn] = on;
  state.printerCodes[wideLineOff] = off;
  return state;
}

ModuleResult runFresh(const std::string& program, const nlohmann::json& description,
                      SharedState (*adjust)(SharedState)) {
  ScratchClient client;
  client.write(description);
  SharedState state = client.state();
  if (adjust) state = adjust(state);
  return client.run(program, state);
}

void checkFooterCases(const std::string& program, const nlohmann::json& description,
                      const std::string& ruleRow, RuleRow which, FooterExtent extent,
                      const std::vector<FooterCase>& cases) {
  for (const FooterCase& test : cases) {
    SCOPED_TRACE(std::string("wideLineOn \"") + test.on + "\"");
    ScratchClient client;
    client.write(description);
    SharedState state = client.state();
    state.printerCodes[wideLineOn] = test.on;
    state.printerCodes[wideLineOff] = test.off;
    const ModuleResult result = client.run(program, state);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    const std::size_t at = which == RuleRow::first ? result.printed.find(ruleRow) : result.printed.rfind(ruleRow);
    ASSERT_NE(at, std::string::npos);
    // The position has been checked above: added to npos, the row's size would wrap round to a
    // wrong place.
    const std::string after = result.printed.substr(at + ruleRow.size());
    // Without toTheEnd, the text after the row need only begin with the expected one.
    EXPECT_EQ(extent == FooterExtent::toTheEnd ? after : after.substr(0, test.expected.size()), test.expected);
  }
}

std::vector<std::string> linesOf(const std::string& printed) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\r\n\f" gives "a" and "\f". What follows the last pair is kept even when empty, so the
  // result has at least one element.
  for (std::size_t end; (end = printed.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(printed.substr(start, end - start));
  lines.push_back(printed.substr(start));
  return lines;
}

std::string cp437(const char* utf8) { return utf8ToCp437(utf8).value(); }

std::string bytesOf(const std::string& path) {
  // Binary mode keeps the CR LF pairs as they are. A missing file reads as "", so checkDamageCases
  // sees a deleted file as changed unless it was empty.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string directoryRecord(const std::string& code, const std::string& instance,
                            const std::string& dataRecord, const std::string& next) {
  auto field = [](std::string text, std::size_t width) {
    // This also cuts: a value longer than its three characters loses its end, and the record stays
    // 32 bytes long.
    text.resize(width, ' ');
    return text;
  };
  return field(code, 3) + std::string(6, ' ') + field(instance, 3) + field(dataRecord, 3) +
         field(next, 3) + std::string(14, ' ');
}

std::string directoryOf(const std::string& size, const std::vector<std::string>& entries) {
  // Record 1 holds the size in the instance field, so the entries start at record 2. The size is
  // not worked out from the entries, which lets a test give one that does not match.
  std::string file = directoryRecord("", size, "", "");
  for (const std::string& entry : entries) file += entry;
  return file;
}

std::function<void(ScratchClient&)> withDirectory(const std::string& size,
                                                  const std::vector<std::string>& entries) {
  // The arguments are captured by copy, because the damage is done long after this call has
  // returned.
  return [=](ScratchClient& c) { c.writeFile("CLIENT.FOR", directoryOf(size, entries)); };
}

std::function<void(ScratchClient&)> withoutFile(const std::string& name) {
  return [=](ScratchClient& c) { std::filesystem::remove(c.path(name)); };
}

std::function<void(ScratchClient&)> withReturnDataCutTo(std::size_t length) {
  return [=](ScratchClient& c) { c.writeFile("CLIENT.CLI", c.readFile("CLIENT.CLI").substr(0, length)); };
}

std::function<void(ScratchClient&)> withFileNamesInOtherCases() {
  return [](ScratchClient& c) {
    std::filesystem::rename(c.path("CLIENT.FOR"), c.path("client.for"));
    std::filesystem::rename(c.path("CLIENT.CLI"), c.path("Client.Cli"));
  };
}

void checkDamageCases(const std::string& program, const nlohmann::json& description,
                      const std::vector<DamageCase>& cases,
                      const std::function<void(const DamageCase&, const ModuleResult&)>& more) {
  for (const DamageCase& test : cases) {
    SCOPED_TRACE(test.name);
    ScratchClient client;
    client.write(description);
    client.writeFile("devices.json", R"({"LPT1:": "out.prn"})");
    test.damage(client);
    // Filled after the damage, so that the damage itself does not count as a change by the module.
    std::map<std::string, std::string> before;
    // A pipe or a device in a file's place is not read: it would wait or
    // never end.
    for (const auto& file : std::filesystem::directory_iterator(client.folder()))
      if (file.is_regular_file()) before[file.path().filename()] = bytesOf(file.path());
    SharedState state = client.state();
    state.outputDevice = test.device;
    ModuleResult result =
        client.runWithStateText(program, serializeSharedState(state), "QZDEVICES=devices.json");
    // Run by hand: a report shows in the exit status.
    EXPECT_EQ(result.exitStatus, test.reportText.empty() ? 0 : 1) << result.errors;
    // Existence and content are checked apart, because an output file can be created and stay
    // empty.
    EXPECT_EQ(result.outputExists, test.output != Output::none);
    EXPECT_EQ(!result.printed.empty(), test.output == Output::printed);
    if (!test.reportText.empty()) {
      EXPECT_NE(result.errors.find(test.reportText), std::string::npos) << result.errors;
    } else {
      EXPECT_EQ(result.errors, "");
    }
    EXPECT_EQ(result.state.moduleName, program);
    for (const auto& [name, bytes] : before)
      if (name != "qzstate.json" && name != "out.prn" && name != "stderr.txt") {
        EXPECT_EQ(bytesOf(client.path(name)), bytes) << name << " changed";
      }
    if (more) more(test, result);
  }
}

}  // namespace qz::testing
