// A client's view: its forms as they print, drawn as page images by QZVIEW
// (the renderer of the print preview), the run's outcome for each module,
// the PDF of the whole run (QZMAIN print --preview), the dump and the
// notepad's text; and the cache of views, keyed by the hash of the client's
// files' content.
//
// Drawing a view runs QZMAIN and QZVIEW on a private copy of the files
// (work_folder.h): a damaged client gives a view that says what went wrong,
// never a failed server. A second view of the same content is the one
// drawn before, at once; a changed file gives a new hash, so it is drawn
// again. The hash of files whose names, sizes, file numbers and times are
// those of a view's is taken as known, without reading them: no write to a
// file leaves all of those as they were. Views of different clients are
// drawn at the same time; one content
// is drawn once, the others asking for it wait for that drawing. The cache
// keeps the `capacity` views used last; a view's folder goes with the last
// user of the view.
#pragma once

#include <cstddef>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qzserve/archive_listing.h"
#include "qzserve/work_folder.h"

namespace qz::serve {

// The most pages drawn as images; the PDF holds every page.
inline constexpr std::size_t kMaxPageImages = 100;
// The most of a notepad shown as text on the client's page.
inline constexpr std::size_t kMaxNotepadText = 1 << 20;

struct ModuleView {
  enum class Outcome { printed, nothing, failed, notRun };
  std::string module;   // the program
  std::string title;    // its form
  Outcome outcome = Outcome::notRun;
  std::string words;    // the run's line for it, after "MODULE: "
  std::size_t firstPage = 0;  // index in ClientView::pages
  std::size_t pageCount = 0;  // pages printed; those drawn may be fewer
};

struct ClientView {
  std::string hash;
  std::string folder;               // removed with the view
  std::vector<ModuleView> modules;  // in print order
  std::vector<std::string> pages;   // the PNG files, in print order
  std::size_t pagesPrinted = 0;     // as the run counts them
  std::string pdf;                  // "" when there is none
  std::string dump;                 // "" when there is none
  std::string notepad;              // UTF-8
  bool notepadCut = false;          // longer than kMaxNotepadText
  bool hasNotepad = false;
  std::string runLog;               // what QZMAIN said
  std::vector<std::string> problems;  // what went wrong in drawing it

  ClientView() = default;
  ~ClientView();
  ClientView(const ClientView&) = delete;
  ClientView& operator=(const ClientView&) = delete;
};

class PageCache {
 public:
  PageCache(const ServerFolder& work, std::string archiveFolder, std::size_t capacity);

  // The view of the client's files as they are now. A client whose files
  // cannot be copied gives a view with the problem and no hash, not kept.
  std::shared_ptr<const ClientView> view(const ArchiveClient& client);
  // The view kept under `hash`, or null.
  std::shared_ptr<const ClientView> find(const std::string& hash);

 private:
  using Shared = std::shared_ptr<const ClientView>;
  const ServerFolder& work_;
  std::string archiveFolder_;
  std::size_t capacity_;
  std::mutex mutex_;
  std::map<std::string, std::shared_future<Shared>> drawing_;
  std::list<Shared> used_;  // most recently used first
  std::map<std::string, std::string> hashOfFiles_;  // by the base and filesSignature
  Shared kept(const std::string& hash);  // from used_, made the most recent; call locked
};

}  // namespace qz::serve
