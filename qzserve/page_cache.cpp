#include "qzserve/page_cache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "modules/registry.h"
#include "platform/cp437.h"
#include "clientfiles/exit_status.h"
#include "qzserve/page_drawing.h"
#include "qzserve/program_run.h"
#include "platform/files.h"
#include "platform/text_case.h"

namespace qz::serve {
namespace {

constexpr int kRunTimeoutMs = 300'000;

bool exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

// Up to `limit` bytes of the file; `cut` when it holds more.
std::string readPart(const std::string& path, std::size_t limit, bool& cut) {
  WholeFile part = readDataFile(path, static_cast<long long>(limit), /*insideFolder=*/false, /*anyCase=*/false,
                                Beyond::cut);
  cut = part.cut;
  return std::move(part.bytes);
}

// The notepad as text: its lines, without their CR, control bytes other
// than tabs shown as the code page's pictures are by the screen.
std::string notepadText(const std::string& bytes) {
  std::string kept;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    kept += bytes[i];
  }
  std::string text;
  for (char c : cp437ToUtf8(kept)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\t' || (byte >= 0x20 && byte != 0x7F)) text += c;
    else text += "\xEF\xBF\xBD";  // U+FFFD: nothing of the client's steers the page
  }
  return text;
}

// The line the run said for `module` ("QZP2210: printed, 2 pages"), its
// last: the summary comes after what the module itself said.
std::string lineOf(const std::string& log, const std::string& module) {
  std::istringstream lines(log);
  std::string found;
  const std::string lead = module + ": ";
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(lead) && !line.starts_with(lead + "warning")) found = line.substr(lead.size());
  return found;
}

void readOutcomes(ClientView& view) {
  for (const RegisteredModule& row : registeredModules()) {
    ModuleView module;
    module.module = std::string(row.identity.name);
    module.title = std::string(row.identity.title);
    module.words = lineOf(view.runLog, module.module);
    if (module.words.empty()) {
      module.outcome = ModuleView::Outcome::notRun;
    } else if (module.words.starts_with("printed, ")) {
      module.outcome = ModuleView::Outcome::printed;
      module.pageCount = std::stoul(module.words.substr(9));
    } else if (module.words.starts_with("nothing to print")) {
      module.outcome = ModuleView::Outcome::nothing;
    } else {
      module.outcome = ModuleView::Outcome::failed;
    }
    module.firstPage = view.pagesPrinted;
    view.pagesPrinted += module.pageCount;
    view.modules.push_back(std::move(module));
  }
}

// A run's words without the copy's folder: "CLIENT.CLI record 27".
std::string withoutFolder(std::string text, const std::string& folder) {
  const std::string lead = folder + "/";
  for (std::size_t at; (at = text.find(lead)) != std::string::npos;) text.erase(at, lead.size());
  return text;
}

// What QZMAIN itself said (its lines other than warnings), in one line.
std::string qzmainSaid(const std::string& log) {
  std::istringstream lines(log);
  std::string said;
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("QZMAIN: ") && !line.starts_with("QZMAIN: warning"))
      appendListed(said, line.substr(8), "; ");
  return said;
}

void draw(ClientView& view, const std::string& base, bool description) {
  const std::string& folder = view.folder;
  const std::vector<std::pair<std::string, std::string>> environment = {{"QZSTATE", folder + "/qzstate.json"}};
  if (description) {
    const ProgramRun written = runProgram("QZMAIN", {"write", base + ".json", "--base", base}, folder,
                                          environment, folder + "/write.log", kRunTimeoutMs);
    if (!written.normal()) {
      view.runLog = written.log;
      view.problems.push_back("its description could not be written as client files (" + written.problem + ")");
      return;
    }
  }
  const std::string printed = folder + "/printed.prn";
  const ProgramRun run = runProgram("QZMAIN", {"print", "--base", base, "--device", printed}, folder, environment,
                                    folder + "/run.log", kRunTimeoutMs);
  view.runLog = withoutFolder(run.log, folder);
  readOutcomes(view);
  const bool moduleFailed = std::any_of(view.modules.begin(), view.modules.end(), [](const ModuleView& module) {
    return module.outcome == ModuleView::Outcome::failed;
  });
  // A module's failure is said at its form; what else ended the run, here.
  if (!run.end.timedOut && run.end.signalNumber == 0 && run.end.exitStatus == kRefusedStatus)
    view.problems.push_back("QZMAIN could not print it: " + qzmainSaid(view.runLog));
  else if (!run.normal() && !(moduleFailed && run.end.exitStatus == kRunSomeFailed))
    view.problems.push_back(run.problem + (view.runLog.empty() ? "" : ": " + qzmainSaid(view.runLog)));

  if (exists(base + ".Not")) {
    view.hasNotepad = true;
    view.notepad = notepadText(readPart(base + ".Not", kMaxNotepadText, view.notepadCut));
  }

  std::error_code ignored;
  if (!exists(printed) || std::filesystem::file_size(printed, ignored) == 0) return;  // nothing printed
  view.printed = printed;
  view.codes = runPrinterCodes(folder);
  view.pageImages = std::min(view.pagesPrinted, kMaxPageImages);
}

}  // namespace

