// A client's view: its forms as they print, the run's outcome for each
// module, page images, the PDF of the whole run, the dump and the notepad's
// text; and the cache of views, keyed by the hash of the client's files'
// content.
//
// Making a view runs one QZMAIN print to a file on a private copy of the
// files (work_folder.h); its pages are drawn inside the server with the
// print preview's library (page_drawing.h), each page image when it is
// first asked for, the PDF and the dump when they are first downloaded. A
// damaged client gives a view that says what went wrong, never a failed
// server. A second view of the same content is the one
// drawn before, at once; a changed file gives a new hash, so it is drawn
// again. The hash of files whose names, sizes, file numbers and times are
// those of a view's is taken as known, without reading them: no write to a
// file leaves all of those as they were. Views of different clients are
// drawn at the same time; one content
// is drawn once, the others asking for it wait for that drawing. The cache
// keeps the `capacity` views used last; a view's folder goes with the last
// user of the view. A new view's first pages (kPagesDrawnAhead) are drawn
// at once by a few threads of the cache's own (page_pool.h), each thread
// every so many pages; a page is drawn once, by them or by its request.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "qzserve/archive_listing.h"
#include "qzserve/page_pool.h"
#include "qzserve/work_folder.h"
#include "qzview/printed_pages.h"

namespace qz::serve {

// The most pages drawn as images, and the most the PDF holds.
inline constexpr std::size_t kMaxPageImages = 100;
// A view's first pages drawn ahead, before the browser asks for them.
inline constexpr std::size_t kPagesDrawnAhead = 32;
inline constexpr std::size_t kMaxPdfPages = 1000;
// The largest notepad a view copies and prints (its listing some 400
// pages): a larger one is not copied into the work folder and its listing
// (QZPNOTE) not run for the view; its text is shown from the archive's
// file, in pages (notepad_pages.h). Printing the client prints it all.
inline constexpr long long kMaxNotepadPrinted = 2'000'000;
inline constexpr char kNotepadModule[] = "QZPNOTE";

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
  std::string printed;              // the run's printed bytes; "" when it printed nothing
  view::PrinterCodes codes;         // those the run printed with
  std::size_t pageImages = 0;       // pages that can be drawn as images
  std::size_t pagesPrinted = 0;     // as the run counts them
  std::string base;                 // the copy's files, for the dump
  bool hasNotepad = false;
  std::string notepadFile;          // where its text is read from: the copy's, or the archive's when left out
  long long notepadLeftOut = 0;     // its size when over the bound (not copied, not printed); else 0
  long long notepadLimit = 0;       // the bound a view's notepad is held to
  std::string runLog;               // what QZMAIN said
  std::vector<std::string> problems;  // what went wrong in drawing it

  // Made when first asked for (PageCache::pdf, dump): the file, or why
  // there is none.
  struct Made {
    std::string path, problem;
    std::size_t pages = 0;
  };
  mutable std::mutex making;  // one makes the PDF or the dump at a time
  mutable std::optional<Made> pdf, dump;

  // Each page image's state, under pagesMutex: drawn ahead by the page
  // pool, or by the request that asks for it first; others asking wait.
  enum class PageState : unsigned char { waiting, drawing, drawn, failed };
  mutable std::mutex pagesMutex;
  mutable std::condition_variable pagesChanged;
  mutable std::vector<PageState> pageStates;   // pageImages of them
  mutable std::vector<std::string> pageProblems;

  ClientView() = default;
  ~ClientView();
  ClientView(const ClientView&) = delete;
  ClientView& operator=(const ClientView&) = delete;
};

class PageCache {
 public:
  // A notepad over `notepadLimit` bytes is left out of the views' copies.
  PageCache(const ServerFolder& work, std::string archiveFolder, std::size_t capacity,
            long long notepadLimit = kMaxNotepadPrinted);

  // The view of the client's files as they are now. A client whose files
  // cannot be copied gives a view with the problem and no hash, not kept.
  std::shared_ptr<const ClientView> view(const ArchiveClient& client);
  // The view kept under `hash`, or null.
  std::shared_ptr<const ClientView> find(const std::string& hash);

  // The view's page `index` (from 0, below pageImages) as a PNG file, drawn
  // when first asked for unless the pool has drawn it or is drawing it
  // (then it waits for that); "" and `problem` when it cannot be.
  static std::string pageImage(const ClientView& view, std::size_t index, std::string& problem);
  // The view's PDF (its first kMaxPdfPages pages) and dump, made once.
  static const ClientView::Made& pdf(const ClientView& view);
  static const ClientView::Made& dump(const ClientView& view);

 private:
  using Shared = std::shared_ptr<const ClientView>;
  const ServerFolder& work_;
  std::string archiveFolder_;
  std::size_t capacity_;
  long long notepadLimit_;
  std::mutex mutex_;
  std::map<std::string, std::shared_future<Shared>> drawing_;
  std::list<Shared> used_;  // most recently used first
  std::map<std::string, std::string> hashOfFiles_;  // by the base and filesSignature
  Shared kept(const std::string& hash);  // from used_, made the most recent; call locked
  void drawAhead(const Shared& view);    // hands its first pages to the pool
  PagePool pool_;                        // last: it ends first, while the rest is there
};

}  // namespace qz::serve
