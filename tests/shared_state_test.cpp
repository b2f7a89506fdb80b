// The state file: every variable and every byte survives, the main module's
// own keys are kept, and the file is replaced whole.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "errors/run_time_error.h"
#include "state/shared_state.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::ScratchClient;

// Sends a state through text and back with values at the edges of each type, then compares member
// by member.
TEST(SharedStateTest, EveryVariableAndEveryByteSurvivesARoundTrip) {
  SharedState state;
  std::string allBytes;
  // The counter is an int because a char could not reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  state.clientBaseName = "C:\\TAX\\SMITH";
  state.returnNames = allBytes;
  // The literal before E is split because a hex escape takes every hex digit that follows, and E
  // is one.
  state.printerCodes = {"\x1b@", "\x1b" "E", "\x1b-1", "\x1b-0", "", "\xFF", "\x0f", "\x12"};
  state.runMode = -32768;
  state.instanceCount = 32767;
  // 23.5 and -0.25 are exact in binary, so plain equality holds for them. The -0.01 below is not
  // exact, and comes back equal only if enough digits are written.
  state.messageBoxRow = 23.5f;
  state.messageBoxColumn = -0.25f;
  state.returnLineValues = {{1, 1234.5}, {76, -0.01}};
  // menuChoice is no variable of the state, so its value travels as JSON text, which must come
  // back character for character.
  state.otherKeys["menuChoice"] = "[1,{\"a\":null}]";
  state.tipModuleMarker = 2;

  SharedState back = parseSharedState(serializeSharedState(state), "test");
  EXPECT_EQ(back.clientBaseName, state.clientBaseName);
  EXPECT_EQ(back.returnNames, allBytes);
  EXPECT_EQ(back.printerCodes, state.printerCodes);
  EXPECT_EQ(back.runMode, -32768);
  EXPECT_EQ(back.instanceCount, 32767);
  EXPECT_EQ(back.messageBoxRow, 23.5f);
  EXPECT_EQ(back.messageBoxColumn, -0.25f);
  EXPECT_EQ(back.returnLineValues, state.returnLineValues);
  EXPECT_EQ(back.otherKeys, state.otherKeys);
  EXPECT_EQ(back.tipModuleMarker, 2);
  // Comparing the two texts also covers the variables not compared one by one above.
  EXPECT_EQ(serializeSharedState(back), serializeSharedState(state));
}

TEST(SharedStateTest, MissingVariablesStartEmptyAndTextsAreCp437) {
  SharedState state = parseSharedState(R"({"returnNames": "│ Jo \u001b"})", "test");
  EXPECT_EQ(state.returnNames, "\xB3 Jo \x1b");
  EXPECT_EQ(state.runMode, 0);
  EXPECT_EQ(state.outputDevice, "");
  EXPECT_EQ(state.returnLineValue(5), 0.0);
}

TEST(SharedStateTest, ProblemsNameTheFileAndTheVariable) {
  // The second text of each pair must appear in the message: the variable, with the line number
  // after a dot for a value inside returnLineValues, or the number as written when it is too large
  // for a double.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"returnLineValues": {"x1": 2}})", "returnLineValues"},
      {R"({"returnLineValues": {"1": "2"}})", "returnLineValues.1"},
      {R"({"returnLineValues": {"1": 1e400}})", "1e400"},  // beyond the double range
      {R"({"messageBoxRow": 1e300})", "messageBoxRow"},
      {R"({"entryIndex": -40000})", "entryIndex"},
      {R"({"keyPressed": 13})", "keyPressed"},
  };
  for (const auto& [text, variable] : cases) {
    try {
      parseSharedState(text, "state.json");
      // ADD_FAILURE records the failure without throwing, so the remaining cases still run.
      ADD_FAILURE() << text << " was accepted";
    } catch (const StateFileError& problem) {
      std::string what = problem.what();
      EXPECT_NE(what.find("state.json"), std::string::npos) << what;
      EXPECT_NE(what.find(variable), std::string::npos) << what;
    }
  }
}

