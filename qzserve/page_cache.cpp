/*
 * Turns a client's files into a view, kept in memory, whose pages, PDF and dump are made from one
 * private copy of those files. A request is looked up first by the files' signature, then by the
 * hash of the copied content; a miss on both runs QZMAIN, reads each module's outcome from the log
 * and hands the first pages to the pool. One mutex guards the cache's maps and list and is
 * released during copying and drawing. Each view has its own locks for page states and for the PDF
 * and dump, so slow work on one view does not hold up another.
 */
#include "qzserve/page_cache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "modules/registry.h"
#include "platform/cp437.h"
#include "clientfiles/exit_status.h"
#include "qzserve/notepad_pages.h"
#include "qzserve/page_drawing.h"
#include "qzserve/program_run.h"
#include "platform/files.h"
#include "platform/text_case.h"

namespace qz::serve {
namespace {

constexpr int kRunTimeoutMs = 300'000;

// An error while looking, such as a missing folder, counts as no file instead of throwing.
bool exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

// The line the run said for `module` ("QZP2210: printed, 2 pages"), its
// last: the summary comes after what the module itself said.
std::string lineOf(const std::string& log, const std::string& module) {
  std::istringstream lines(log);
  std::string found;
  // The colon and space keep a module from taking the line of another whose name merely starts
  // with its own. A later match overwrites an earlier one, so the last line wins.
  const std::string lead = module + ": ";
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(lead) && !line.starts_with(lead + "warning")) found = line.substr(lead.size());
  return found;
}

// Adds a row for every registered module, including those the log does not mention. Needs runLog
// to be set already.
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
      // Skips the 9 characters of "printed, " and reads digits up to the next other character, so
      // "printed, 2 pages" gives 2. Without a number there it throws, which view() turns into a
      // problem of the view.
      module.pageCount = std::stoul(module.words.substr(9));
    } else if (module.words.starts_with("nothing to print")) {
      module.outcome = ModuleView::Outcome::nothing;
    } else {
      module.outcome = ModuleView::Outcome::failed;
    }
    // A running sum: modules that printed 2, 0 and 3 pages get first pages 0, 2 and 2. This holds
    // only while the registry lists modules in the order they print.
    module.firstPage = view.pagesPrinted;
    view.pagesPrinted += module.pageCount;
    view.modules.push_back(std::move(module));
  }
}

// A run's words without the copy's folder: "CLIENT.CLI record 27".
std::string withoutFolder(std::string text, const std::string& folder) {
  // The slash keeps the lead from being empty, so each pass shortens the text and the loop ends.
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

// The modules a view runs: all but the notepad's listing when the notepad
// was left out.
std::vector<std::string> viewModules(const ClientView& view) {
  std::vector<std::string> modules;
  for (const RegisteredModule& row : registeredModules())
    if (!(view.notepadLeftOut > 0 && row.identity.name == std::string_view(kNotepadModule)))
      modules.emplace_back(row.identity.name);
  return modules;
}

// Runs QZMAIN once to print, and before that once to write client files when the copy is a
// description. If the writing fails it returns early, leaving printed empty and pageImages at 0,
// so no page or PDF is offered.
void draw(ClientView& view, const std::string& base, bool description) {
  const std::string& folder = view.folder;
  // The state file lies in the view's own folder, where runPrinterCodes() looks for the codes
  // below and where dump() points QZMAIN again.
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
  std::vector<std::string> arguments = {"print", "--base", base, "--device", printed};
  if (view.notepadLeftOut > 0) {
    arguments.emplace_back("--modules");
    for (std::string& module : viewModules(view)) arguments.push_back(std::move(module));
  }
  const ProgramRun run = runProgram("QZMAIN", arguments, folder, environment, folder + "/run.log", kRunTimeoutMs);
  view.runLog = withoutFolder(run.log, folder);
  readOutcomes(view);
  // A run that ended with kRunSomeFailed adds no general problem if some module's row shows the
  // failure. With no such row the problem is added, or the failure would go unseen.
  const bool moduleFailed = std::any_of(view.modules.begin(), view.modules.end(), [](const ModuleView& module) {
    return module.outcome == ModuleView::Outcome::failed;
  });
  // A module's failure is said at its form; what else ended the run, here.
  if (!run.end.timedOut && run.end.signalNumber == 0 && run.end.exitStatus == kRefusedStatus)
    view.problems.push_back("QZMAIN could not print it: " + qzmainSaid(view.runLog));
  else if (!run.normal() && !(moduleFailed && run.end.exitStatus == kRunSomeFailed))
    view.problems.push_back(run.problem + (view.runLog.empty() ? "" : ": " + qzmainSaid(view.runLog)));

  // When the notepad was left out of the copy, view() has already pointed notepadFile at the
  // archive's file, and that stays unless the copy has a notepad of its own.
  if (exists(base + ".Not")) {
    view.hasNotepad = true;
    view.notepadFile = base + ".Not";
  }
  if (view.notepadLeftOut > 0)
    for (ModuleView& module : view.modules)
      if (module.module == kNotepadModule)
        module.words = "not run for this view: the notepad is " + sizeText(view.notepadLeftOut) + ", more than the " +
                       sizeText(view.notepadLimit) + " the server prints for a view. Its text is shown under Notepad, " +
                       "in pages; printing the client prints it all.";

  std::error_code ignored;
  if (!exists(printed) || std::filesystem::file_size(printed, ignored) == 0) return;  // nothing printed
  view.printed = printed;
  view.codes = runPrinterCodes(folder);
  // A run of 250 pages gives 100 images while pagesPrinted stays 250, so a module's firstPage can
  // lie beyond the last image.
  view.pageImages = std::min(view.pagesPrinted, kMaxPageImages);
}

}  // namespace