ClientView::~ClientView() {
  if (!folder.empty()) removeFolderTree(folder);
}

PageCache::PageCache(const ServerFolder& work, std::string archiveFolder, std::size_t capacity)
    : work_(work), archiveFolder_(std::move(archiveFolder)), capacity_(capacity) {}

PageCache::Shared PageCache::kept(const std::string& hash) {
  auto it = std::find_if(used_.begin(), used_.end(), [&](const Shared& view) { return view->hash == hash; });
  if (it == used_.end()) return nullptr;
  used_.splice(used_.begin(), used_, it);
  return used_.front();
}

std::shared_ptr<const ClientView> PageCache::find(const std::string& hash) {
  std::lock_guard lock(mutex_);
  return kept(hash);
}

std::shared_ptr<const ClientView> PageCache::view(const ArchiveClient& client) {
  const std::string files = client.base + '\0' + filesSignature(client);
  {
    std::lock_guard lock(mutex_);
    if (auto known = hashOfFiles_.find(files); known != hashOfFiles_.end())
      if (Shared view = kept(known->second)) return view;
  }
  ClientCopy copy = copyClient(work_, archiveFolder_, client);
  if (copy.folder.empty()) {
    auto failed = std::make_shared<ClientView>();
    failed->problems.push_back(copy.problem);
    return failed;
  }
  std::promise<Shared> promise;
  {
    std::unique_lock lock(mutex_);
    // Bounded: the files of views long dropped are forgotten now and then.
    if (hashOfFiles_.size() > 8 * capacity_) hashOfFiles_.clear();
    hashOfFiles_[files] = copy.hash;
    if (Shared view = kept(copy.hash)) {
      lock.unlock();
      removeFolderTree(copy.folder);
      return view;
    }
    if (auto drawing = drawing_.find(copy.hash); drawing != drawing_.end()) {
      std::shared_future<Shared> awaited = drawing->second;
      lock.unlock();
      removeFolderTree(copy.folder);
      return awaited.get();
    }
    drawing_.emplace(copy.hash, promise.get_future().share());
  }
  auto view = std::make_shared<ClientView>();
  view->hash = copy.hash;
  view->folder = copy.folder;
  view->base = copy.base;
  try {
    draw(*view, copy.base, copy.description);
  } catch (const std::exception& failure) {
    view->problems.push_back(failure.what());
  }
  view->runLog = withoutFolder(view->runLog, copy.folder);
  for (std::string& problem : view->problems) problem = withoutFolder(problem, copy.folder);
  std::vector<Shared> dropped;  // their folders go outside the lock
  {
    std::lock_guard lock(mutex_);
    used_.push_front(view);
    while (used_.size() > capacity_) {
      dropped.push_back(used_.back());
      used_.pop_back();
    }
    drawing_.erase(copy.hash);
  }
  promise.set_value(view);
  return view;
}

std::string PageCache::pageImage(const ClientView& view, std::size_t index, std::string& problem) {
  if (view.printed.empty() || index >= view.pageImages) {
    problem = "no such page";
    return "";
  }
  const std::string path = view.folder + "/page-" + std::to_string(index + 1) + ".png";
  if (exists(path)) return path;
  try {
    drawPageImage(view.printed, view.codes, index, path);
    return path;
  } catch (const std::exception& failure) {
    problem = withoutFolder(failure.what(), view.folder);
    return "";
  }
}

const ClientView::Made& PageCache::pdf(const ClientView& view) {
  std::lock_guard lock(view.making);
  if (view.pdf) return *view.pdf;
  ClientView::Made made;
  if (view.printed.empty()) {
    made.problem = "it printed nothing to show";
  } else {
    try {
      made.pages = drawPdf(view.printed, view.codes, kMaxPdfPages, view.folder + "/client.pdf");
      made.path = view.folder + "/client.pdf";
    } catch (const std::exception& failure) {
      made.problem = withoutFolder(failure.what(), view.folder);
    }
  }
  return view.pdf.emplace(std::move(made));
}

const ClientView::Made& PageCache::dump(const ClientView& view) {
  std::lock_guard lock(view.making);
  if (view.dump) return *view.dump;
  ClientView::Made made;
  const std::string out = view.folder + "/dump.json";
  const ProgramRun dumped = runProgram("QZMAIN", {"dump", "--base", view.base, "--output", out}, view.folder,
                                       {{"QZSTATE", view.folder + "/qzstate.json"}}, view.folder + "/dump.log",
                                       kRunTimeoutMs);
  if (dumped.normal() && exists(out)) made.path = out;
  else made.problem = withoutFolder(qzmainSaid(dumped.log), view.folder);
  return view.dump.emplace(std::move(made));
}

}  // namespace qz::serve