TEST(SharedStateTest, Int16VariablesTakeExactlyTheirRange) {
  // 32767.0 passes because its value is whole; the spelling with a fraction does not matter.
  const std::pair<const char*, int> accepted[] = {{"32767", 32767}, {"-32768", -32768}, {"32767.0", 32767}};
  for (const auto& [number, value] : accepted) {
    SCOPED_TRACE(number);
    SharedState state = parseSharedState(std::string(R"({"instanceCount": )") + number + "}", "s");
    EXPECT_EQ(state.instanceCount, value);
  }
  // A bare cast would turn 65535 into -1 and 1.5 into 1; the reader must refuse them instead. The
  // numbers are spliced in as text so that the parser sees this exact spelling.
  for (const char* number : {"32768", "-32769", "65535", "1.5", "1e10"}) {
    SCOPED_TRACE(number);
    EXPECT_THROW(parseSharedState(std::string(R"({"instanceCount": )") + number + "}", "s"), StateFileError);
  }
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no set order, so the names are sorted; callers compare them with
  // lists in sorted order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SharedStateTest, AWriteThatFailsLeavesTheOldFileWholeAndNoTemporary) {
  ScratchClient client;
  const std::string path = client.path("qzstate.json");
  SharedState old;
  old.returnModule = "QZMAIN";
  saveSharedState(path, old);
  const std::string before = client.readFile("qzstate.json");
  SharedState next;
  next.returnModule = "QZP2210";
  // No file may grow past 16 bytes: the new state cannot be written whole.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ would by default kill the test process; ignored, it lets the write fail with EFBIG
  // instead.
  auto previous = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit goes down, since an unprivileged process could not raise a lowered hard
  // limit again.
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit binds the whole process, so the message is just kept here and checked once the old
  // limit and signal handler are back.
  std::string problem;
  try {
    saveSharedState(path, next);
  } catch (const StateFileError& error) {
    problem = error.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  // The system's reason in the message shows that the size limit, and nothing else, stopped the
  // write.
  EXPECT_EQ(problem, "cannot write state file " + path + " (" + std::strerror(EFBIG) + ")");
  EXPECT_EQ(client.readFile("qzstate.json"), before);
  EXPECT_EQ(namesIn(client.folder()), std::vector<std::string>{"qzstate.json"});

  // Root is not held back by folder permissions, so the case would prove nothing there.
  if (::geteuid() != 0) {
    // A folder that takes no new file: the old file stays as it was.
    ::chmod(client.folder().c_str(), 0555);
    // The old file itself can still be written in a read-only folder. A save that wrote in place
    // would succeed here, so the throw shows that a new file beside it is needed.
    EXPECT_THROW(saveSharedState(path, next), StateFileError);
    ::chmod(client.folder().c_str(), 0755);
    EXPECT_EQ(client.readFile("qzstate.json"), before);
  }
}

// The state holds names and identifying numbers: its temporary file is
// never a file someone planted or linked, and the file keeps its mode.
TEST(SharedStateTest, SavingWritesThroughNoPlantedLinkAndKeepsTheMode) {
  ScratchClient client;
  const std::string path = client.path("qzstate.json");
  client.writeFile("victim", "untouched");
  // Where the temporary file used to be, and what a guess might try.
  for (const std::string& name : {"qzstate.json.tmp" + std::to_string(::getpid()),
                                  ".qzstate.json.new." + std::to_string(::getpid())})
    std::filesystem::create_symlink(client.path("victim"), client.path(name));
  SharedState state;
  state.taxpayerSsn = "123-45-6789";
  saveSharedState(path, state);
  // The mode is narrowed between two saves: the second puts a new file in place, which must take
  // over 0600 from the one it replaces.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  state.taxpayerSsn = "987-65-4321";
  saveSharedState(path, state);
  EXPECT_EQ(client.readFile("victim"), "untouched");
  EXPECT_EQ(loadSharedState(path).taxpayerSsn, "987-65-4321");
  struct stat info {};
  // lstat looks at the path itself; stat would follow a link and report its target as a regular
  // file.
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
  // sticky.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(namesIn(client.folder()).size(), 4u);  // the state, the victim, the two links
}

// What a killed state write left beside the state is removed by the next
// write there; a running writer's file, and files of other names, stay.
TEST(SharedStateTest, TheNextWriteRemovesTheLeftoversOfDeadWriters) {
  ScratchClient client;
  // Gets the number of a process that has surely ended: the child leaves at once, by _exit so that
  // it does not run the parent's exit handlers or flush its buffers. The wait matters too, as an
  // ended child keeps its process number until it is collected.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  const std::string random = "0123456789abcdef";
  const std::string deadLeftover = ".qzstate.json.new." + std::to_string(dead) + "." + random;
  // The parent process is running and is not this test, so its number stands for another writer
  // still at work.
  const std::string liveWriter = ".qzstate.json.new." + std::to_string(::getppid()) + "." + random;
  // Each of these misses one part of the pattern: the first has no process number, the second
  // belongs to another state file though its writer is dead, the third is a client file.
  const std::vector<std::string> others = {".qzstate.json.new.junk", ".other.json.new." + std::to_string(dead) + "." + random,
                                           "CLIENT.CLI"};
  for (const std::string& name : others) client.writeFile(name, "keep");
  client.writeFile(deadLeftover, "{\"taxpayerSsn\": \"123-45-6789\"");
  client.writeFile(liveWriter, "being written");
  saveSharedState(client.path("qzstate.json"), SharedState{});
  std::vector<std::string> expected = others;
  expected.push_back(liveWriter);
  expected.push_back("qzstate.json");
  std::sort(expected.begin(), expected.end());
  // Of all the files made above just the dead writer's is gone, and the new state has joined them.
  EXPECT_EQ(namesIn(client.folder()), expected);
}

// Whatever stands at the state's path, a save ends as a rename would: the
// new state in place of a file or a link (the link's file untouched), a
// folder refused and left, and no temporary file beside it either way.
TEST(SharedStateTest, SavingTakesThePlaceOfWhatStandsThereAsARenameWould) {
  enum class There { nothing, file, link, folder };
  for (There there : {There::nothing, There::file, There::link, There::folder}) {
    SCOPED_TRACE(static_cast<int>(there));
    // A new folder for each case, so that the closing list of names sees nothing from the case
    // before.
    ScratchClient client;
    const std::string path = client.path("qzstate.json");
    client.writeFile("other", "untouched");
    if (there == There::file) client.writeFile("qzstate.json", "{}");
    if (there == There::link) std::filesystem::create_symlink(client.path("other"), path);
    if (there == There::folder) std::filesystem::create_directory(path);
    SharedState state;
    state.taxpayerSsn = "123-45-6789";
    if (there == There::folder) {
      EXPECT_THROW(saveSharedState(path, state), StateFileError);
      EXPECT_TRUE(std::filesystem::is_directory(path));
    } else {
      saveSharedState(path, state);
      // Had the save followed the link, the link would still stand and the state would have gone
      // into "other".
      EXPECT_FALSE(std::filesystem::is_symlink(path));
      EXPECT_EQ(loadSharedState(path).taxpayerSsn, "123-45-6789");
    }
    EXPECT_EQ(client.readFile("other"), "untouched");
    // The same two names hold in all four cases: the path is filled by the save, or still by the
    // refused folder.
    EXPECT_EQ(namesIn(client.folder()), (std::vector<std::string>{"other", "qzstate.json"}));
  }
}

TEST(SharedStateTest, SavingReplacesTheFileWholeAndLeavesNoTemporary) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "qzstate_save_test";
  // The folder's name is fixed, so what an interrupted earlier run left there must go first.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  std::string path = (folder / "qzstate.json").string();
  SharedState state;
  state.returnModule = "QZMAIN";
  saveSharedState(path, state);
  state.returnModule = "";
  saveSharedState(path, state);
  EXPECT_EQ(loadSharedState(path).returnModule, "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
  // A save does not create missing folders on its way; it reports the failure.
  EXPECT_THROW(saveSharedState((folder / "no" / "such.json").string(), state), StateFileError);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// Copies one variable at a time into a fresh state and compares the whole serialized result, so a
// copy that misses its variable or touches a second one shows up.
TEST(SharedStateTest, EveryVariableOfTheFileHasARoleAndCopiesAlone) {
  SharedState from;
  from.taxpayerSsn = "123-45-6789";
  from.outputDevice = "LPT1:";
  from.instanceCount = 4;
  from.printerCodes[wideLineOn] = "\x0f";
  from.returnLineValues = {{38, 1.5}};
  const nlohmann::json full = nlohmann::json::parse(serializeSharedState(from));
  // Gives the expected value of each variable not copied. The lookup below needs every key
  // present, since reading a missing key of a const JSON object is undefined.
  const nlohmann::json empty = nlohmann::json::parse(serializeSharedState(SharedState{}));
  for (auto it = full.begin(); it != full.end(); ++it) {
    SCOPED_TRACE(it.key());
    EXPECT_TRUE(variableRole(it.key()));
    SharedState to;
    ASSERT_TRUE(copyVariable(it.key(), from, to));
    nlohmann::json copied = nlohmann::json::parse(serializeSharedState(to));
    for (auto other = copied.begin(); other != copied.end(); ++other)
      EXPECT_EQ(other.value(), other.key() == it.key() ? it.value() : empty[other.key()]);
  }
  SharedState to;
  // A key outside the state's own variables has no role and is not copied, even though the state
  // file may carry it.
  EXPECT_FALSE(copyVariable("menuChoice", from, to));
  EXPECT_FALSE(variableRole("menuChoice"));
  EXPECT_EQ(variableRole("taxpayerSsn"), VariableRole::mainModuleInput);
  EXPECT_EQ(variableRole("outputDevice"), VariableRole::runSetUp);
  EXPECT_EQ(variableRole("instanceCount"), VariableRole::moduleWorking);
}

// The kind said of each variable is the one, of the four, that the state
// file's reader takes for it.
TEST(SharedStateTest, EveryVariableTakesTheKindSaidOfIt) {
  // One smallest valid value for each kind. The four differ in JSON type (string, number, array,
  // object), so a variable can accept just one of them; the array needs its eight entries to pass
  // as printer codes.
  const std::vector<std::pair<VariableKind, nlohmann::json>> samples = {
      {VariableKind::text, ""},
      {VariableKind::number, 0},
      {VariableKind::printerCodes, nlohmann::json::array({"", "", "", "", "", "", "", ""})},
      {VariableKind::lineValues, nlohmann::json::object()},
  };
  const nlohmann::json all = nlohmann::json::parse(serializeSharedState(SharedState{}));
  for (auto it = all.begin(); it != all.end(); ++it) {
    SCOPED_TRACE(it.key());
    const std::optional<VariableKind> kind = variableKind(it.key());
    ASSERT_TRUE(kind);
    for (const auto& [sampleKind, value] : samples) {
      // The inner pair begins with a string, so the braces build an object with one key, not an
      // array.
      const std::string text = nlohmann::json{{it.key(), value}}.dump();
      if (sampleKind == *kind) EXPECT_NO_THROW(parseSharedState(text, "t"));
      else EXPECT_THROW(parseSharedState(text, "t"), StateFileError);
    }
  }
  EXPECT_FALSE(variableKind("menuChoice"));
}

}  // namespace
}  // namespace qz