// Runs when the last holder lets go, which may be a request or a pool job long after the cache
// dropped the view. A view whose copy failed has no folder to remove.
ClientView::~ClientView() {
  if (!folder.empty()) removeFolderTree(folder);
}

// The pool's threads: a part of the machine, so that the runs and the
// requests keep theirs.
std::size_t poolThreads() {
  // Half the processors, held between 2 and 6: 8 give 4, 32 give 6, and an unknown count, reported
  // as 0, gives 2.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 2, 6);
}

// `work` is held by reference and must outlive the cache.
PageCache::PageCache(const ServerFolder& work, std::string archiveFolder, std::size_t capacity, long long notepadLimit)
    : work_(work), archiveFolder_(std::move(archiveFolder)), capacity_(capacity), notepadLimit_(notepadLimit),
      pool_(poolThreads()) {}

PageCache::Shared PageCache::kept(const std::string& hash) {
  auto it = std::find_if(used_.begin(), used_.end(), [&](const Shared& view) { return view->hash == hash; });
  if (it == used_.end()) return nullptr;
  // Splicing relinks the node at the front without copying the pointer, so the list's back stays
  // the view unused the longest.
  used_.splice(used_.begin(), used_, it);
  return used_.front();
}

std::shared_ptr<const ClientView> PageCache::find(const std::string& hash) {
  std::lock_guard lock(mutex_);
  return kept(hash);
}

