#include "qzserve/routes.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "modules/registry.h"
#include "qzserve/archive_page.h"
#include "qzserve/client_list.h"
#include "qzserve/html_text.h"
#include "qzserve/html_views.h"
#include "platform/files.h"
#include "platform/text_case.h"

namespace qz::serve {
namespace {

// A form's fields are a few short texts; a target is bounded by the library.
constexpr std::size_t kMaxBody = 16 * 1024;
// The list is as the folder is now for its own page (qzserve/archive_listing.h
// says what that reads again); a page image takes one this recent, so that
// a page of images does not state the files per image.
constexpr std::chrono::milliseconds kListingAge{2000};
// From so many clients, stating every file for each page of the list costs
// more than the page: the list may then be up to kListingAge old.
constexpr std::size_t kLargeArchive = 5000;
// How long a request for the list waits for the archive's first reading
// before it shows the first clients by base name instead.
constexpr std::chrono::milliseconds kFirstReadWait{400}, kFirstReadPoll{10};

// Every answer: nothing from the archive is taken for markup or script of
// another origin, same-origin requests say where they came from, and no
// answer is kept by the browser or a cache on the way (a page image holds
// the client's names and numbers as much as the page does).
void secure(httplib::Response& response) {
  response.set_header("Cache-Control", "no-store");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Referrer-Policy", "same-origin");
  response.set_header("X-Frame-Options", "DENY");
  response.set_header("Content-Security-Policy",
                      "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; connect-src 'self'; "
                      "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
}

void html(httplib::Response& response, int status, const std::string& page) {
  response.status = status;
  response.set_content(page, "text/html; charset=utf-8");
}

void message(httplib::Response& response, int status, const std::string& title, const std::string& text) {
  html(response, status, messagePage(title, text));
}

// The server's own files (a printed file, a preview, a page's picture):
// none near this, unless something went wrong.
constexpr long long kMaxServedFileBytes = 1LL << 30;

bool readFile(const std::string& path, std::string& bytes) {
  WholeFile file = readDataFile(path, kMaxServedFileBytes, /*insideFolder=*/false, /*anyCase=*/false);
  if (file.errorNumber != 0) return false;
  bytes = std::move(file.bytes);
  return true;
}

// A download's name: the base with anything but letters, digits, '-', '_'
// and '.' as '_'.
std::string downloadName(const std::string& base, const std::string& ending) {
  std::string name = base;
  for (char& c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
      c = '_';
  return name + ending;
}

void download(httplib::Response& response, const std::string& path, const char* type, const std::string& name) {
  std::string bytes;
  if (!readFile(path, bytes)) return message(response, 404, "Not found", "the file is no longer kept; load the client's page again");
  response.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
  response.set_content(bytes, type);
}

// The pages a print run's summary counts ("...: printed, 3 pages").
long pagesOf(const std::string& summary) {
  long pages = 0;
  const std::string mark = ": printed, ";
  for (std::size_t at = 0; (at = summary.find(mark, at)) != std::string::npos;) {
    at += mark.size();
    pages += std::strtol(summary.c_str() + at, nullptr, 10);
  }
  return pages;
}

bool allDigits(std::string_view text) {
  return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

class Router {
 public:
  explicit Router(Services& services) : s_(services) {
    firstRead_ = std::thread([this] {
      try {
        s_.archive.listing(std::chrono::milliseconds(0));
      } catch (const std::exception&) {
        // Said when a page asks for the list.
      }
    });
  }
  ~Router() {
    s_.archive.abandon();
    firstRead_.join();
  }
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  void operator()(const httplib::Request& request, httplib::Response& response) {
    secure(response);
    // Another name than the server's: nothing at all, not even a page.
    if (!s_.guard.hostAllowed(request.get_header_value("Host"))) {
      response.status = 421;
      return;
    }
    const std::optional<Target> target = checkTarget(request.target);
    if (!target) return message(response, 400, "Refused", "the address holds a part that names no client or page");
    const std::optional<Caller> caller = s_.access.admit(request, response, *target);
    if (!caller) return;
    const std::vector<std::string>& parts = target->parts;
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (parts.empty()) {
      if (!get) return wrongMethod(response, "GET");
      return archivePage(request, response, *caller);
    }
    if (parts[0] != "clients" || parts.size() < 2) return message(response, 404, "Not found", "no such page");
    // A page image is found by the hash of its view; everything else reads
    // the client's files as they are now.
    const bool page = parts.size() == 5 && parts[2] == "pages";
    std::optional<ArchiveClient> found;
    if (page && s_.archive.lastListing()) {
      if (const ArchiveClient* listed = s_.archive.listing(kListingAge)->find(parts[1])) found = *listed;
    } else {
      found = s_.archive.client(parts[1]);
    }
    if (!found) return message(response, 404, "No such client", "the archive has no client " + parts[1]);
    const ArchiveClient* client = &*found;
    if (parts.size() == 2) {
      if (!get) return wrongMethod(response, "GET");
      if (!target->trailingSlash) return response.set_redirect(clientUrl(client->base), 301);
      return clientPage(request, *client, response, *caller);
    }
    const std::string& what = parts[2];
    if (parts.size() == 3 && what == "print") {
      if (request.method != "POST") return wrongMethod(response, "POST");
      return print(request, *client, response, *caller);
    }
    if (parts.size() == 4 && what == "printed") {
      if (!get) return wrongMethod(response, "GET");
      return printedResult(*client, parts[3], response, *caller);
    }
    const bool pdf = parts.size() == 3 && what == "client.pdf", dump = parts.size() == 3 && what == "dump.json";
    if (!pdf && !dump && !page) return message(response, 404, "Not found", "no such page of " + client->base);
    if (!get) return wrongMethod(response, "GET");
    if (page) return pageImage(parts[3], parts[4], response);
    const std::shared_ptr<const ClientView> view = s_.cache.view(*client);
    const ClientView::Made& made = pdf ? PageCache::pdf(*view) : PageCache::dump(*view);
    if (made.path.empty()) {
      std::string why = made.problem;
      for (const std::string& problem : view->problems) appendListed(why, problem, "; ");
      return message(response, 404, pdf ? "No PDF" : "No dump",
                     client->base + (pdf ? " has no PDF" : " could not be dumped") + (why.empty() ? "" : ": " + why));
    }
    s_.access.record(*caller, request, client->base, pdf ? "PDF" : "dump", "sent");
    download(response, made.path, pdf ? "application/pdf" : "application/json",
             downloadName(client->base, pdf ? ".pdf" : ".json"));
  }

 private:
  void wrongMethod(httplib::Response& response, const char* allowed) {
    response.set_header("Allow", std::string(allowed) + (std::string(allowed) == "GET" ? ", HEAD" : ""));
    message(response, 405, "Wrong method", std::string("this address takes ") + allowed + " only");
  }

  void archivePage(const httplib::Request& request, httplib::Response& response, const Caller& caller) {
    const ListRequest asked =
        listRequestOf(request.get_param_value("q"), request.get_param_value("sort"), request.get_param_value("dir"),
                      request.get_param_value("page"), request.get_param_value("size"));
    // The first reading of a large archive takes a while: its first pages
    // are shown meanwhile, by base name.
    std::shared_ptr<const Listing> last = s_.archive.lastListing();
    for (auto waited = std::chrono::milliseconds(0); !last && waited < kFirstReadWait; waited += kFirstReadPoll) {
      std::this_thread::sleep_for(kFirstReadPoll);
      last = s_.archive.lastListing();
    }
    if (!last) {
      const auto [read, of] = s_.archive.progress();
      ListPage page;
      const std::vector<ArchiveClient> clients =
          s_.archive.clientsByBase((asked.page - 1) * asked.size, asked.size, page.total);
      page.matching = page.total;
      page.pages = std::max<std::size_t>(1, (page.total + asked.size - 1) / asked.size);
      page.page = std::min(asked.page, page.pages);
      page.first = (asked.page - 1) * asked.size;
      for (const ArchiveClient& client : clients) page.rows.push_back(&client);
      ListRequest byBase = asked;
      byBase.query.clear();
      byBase.sort = Column::base;
      byBase.descending = false;
      const FirstReading reading{read, of};
      s_.access.record(caller, request, "", "list", "first " + std::to_string(page.rows.size()) + " clients");
      return html(response, 200,
                  s_.access.withAccountBar(caller, serve::archivePage(page, byBase, s_.archive.folder(), &reading)));
    }
    // The list is as the folder is now; an archive of thousands, whose every
    // file is stated to tell that, as it was at most kListingAge ago.
    const bool large = last->clients.size() >= kLargeArchive;
    const std::shared_ptr<const ListIndex> index =
        indexOf(s_.archive.listing(large ? kListingAge : std::chrono::milliseconds(0)));
    s_.access.record(caller, request, "", "list", std::to_string(index->listing()->clients.size()) + " clients");
    html(response, 200,
         s_.access.withAccountBar(caller, serve::archivePage(index->page(asked), asked, s_.archive.folder())));
  }

  std::shared_ptr<const ListIndex> indexOf(const std::shared_ptr<const Listing>& listing) {
    {
      std::lock_guard lock(indexMutex_);
      if (index_ && index_->listing() == listing) return index_;
    }
    auto index = std::make_shared<const ListIndex>(listing);
    std::lock_guard lock(indexMutex_);
    index_ = index;
    return index;
  }

  void clientPage(const httplib::Request& request, const ArchiveClient& client, httplib::Response& response,
                  const Caller& caller) {
    const std::shared_ptr<const ClientView> view = s_.cache.view(client);
    s_.access.record(caller, request, client.base, "view", "shown");
    // The notepad's page asked for (?notes=N), read bounded from its file.
    const std::string asked = request.get_param_value("notes");
    std::optional<NotepadPage> notes;
    if (view->hasNotepad) notes = readNotepadPage(view->notepadFile, allDigits(asked) ? std::stoul(asked) : 1);
    // A viewer's page has no print form: it may not print.
    const std::vector<PrinterChoice> printers =
        Access::mayPrint(caller) ? printerChoices(s_.printing.preferredPrinter()) : std::vector<PrinterChoice>{};
    const std::string token = printers.empty() ? "" : s_.tokens.issue(caller.session, client.base);
    html(response, 200,
         s_.access.withAccountBar(caller, serve::clientPage(client, *view, printers, token, notes ? &*notes : nullptr)));
  }

  void refuse(const httplib::Request& request, httplib::Response& response, const Caller& caller,
              const std::string& client, int status, const std::string& title, const std::string& why) {
    s_.access.record(caller, request, client, "print", "refused: " + why);
    message(response, status, title, why);
  }

  void pageImage(const std::string& hash, const std::string& file, httplib::Response& response) {
    const std::shared_ptr<const ClientView> view = s_.cache.find(hash);
    const std::string number = file.ends_with(".png") ? file.substr(0, file.size() - 4) : "";
    if (!view || !allDigits(number))
      return message(response, 404, "Not found", "that page is no longer kept; load the client's page again");
    const std::size_t index = std::stoul(number);
    std::string problem;
    const std::string path = index < 1 ? "" : PageCache::pageImage(*view, index - 1, problem);
    std::string bytes;
    if (path.empty() || !readFile(path, bytes)) return message(response, 404, "Not found", "no such page");
    response.set_content(bytes, "image/png");
  }

  void print(const httplib::Request& request, const ArchiveClient& client, httplib::Response& response,
             const Caller& caller) {
    const std::string& base = client.base;
    if (!Access::mayPrint(caller))
      return refuse(request, response, caller, base, 403, "Refused", "a viewer may not print");
    if (!s_.guard.sameOrigin(request.get_header_value("Host"), request.get_header_value("Origin"),
                             request.get_header_value("Referer")))
      return refuse(request, response, caller, base, 403, "Refused", "a print must come from this server's own page");
    const std::string token = request.get_param_value("token");
    const PrintTokens::State state = s_.tokens.state(caller.session, base, token);
    if (state == PrintTokens::State::used) {
      // The same form sent again (a reload, Back): its result, not a print.
      if (const std::optional<std::string> id = s_.tokens.resultOf(token))
        return response.set_redirect(clientUrl(base, "printed/" + *id), 303);
      return message(response, 409, "Printing", "this print is on its way already; it prints once");
    }
    if (state != PrintTokens::State::fresh)
      return refuse(request, response, caller, base, 403, "Refused",
                    "the print lacks the token of " + base + "'s page; load it again");
    const std::string device = request.get_param_value("device");
    if (!isTablePrinter(device))
      return refuse(request, response, caller, base, 400, "No such printer",
                    "\"" + device + "\" is not a printer of the device table");
    const std::string module = request.get_param_value("module");
    if (!module.empty() && !registeredModule(module))
      return refuse(request, response, caller, base, 400, "No such form",
                    "\"" + module + "\" is not a module of this system");
    if (request.get_param_value("confirm") != "yes")
      return html(response, 200, confirmPage(client, device, token, module, unreachable(device)));
    if (!s_.tokens.take(caller.session, base, token))
      return message(response, 409, "Printing", "this print is on its way already; it prints once");
    const PrintResult result = s_.printing.print(client, device, module);
    s_.access.record(caller, request, base, "print",
                     std::string(result.normal ? "printed" : "did not print normally") +
                         (module.empty() ? "" : " " + module) + " to " + device + ", " +
                         std::to_string(pagesOf(result.summary)) + " pages");
    const std::string id = s_.tokens.keep(caller.session, token, {base, device, result});
    response.set_redirect(clientUrl(base, "printed/" + id), 303);
  }

  void printedResult(const ArchiveClient& client, const std::string& id, httplib::Response& response,
                     const Caller& caller) {
    const std::optional<PrintedResult> kept = s_.tokens.result(caller.session, id);
    if (!kept || kept->base != client.base)
      return message(response, 404, "Not found", "no such print of " + client.base + " is kept");
    html(response, 200, s_.access.withAccountBar(caller, printedPage(client, kept->device, kept->result)));
  }

  Services& s_;
  // The search keys and orders of the last listing.
  std::mutex indexMutex_;
  std::shared_ptr<const ListIndex> index_;
  // The archive's first reading, begun as the server starts.
  std::thread firstRead_;
};

}  // namespace

void addRoutes(httplib::Server& server, Services& services) {
  auto router = std::make_shared<Router>(services);
  auto handler = [router](const httplib::Request& request, httplib::Response& response) {
    try {
      (*router)(request, response);
    } catch (const std::exception& failure) {
      message(response, 500, "Something went wrong", failure.what());
    }
  };
  // Every target and method comes to the router, which refuses what it must.
  const std::string every = "[\\s\\S]*";
  server.Get(every, handler);
  server.Post(every, handler);
  server.Put(every, handler);
  server.Patch(every, handler);
  server.Delete(every, handler);
  server.Options(every, handler);
  server.set_payload_max_length(kMaxBody);
  server.set_keep_alive_timeout(2);
  server.set_read_timeout(10, 0);
  server.set_write_timeout(30, 0);
}

}  // namespace qz::serve
