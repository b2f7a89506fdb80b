#include "qzserve/routes.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "qzserve/html_text.h"
#include "qzserve/html_views.h"

namespace qz::serve {
namespace {

// A form's fields are a few short texts; a target is bounded by the library.
constexpr std::size_t kMaxBody = 16 * 1024;
// The list is as the folder is now for its own page (qzserve/archive_listing.h
// says what that reads again); a page image takes one this recent, so that
// a page of images does not state the files per image.
constexpr std::chrono::milliseconds kListingAge{2000};
constexpr std::size_t kKeptListPages = 16;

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
                      "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
                      "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
}

void html(httplib::Response& response, int status, const std::string& page) {
  response.status = status;
  response.set_content(page, "text/html; charset=utf-8");
}

void message(httplib::Response& response, int status, const std::string& title, const std::string& text) {
  html(response, status, messagePage(title, text));
}

bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  bytes = text.str();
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

bool allDigits(std::string_view text) {
  return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

class Router {
 public:
  explicit Router(Services& services) : s_(services) {}

  void operator()(const httplib::Request& request, httplib::Response& response) {
    secure(response);
    // Another name than the server's: nothing at all, not even a page.
    if (!s_.guard.hostAllowed(request.get_header_value("Host"))) {
      response.status = 421;
      return;
    }
    const std::optional<Target> target = checkTarget(request.target);
    if (!target) return message(response, 400, "Refused", "the address holds a part that names no client or page");
    const std::vector<std::string>& parts = target->parts;
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (parts.empty()) {
      if (!get) return wrongMethod(response, "GET");
      return archivePage(request, response);
    }
    if (parts[0] != "clients" || parts.size() < 2) return message(response, 404, "Not found", "no such page");
    // A page image is found by the hash of its view; everything else reads
    // the client's files as they are now.
    const bool page = parts.size() == 5 && parts[2] == "pages";
    std::optional<ArchiveClient> found;
    if (page) {
      if (const ArchiveClient* listed = s_.archive.listing(kListingAge)->find(parts[1])) found = *listed;
    } else {
      found = s_.archive.client(parts[1]);
    }
    if (!found) return message(response, 404, "No such client", "the archive has no client " + parts[1]);
    const ArchiveClient* client = &*found;
    if (parts.size() == 2) {
      if (!get) return wrongMethod(response, "GET");
      if (!target->trailingSlash) return response.set_redirect(clientUrl(client->base), 301);
      return clientPage(*client, response);
    }
    const std::string& what = parts[2];
    if (parts.size() == 3 && what == "print") {
      if (request.method != "POST") return wrongMethod(response, "POST");
      return print(request, *client, response);
    }
    const bool pdf = parts.size() == 3 && what == "client.pdf", dump = parts.size() == 3 && what == "dump.json";
    if (!pdf && !dump && !page) return message(response, 404, "Not found", "no such page of " + client->base);
    if (!get) return wrongMethod(response, "GET");
    if (page) return pageImage(parts[3], parts[4], response);
    const std::shared_ptr<const ClientView> view = s_.cache.view(*client);
    const std::string& path = pdf ? view->pdf : view->dump;
    if (path.empty()) {
      std::string why;
      for (const std::string& problem : view->problems) why += (why.empty() ? "" : "; ") + problem;
      return message(response, 404, pdf ? "No PDF" : "No dump",
                     client->base + (pdf ? " printed nothing to show" : " could not be dumped") +
                         (why.empty() ? "" : ": " + why));
    }
    download(response, path, pdf ? "application/pdf" : "application/json",
             downloadName(client->base, pdf ? ".pdf" : ".json"));
  }

 private:
  void wrongMethod(httplib::Response& response, const char* allowed) {
    response.set_header("Allow", std::string(allowed) + (std::string(allowed) == "GET" ? ", HEAD" : ""));
    message(response, 405, "Wrong method", std::string("this address takes ") + allowed + " only");
  }

  void archivePage(const httplib::Request& request, httplib::Response& response) {
    const std::shared_ptr<const Listing> listing = s_.archive.listing(std::chrono::milliseconds(0));
    const std::string query = request.get_param_value("q");
    const SortBy sort = sortByName(request.get_param_value("sort"));
    std::shared_ptr<const std::string> page;
    {
      std::lock_guard lock(pagesMutex_);
      if (pagesOf_ != listing) pages_.clear();
      pagesOf_ = listing;
      if (auto it = pages_.find({query, sort}); it != pages_.end()) page = it->second;
    }
    if (!page) {
      page = std::make_shared<const std::string>(serve::archivePage(*listing, s_.archive.folder(), query, sort));
      std::lock_guard lock(pagesMutex_);
      if (pagesOf_ == listing && pages_.size() < kKeptListPages) pages_.emplace(std::pair{query, sort}, page);
    }
    html(response, 200, *page);
  }

  void clientPage(const ArchiveClient& client, httplib::Response& response) {
    const std::shared_ptr<const ClientView> view = s_.cache.view(client);
    html(response, 200, serve::clientPage(client, *view, tablePrinters(), s_.guard.tokenFor(client.base)));
  }

  void pageImage(const std::string& hash, const std::string& file, httplib::Response& response) {
    const std::shared_ptr<const ClientView> view = s_.cache.find(hash);
    const std::string number = file.ends_with(".png") ? file.substr(0, file.size() - 4) : "";
    if (!view || !allDigits(number))
      return message(response, 404, "Not found", "that page is no longer kept; load the client's page again");
    const std::size_t index = std::stoul(number);
    if (index < 1 || index > view->pages.size()) return message(response, 404, "Not found", "no such page");
    std::string bytes;
    if (!readFile(view->pages[index - 1], bytes)) return message(response, 404, "Not found", "no such page");
    response.set_content(bytes, "image/png");
  }

  void print(const httplib::Request& request, const ArchiveClient& client, httplib::Response& response) {
    if (!s_.guard.sameOrigin(request.get_header_value("Host"), request.get_header_value("Origin"),
                             request.get_header_value("Referer")))
      return message(response, 403, "Refused", "a print must come from this server's own page");
    if (!s_.guard.tokenMatches(client.base, request.get_param_value("token")))
      return message(response, 403, "Refused", "the print lacks the token of " + client.base + "'s page; load it again");
    const std::string device = request.get_param_value("device");
    if (!isTablePrinter(device))
      return message(response, 400, "No such printer", "\"" + device + "\" is not a printer of the device table");
    if (request.get_param_value("confirm") != "yes")
      return html(response, 200, confirmPage(client, device, s_.guard.tokenFor(client.base)));
    html(response, 200, printedPage(client, device, s_.printing.print(client, device)));
  }

  Services& s_;
  // The list's pages drawn from the last listing, by query and order: the
  // same listing is the same page.
  std::mutex pagesMutex_;
  std::shared_ptr<const Listing> pagesOf_;
  std::map<std::pair<std::string, SortBy>, std::shared_ptr<const std::string>> pages_;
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