std::shared_ptr<const ClientView> PageCache::view(const ArchiveClient& client) {
  // The NUL marks where the base ends, so that a different split of the same characters does not
  // give the same key.
  const std::string files = client.base + '\0' + filesSignature(client);
  {
    std::lock_guard lock(mutex_);
    if (auto known = hashOfFiles_.find(files); known != hashOfFiles_.end())
      if (Shared view = kept(known->second)) return view;
  }
  ClientCopy copy = copyClient(work_, archiveFolder_, client, notepadLimit_);
  // Nothing is recorded for a failed copy, so the next request tries again.
  if (copy.folder.empty()) {
    auto failed = std::make_shared<ClientView>();
    failed->problems.push_back(copy.problem);
    return failed;
  }
  std::promise<Shared> promise;
  {
    // Looking for a kept view, looking for a drawing under way and registering this one happen
    // under one lock. Otherwise two threads with the same content could both find nothing and both
    // draw it.
    std::unique_lock lock(mutex_);
    // Bounded: the files of views long dropped are forgotten now and then.
    if (hashOfFiles_.size() > 8 * capacity_) hashOfFiles_.clear();
    // Set before the view exists: a lookup that finds this hash but no kept view just goes on to
    // copy the files.
    hashOfFiles_[files] = copy.hash;
    if (Shared view = kept(copy.hash)) {
      lock.unlock();
      removeFolderTree(copy.folder);
      return view;
    }
    if (auto drawing = drawing_.find(copy.hash); drawing != drawing_.end()) {
      // The future is copied out before unlocking, because the drawing thread erases the map entry
      // when it finishes.
      std::shared_future<Shared> awaited = drawing->second;
      lock.unlock();
      removeFolderTree(copy.folder);
      return awaited.get();
    }
    drawing_.emplace(copy.hash, promise.get_future().share());
  }
  auto view = std::make_shared<ClientView>();
  view->hash = copy.hash;
  // From here the view owns the copy's folder and removes it in its destructor.
  view->folder = copy.folder;
  view->base = copy.base;
  view->notepadLeftOut = copy.notepadLeftOut;
  view->notepadLimit = notepadLimit_;
  if (copy.notepadLeftOut > 0) {
    view->hasNotepad = true;
    view->notepadFile = archiveFolder_ + "/" + client.file(FileKind::notepad)->name;
  }
  try {
    draw(*view, copy.base, copy.description);
  } catch (const std::exception& failure) {
    view->problems.push_back(failure.what());
  }
  // draw() strips the folder from the print run's log alone; a failed description's log and the
  // text of exceptions still carry it here.
  view->runLog = withoutFolder(view->runLog, copy.folder);
  for (std::string& problem : view->problems) problem = withoutFolder(problem, copy.folder);
  // Both lists must have their full size before drawAhead(), whose jobs index them from other
  // threads.
  view->pageStates.assign(view->pageImages, ClientView::PageState::waiting);
  view->pageProblems.assign(view->pageImages, "");
  drawAhead(view);
  std::vector<Shared> dropped;  // their folders go outside the lock
  {
    std::lock_guard lock(mutex_);
    // The view enters used_ and leaves drawing_ under the same lock, so a request for this content
    // finds it in one or the other. A view that had problems is kept as well.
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

namespace {

std::string pagePath(const ClientView& view, std::size_t index) {
  return view.folder + "/page-" + std::to_string(index + 1) + ".png";
}

// Takes page `index` to draw when nobody has; call with pagesMutex held.
bool claim(const ClientView& view, std::size_t index) {
  if (view.pageStates[index] != ClientView::PageState::waiting) return false;
  view.pageStates[index] = ClientView::PageState::drawing;
  return true;
}

// Takes pagesMutex itself, so the caller must not hold it. All waiters are woken because those for
// different pages share one condition variable.
void settle(const ClientView& view, std::size_t index, const std::string& problem) {
  {
    std::lock_guard lock(view.pagesMutex);
    view.pageStates[index] = problem.empty() ? ClientView::PageState::drawn : ClientView::PageState::failed;
    view.pageProblems[index] = withoutFolder(problem, view.folder);
  }
  view.pagesChanged.notify_all();
}

}  // namespace

void PageCache::drawAhead(const Shared& view) {
  const std::size_t ahead = std::min(view->pageImages, kPagesDrawnAhead);
  // Job j draws pages j, j + jobs, ...: the first pages are ready first,
  // each job cutting the file once.
  const std::size_t jobs = std::min(pool_.threads(), ahead);
  // With 4 jobs, job 1 takes pages 1, 5, 9 and so on; with no pages there are no jobs. Each job
  // holds the view by shared pointer, which keeps its folder in place while it draws.
  for (std::size_t j = 0; j < jobs; ++j)
    pool_.add([this, view, j, jobs, ahead] {
      try {
        drawPageImages(
            view->printed, view->codes, ahead,
            [&](std::size_t index) {
              if (index % jobs != j) return false;
              std::lock_guard lock(view->pagesMutex);
              return claim(*view, index);
            },
            [&](std::size_t index) { return pagePath(*view, index); },
            [&](std::size_t index, const std::string& problem) { settle(*view, index, problem); },
            [this] { return pool_.stopping(); });
      } catch (const std::exception&) {
        // A file that cannot be cut: the pages left are drawn, and the
        // failure said, when the browser asks for them.
      }
    });
}

std::string PageCache::pageImage(const ClientView& view, std::size_t index, std::string& problem) {
  if (view.printed.empty() || index >= view.pageImages || index >= view.pageStates.size()) {
    problem = "no such page";
    return "";
  }
  const std::string path = pagePath(view, index);
  // Loops until the page is drawn or failed. Waiting releases the mutex, and the state is read
  // again after each wake, since the wake may be for another page.
  std::unique_lock lock(view.pagesMutex);
  for (;;) {
    switch (view.pageStates[index]) {
      case ClientView::PageState::drawn: return path;
      case ClientView::PageState::failed: problem = view.pageProblems[index]; return "";
      case ClientView::PageState::drawing: view.pagesChanged.wait(lock); break;
      case ClientView::PageState::waiting: {
        claim(view, index);
        // Drawing without the lock lets other pages go on, and settle() needs the mutex free. The
        // next turn of the loop returns what settle() recorded.
        lock.unlock();
        std::string failed;
        try {
          drawPageImage(view.printed, view.codes, index, path);
        } catch (const std::exception& failure) {
          failed = failure.what();
        }
        settle(view, index, failed);
        lock.lock();
        break;
      }
    }
  }
}

// Holds `making` throughout, so a second request waits and then gets the same result; a dump of
// the same view waits too. A failure is stored like a success and not tried again. The reference
// is good as long as the view lives.
const ClientView::Made& PageCache::pdf(const ClientView& view) {
  std::lock_guard lock(view.making);
  if (view.pdf) return *view.pdf;
  ClientView::Made made;
  if (view.printed.empty()) {
    made.problem = "it printed nothing to show";
  } else {
    try {
      made.pages = drawPdf(view.printed, view.codes, kMaxPdfPages, view.folder + "/client.pdf");
      // Set after drawPdf() returns, so a failure leaves the path empty beside the problem.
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
  // Both a normal end and the file itself are required before the path is given out; otherwise the
  // problem is what QZMAIN said in its log.
  if (dumped.normal() && exists(out)) made.path = out;
  else made.problem = withoutFolder(qzmainSaid(dumped.log), view.folder);
  return view.dump.emplace(std::move(made));
}

}  // namespace qz::serve
