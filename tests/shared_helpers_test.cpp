// The small helpers every layer shares: a path's folder and name, letter
// case, lists, the one bounded whole-file read, the write-all loop, the one
// rule for an output that would write an input, and the signal scope.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "description/file_kinds.h"
#include "platform/files.h"
#include "platform/path_names.h"
#include "platform/same_file.h"
#include "platform/signal_scope.h"
#include "platform/text_case.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::ScratchClient;

TEST(SharedHelpersTest, APathsFolderAndNameAgreeAtTheEdges) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* beside;  // of "x"
  };
  const Case cases[] = {
      {"a/b/c", "a/b", "c", "a/b/x"}, {"c", ".", "c", "x"},     {"/c", "/", "c", "/x"},
      {"a/b/", "a/b", "", "a/b/x"},   {"./c", ".", "c", "./x"}, {"", ".", "", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(folderOf(c.path), c.folder);
    EXPECT_EQ(nameOf(c.path), c.name);
    EXPECT_EQ(besideOf(c.path, "x"), c.beside);
  }
}

TEST(SharedHelpersTest, LetterCaseFoldsAsciiOnlyAndListsJoinOnce) {
  EXPECT_EQ(lowerCase("QZP2210.Cli \xC9"), "qzp2210.cli \xC9");  // a byte above 127 stays
  EXPECT_EQ(upperCase("qzpw2"), "QZPW2");
  EXPECT_TRUE(equalIgnoringCase("Quill.CLI", "quill.cli"));
  EXPECT_FALSE(equalIgnoringCase("quill.cli", "quill.cl"));
  EXPECT_TRUE(endsWithIgnoringCase("page.PDF", ".pdf"));
  EXPECT_FALSE(endsWithIgnoringCase("pdf", ".pdf"));
  EXPECT_EQ(joined({"a", "b", "c"}), "a, b, c");
  EXPECT_EQ(joined({}), "");
  std::string list;
  for (const char* form : {"Form 2210", "Form 3800"}) appendListed(list, form, " and ");
  EXPECT_EQ(list, "Form 2210 and Form 3800");
}

TEST(SharedHelpersTest, AWholeFileReadNeverTakesMoreThanItsBound) {
  ScratchClient client;
  client.writeFile("ten.txt", "0123456789");
  const WholeFile whole = readDataFile(client.path("ten.txt"), 10, false);
  EXPECT_EQ(whole.errorNumber, 0);
  EXPECT_EQ(whole.bytes, "0123456789");

  const WholeFile refused = readDataFile(client.path("ten.txt"), 9, false);
  EXPECT_EQ(refused.errorNumber, 75);
  EXPECT_TRUE(refused.bytes.empty());
  EXPECT_NE(refused.detail.find("is larger than such a file can be"), std::string::npos) << refused.detail;

  const WholeFile cut = readDataFile(client.path("ten.txt"), 4, false, true, Beyond::cut);
  EXPECT_EQ(cut.errorNumber, 0);
  EXPECT_EQ(cut.bytes, "0123");
  EXPECT_TRUE(cut.cut);

  // Found in another letter case, as the modules find a client's files.
  EXPECT_EQ(readDataFile(client.path("TEN.TXT"), 10, false).bytes, "0123456789");
  const WholeFile missing = readDataFile(client.path("none.txt"), 10, false);
  EXPECT_FALSE(missing.opened);
  EXPECT_NE(missing.osError, 0);

  // A pipe is refused without waiting for a writer.
  ASSERT_EQ(::mkfifo(client.path("pipe").c_str(), 0600), 0);
  const WholeFile pipe = readDataFile(client.path("pipe"), 10, false);
  EXPECT_EQ(pipe.errorNumber, 75);
  EXPECT_NE(pipe.detail.find("is not a regular file"), std::string::npos) << pipe.detail;
}

