// The README's examples, run as a user would type them: every command of
// its "Running" and "Print preview" blocks, in order, in a copy of the demo
// folder, must end with status 0 and leave what it promises (an output
// file that is empty is a failure); and every description it shows is
// written and printed without a word of warning.

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/module_run.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// The command lines of the README's sh blocks that run a program of the
// build (../default/bin/...), comments cut off.
std::vector<std::string> readmeCommands() {
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/README.md");
  std::vector<std::string> commands;
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("```")) {
      inBlock = !inBlock && line == "```sh";
      continue;
    }
    if (!inBlock || line.find("../default/bin/") == std::string::npos) continue;
    std::string::size_type comment = line.find("  #");
    if (comment != std::string::npos) line.erase(comment);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    commands.push_back(line);
  }
  return commands;
}

// Files a command names as what it writes: after --device, --preview,
// --output, -o and --out, and a written client's files.
std::vector<std::string> promisedFiles(const std::string& command) {
  std::vector<std::string> files;
  static const std::regex written(R"((--device|--preview|--output|-o|--out) +([^ :]+)(?= |$))");
  for (std::sregex_iterator it(command.begin(), command.end(), written), end; it != end; ++it)
    files.push_back((*it)[2]);
  // QZMAIN write: the client's files under the base name.
  static const std::regex base(R"(QZMAIN write .*--base +([^ ]+))");
  std::smatch match;
  if (std::regex_search(command, match, base)) {
    files.push_back(match[1].str() + ".FOR");
    files.push_back(match[1].str() + ".CLI");
  }
  return files;
}

TEST(ReadmeTest, EveryExampleRunsAsWritten) {
  std::vector<std::string> commands = readmeCommands();
  ASSERT_GE(commands.size(), 8u) << "the README's examples were not found";
  testing::ScratchClient scratch;
  // The demo's folder beside the build's programs, as ./tools/demo makes it.
  fs::create_directories(scratch.path("build/demo"));
  fs::create_directories(scratch.path("build/default"));
  fs::create_directory_symlink(QZ_BIN_DIR, scratch.path("build/default/bin"));
  for (const auto& sample : fs::directory_iterator(std::string(QZ_SOURCE_DIR) + "/samples"))
    fs::copy_file(sample.path(), scratch.path("build/demo/" + sample.path().filename().string()));
  const bool haveLess = std::system("command -v less >/dev/null 2>&1") == 0;
  for (std::string command : commands) {
    if (!haveLess) command = std::regex_replace(command, std::regex(R"(\| less$)"), "| cat");
    const std::string shell = "cd '" + scratch.path("build/demo") + "' && (" + command +
                              ") </dev/null >stdout.txt 2>stderr.txt";
    int status = std::system(shell.c_str());
    const std::string errors = scratch.readFile("build/demo/stderr.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << errors;
    std::vector<std::string> files = promisedFiles(command);
    for (const std::string& name : files) {
      fs::path path = fs::path(name).is_absolute() ? fs::path(name) : fs::path(scratch.path("build/demo")) / name;
      if (fs::is_directory(path)) {
        EXPECT_FALSE(fs::is_empty(path)) << command << ": " << name << " is empty";
        for (const auto& printed : fs::directory_iterator(path)) {
          if (printed.path().extension() == ".prn") {
            EXPECT_GT(fs::file_size(printed.path()), 0u) << command << ": " << printed.path();
          }
        }
      } else if (name.ends_with(".png") && !fs::exists(path)) {
        // Several pages: OUT-1.png, OUT-2.png, ...
        fs::path first = path;
        first.replace_filename(path.stem().string() + "-1.png");
        EXPECT_TRUE(fs::exists(first) && fs::file_size(first) > 0) << command << ": " << first;
      } else {
        EXPECT_TRUE(fs::exists(path) && fs::file_size(path) > 0) << command << ": " << name;
      }
    }
    // A command that writes no file shows its result on standard output
    // (a printer of the device table is checked at the end).
    if (files.empty() && !std::regex_search(command, std::regex(R"(--device +[^ ]+:)"))) {
      EXPECT_NE(scratch.readFile("build/demo/stdout.txt"), "") << command << "\n" << errors;
    }
  }
  // The device table's SPOOL: is a file the run adds to.
  EXPECT_GT(fs::file_size(scratch.path("build/demo/spool.prn")), 0u);
}

// The README's ```json blocks: the descriptions it shows.
std::vector<std::string> readmeDescriptions() {
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/README.md");
  std::vector<std::string> blocks;
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("```")) {
      inBlock = !inBlock && line == "```json";
      if (inBlock) blocks.emplace_back();
      continue;
    }
    if (inBlock) blocks.back() += line + "\n";
  }
  return blocks;
}

TEST(ReadmeTest, EveryDescriptionIsWrittenAndPrintedWithoutWarnings) {
  const std::vector<std::string> descriptions = readmeDescriptions();
  ASSERT_FALSE(descriptions.empty()) << "the README shows no description";
  for (std::size_t i = 0; i < descriptions.size(); ++i) {
    SCOPED_TRACE("the README's description " + std::to_string(i + 1));
    testing::ScratchClient scratch;
    scratch.writeFile("readme.json", descriptions[i]);
    const std::string bin = std::string(QZ_BIN_DIR);
    const std::string shell = "cd '" + scratch.folder() + "' && '" + bin +
                              "/QZMAIN' write readme.json 2>write.txt && '" + bin +
                              "/QZMAIN' print --client readme.json --device out.prn 2>print.txt";
    const int status = std::system(shell.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << scratch.readFile("write.txt") << scratch.readFile("print.txt");
    EXPECT_EQ(scratch.readFile("write.txt").find("warning"), std::string::npos) << scratch.readFile("write.txt");
    EXPECT_EQ(scratch.readFile("print.txt").find("warning"), std::string::npos)
        << scratch.readFile("print.txt");
    EXPECT_NE(scratch.readFile("out.prn"), "");
  }
}

}  // namespace
}  // namespace qz
