#include "qzmain/batch/client_run.h"

#include <filesystem>

#include "platform/files.h"
#include "qzmain/run/exit_status.h"

namespace qz::batch {

namespace fs = std::filesystem;

std::string workFolder(const std::string& outFolder, const std::string& name) {
  return (fs::path(outFolder) / ".work" / name).string();
}

ProcessStart startClient(const Client& client, const std::string& outFolder, bool preview) {
  const fs::path work = workFolder(outFolder, client.name);
  fs::remove_all(work);
  fs::create_directories(work);
  const fs::path out(outFolder);
  ProcessSpec spec{.program = programFolder() + "/QZMAIN",
                   .argv = {"QZMAIN", "print", "--client", client.descriptionPath, "--base",
                            (work / "CLIENT").string(), "--device", (out / (client.name + ".prn")).string()},
                   .environment = {{"QZSTATE", (work / "qzstate.json").string()}},
                   .folder = work.string(),
                   .input = Redirection::file("/dev/null"),
                   .output = Redirection::file((out / (client.name + ".log")).string()),
                   .errors = Redirection::toOutput()};
  if (preview) {
    spec.argv.push_back("--preview");
    spec.argv.push_back((out / (client.name + ".pdf")).string());
  }
  return startProcess(spec);
}

std::string whyNotNormal(const ProcessEnd& end) {
  if (end.signalNumber != 0) return "its run died (signal " + std::to_string(end.signalNumber) + ")";
  switch (end.exitStatus) {
    case kRunAllNormal: return "";
    case kRunSomeFailed: return "a module did not end normally";
    case kRunUnusable: return "the description or its files are unusable";
    default: return "QZMAIN ended with status " + std::to_string(end.exitStatus);
  }
}

}  // namespace qz::batch