TEST(SharedHelpersTest, AFileNamesItsKindByItsEndingInAnyLetterCase) {
  EXPECT_EQ(kindOfName("SMITH.State.JSON"), FileKind::keptState);
  EXPECT_EQ(kindOfName("smith.json"), FileKind::description);
  EXPECT_EQ(kindOfName("smith.cli"), FileKind::returnData);
  EXPECT_EQ(kindOfName(".json"), std::nullopt);  // no name before the ending
  EXPECT_EQ(kindOfName("smith.txt"), std::nullopt);
}

TEST(SharedHelpersTest, WriteAllTakesEveryByteOrSaysWhy) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string bytes(1000, 'x');
  EXPECT_EQ(writeAll(ends[1], bytes), 0);
  std::string got(2000, '\0');
  EXPECT_EQ(::read(ends[0], got.data(), got.size()), 1000);
  ::close(ends[0]);
  // No reader: the write fails (SIGPIPE ignored, as every program here does).
  struct sigaction quiet{}, old{};
  quiet.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &quiet, &old);
  EXPECT_EQ(writeAll(ends[1], bytes), EPIPE);
  ::sigaction(SIGPIPE, &old, nullptr);
  ::close(ends[1]);
}

// Where printing into `output` would write the client's file: by identity,
// or by a name in another letter case in the same folder, existing or not.
TEST(SharedHelpersTest, AnOutputOnAnInputIsFoundByEitherRule) {
  ScratchClient client;
  client.writeFile("QUILL.CLI", "data");
  std::filesystem::create_directory(client.path("sub"));
  std::filesystem::create_symlink(client.path("QUILL.CLI"), client.path("link.prn"));
  struct Case {
    const char* output;
    const char* input;
    bool writes;
  };
  const Case cases[] = {
      {"QUILL.CLI", "QUILL.CLI", true},  {"link.prn", "QUILL.CLI", true}, {"quill.cli", "QUILL.CLI", true},
      {"quill.cli", "quill.cli", true},  {"new.prn", "QUILL.CLI", false}, {"sub/quill.cli", "QUILL.CLI", false},
      {"NEW.FOR", "new.for", true},  // neither exists yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " / " + c.input);
    EXPECT_EQ(outputWouldWrite(client.path(c.output), client.path(c.input)), c.writes);
  }
  EXPECT_TRUE(outputWouldWrite(client.folder() + "/./sub/../quill.cli", client.path("QUILL.CLI")));
}

std::atomic<int> reactions{0};
void countReaction(int, bool) { reactions.fetch_add(1); }

int outerCaught = 0;
void outerHandler(int signalNumber) { outerCaught = signalNumber; }

TEST(SharedHelpersTest, ASignalScopeKeepsTheFirstAndPutsTheOldHandlerBack) {
  struct sigaction outer{}, saved1{}, saved2{};
  outer.sa_handler = outerHandler;
  ::sigemptyset(&outer.sa_mask);
  ::sigaction(SIGUSR1, &outer, &saved1);
  ::sigaction(SIGUSR2, &outer, &saved2);
  reactions = 0;
  {
    const SignalScope scope({SIGUSR1, SIGUSR2}, countReaction, SignalScope::Interrupted::restarted);
    EXPECT_EQ(scope.first(), 0);
    ::raise(SIGUSR2);
    ::raise(SIGUSR1);
    EXPECT_EQ(scope.first(), SIGUSR2);
    EXPECT_EQ(reactions.load(), 2);
    {
      // A newer scope of the same signal catches it while it lives.
      const SignalScope inner({SIGUSR1}, nullptr, SignalScope::Interrupted::fails);
      ::raise(SIGUSR1);
      EXPECT_EQ(inner.first(), SIGUSR1);
      EXPECT_EQ(reactions.load(), 2);
    }
    ::raise(SIGUSR1);
    EXPECT_EQ(reactions.load(), 3);
    EXPECT_EQ(outerCaught, 0);
  }
  ::raise(SIGUSR1);
  EXPECT_EQ(outerCaught, SIGUSR1);
  ::sigaction(SIGUSR1, &saved1, nullptr);
  ::sigaction(SIGUSR2, &saved2, nullptr);
}

}  // namespace
}  // namespace qz
