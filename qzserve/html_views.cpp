#include "qzserve/html_views.h"

#include <algorithm>
#include <ctime>

#include "qzserve/html_text.h"

namespace qz::serve {
namespace {

constexpr const char* kStyle = R"(
body { font: 15px/1.4 system-ui, sans-serif; margin: 0 auto; max-width: 75rem; padding: 1rem 1.5rem; color: #222; }
h1 { font-size: 1.5rem; margin: .2rem 0; } h2 { font-size: 1.15rem; margin: 1.5rem 0 .3rem; }
a { color: #0b5394; } .muted { color: #666; }
table { border-collapse: collapse; width: 100%; } th, td { text-align: left; padding: .3rem .5rem; vertical-align: top; }
thead th { border-bottom: 2px solid #999; white-space: nowrap; } tbody tr { border-bottom: 1px solid #ddd; }
tbody tr:hover { background: #f3f7fb; } td.nowrap { white-space: nowrap; } tr.damaged td { background: #fdf0ee; }
.search { margin: .8rem 0; display: flex; gap: .5rem; } #search { flex: 1; font-size: 1rem; padding: .35rem .5rem; }
.bad { color: #a61b00; } .warn { color: #8a5a00; }
.actions { display: flex; gap: 1rem; align-items: center; flex-wrap: wrap; margin: .8rem 0; }
.actions a, button { background: #0b5394; color: #fff; border: 0; border-radius: 4px; padding: .4rem .8rem; text-decoration: none; font-size: .95rem; cursor: pointer; }
button.quiet, a.quiet { background: #ddd; color: #222; }
.form { border-top: 1px solid #ccc; margin-top: 1rem; } .outcome { margin: .2rem 0 .6rem; }
.pages { display: flex; flex-wrap: wrap; gap: 1rem; }
img.page { width: 100%; max-width: 42rem; height: auto; border: 1px solid #bbb; box-shadow: 0 1px 4px #0002; background: #fff; }
pre { background: #f6f6f6; padding: .8rem; overflow-x: auto; border: 1px solid #ddd; }
)";

std::string layout(const std::string& title, const std::string& body, const std::string& script = "") {
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + escaped(title) + "</title><style>" + kStyle + "</style></head>\n<body>\n" + body +
         (script.empty() ? "" : "<script>" + script + "</script>\n") + "</body></html>\n";
}

std::string timeText(std::int64_t nanoseconds) {
  const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1'000'000'000);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

std::string namesText(const ArchiveClient& client) {
  return client.names.empty() ? "<span class=\"muted\">names not kept</span>" : escaped(client.names);
}

// Shows the copies' name for the client's files as the client's own.
std::string inClientTerms(std::string text, const std::string& base) {
  const std::string copy = std::string(kCopyBase) + ".";
  for (std::size_t at = 0; (at = text.find(copy, at)) != std::string::npos; at += base.size() + 1)
    text.replace(at, copy.size(), base + ".");
  return text;
}

bool matches(const ArchiveClient& client, const std::string& query) {
  if (query.empty()) return true;
  const std::string needle = lowered(query);
  for (const std::string* field : {&client.base, &client.names, &client.number})
    if (lowered(*field).find(needle) != std::string::npos) return true;
  return false;
}

constexpr const char* kSearchScript = R"(
(function () {
  var box = document.getElementById('search');
  var rows = Array.prototype.slice.call(document.querySelectorAll('#clients tr.client'));
  var count = document.getElementById('shown');
  function narrow() {
    var needle = box.value.toLowerCase(), shown = 0;
    rows.forEach(function (row) {
      var hit = row.getAttribute('data-search').indexOf(needle) >= 0;
      row.hidden = !hit;
      if (hit) shown++;
    });
    count.textContent = shown;
  }
  box.addEventListener('input', narrow);
})();
)";

std::string sortLink(const char* key, const char* label, const std::string& query) {
  return "<a href=\"/?sort=" + std::string(key) + (query.empty() ? "" : "&amp;q=" + escaped(urlPart(query))) + "\">" +
         label + "</a>";
}

}  // namespace

SortBy sortByName(const std::string& name) {
  if (name == "name") return SortBy::name;
  if (name == "number") return SortBy::number;
  if (name == "changed") return SortBy::changed;
  return SortBy::base;
}

std::string archivePage(const Listing& listing, const std::string& folder, const std::string& query, SortBy sort) {
  std::vector<const ArchiveClient*> shown;
  for (const ArchiveClient& client : listing.clients)
    if (matches(client, query)) shown.push_back(&client);
  auto byKey = [sort](const ArchiveClient* a, const ArchiveClient* b) {
    switch (sort) {
      case SortBy::name:
        if (a->names.empty() != b->names.empty()) return b->names.empty();
        if (lowered(a->names) != lowered(b->names)) return lowered(a->names) < lowered(b->names);
        break;
      case SortBy::number:
        if (a->number.empty() != b->number.empty()) return b->number.empty();
        if (a->number != b->number) return a->number < b->number;
        break;
      case SortBy::changed:
        if (a->changed != b->changed) return a->changed > b->changed;
        break;
      case SortBy::base: break;
    }
    return a->base < b->base;
  };
  std::stable_sort(shown.begin(), shown.end(), byKey);

  std::string body = "<header><h1>Client archive</h1><p class=\"muted\">" + escaped(folder) + " &middot; <span id=\"shown\">" +
                     std::to_string(shown.size()) + "</span> of " + std::to_string(listing.clients.size()) +
                     " clients</p></header>\n";
  static const char* const sortNames[] = {"name", "number", "base", "changed"};
  body += "<form class=\"search\" method=\"get\" action=\"/\"><input id=\"search\" name=\"q\" type=\"search\" value=\"" +
          escaped(query) + "\" placeholder=\"Name, number or base name\" autofocus autocomplete=\"off\">"
          "<input type=\"hidden\" name=\"sort\" value=\"" + sortNames[static_cast<int>(sort)] +
          "\"><button>Search</button></form>\n";
  body += "<table id=\"clients\"><thead><tr><th>" + sortLink("base", "Base name", query) + "</th><th>" +
          sortLink("name", "Names on the return", query) + "</th><th>" + sortLink("number", "Number", query) +
          "</th><th>Forms</th><th>Notepad</th><th>" + sortLink("changed", "Last changed", query) +
          "</th><th>Files</th></tr></thead>\n<tbody>\n";
  for (const ArchiveClient* client : shown) {
    std::string forms;
    for (const std::string& form : client->forms) forms += (forms.empty() ? "" : ", ") + form;
    std::string state = client->damage.empty() ? (client->warning.empty() ? "" : "<span class=\"warn\">" + escaped(client->warning) + "</span>")
                                               : "<span class=\"bad\">damaged: " + escaped(client->damage) + "</span>";
    if (!client->hasClientFiles()) state = "<span class=\"muted\">a description only</span> " + state;
    body += "<tr class=\"client" + std::string(client->damage.empty() ? "" : " damaged") + "\" data-base=\"" +
            escaped(client->base) + "\" data-search=\"" +
            escaped(lowered(client->base + " " + client->names + " " + client->number)) + "\"><td><a href=\"" +
            escaped(clientUrl(client->base)) + "\">" + escaped(client->base) + "</a></td><td>" + namesText(*client) +
            "</td><td class=\"nowrap\">" + escaped(client->number) + "</td><td>" + escaped(forms) + "</td><td>" +
            (client->hasNotepad ? "yes" : "") + "</td><td class=\"nowrap\">" + timeText(client->changed) + "</td><td>" + state +
            "</td></tr>\n";
  }
  body += "</tbody></table>\n";
  return layout("Client archive", body, kSearchScript);
}

std::string clientPage(const ArchiveClient& client, const ClientView& view, const std::vector<std::string>& printers,
                       const std::string& token) {
  const std::string& base = client.base;
  std::string body = "<nav><a href=\"/\">&larr; Archive</a></nav>\n<h1>" + escaped(base) + "</h1>\n<p>" +
                     namesText(client) + (client.number.empty() ? "" : " &middot; " + escaped(client.number)) +
                     "</p>\n";
  if (!client.damage.empty()) body += "<p class=\"bad\">Damaged: " + escaped(client.damage) + "</p>\n";
  if (!client.warning.empty()) body += "<p class=\"warn\">" + escaped(client.warning) + "</p>\n";
  for (const std::string& problem : view.problems)
    body += "<p class=\"bad problem\">" + escaped(inClientTerms(problem, base)) + "</p>\n";

  body += "<div class=\"actions\">";
  if (!view.pdf.empty()) body += "<a id=\"pdf\" href=\"" + escaped(clientUrl(base, "client.pdf")) + "\" download=\"" + escaped(base) + ".pdf\">Download PDF</a>";
  if (!view.dump.empty()) body += "<a id=\"dump\" class=\"quiet\" href=\"" + escaped(clientUrl(base, "dump.json")) + "\" download=\"" + escaped(base) + ".json\">Dump (JSON)</a>";
  if (printers.empty()) {
    body += "<span class=\"muted\">No printer in the device table: printing is off.</span>";
  } else {
    body += "<form id=\"print\" method=\"post\" action=\"" + escaped(clientUrl(base, "print")) +
            "\"><input type=\"hidden\" name=\"token\" value=\"" + token + "\"><label>Print to <select name=\"device\">";
    for (const std::string& printer : printers)
      body += "<option value=\"" + escaped(printer) + "\">" + escaped(printer) + "</option>";
    body += "</select></label> <button>Print&hellip;</button></form>";
  }
  body += "</div>\n<p id=\"pages\" data-pages=\"" + std::to_string(view.pagesPrinted) + "\">" +
          std::to_string(view.pagesPrinted) + (view.pagesPrinted == 1 ? " page" : " pages") + " in print order";
  if (view.pagesPrinted > view.pages.size())
    body += "; the first " + std::to_string(view.pages.size()) + " are shown, the PDF holds them all";
  body += ".</p>\n";

  for (const ModuleView& module : view.modules) {
    static const char* const classes[] = {"printed", "nothing", "failed", "not-run"};
    const char* kind = classes[static_cast<int>(module.outcome)];
    body += "<section class=\"form\" data-module=\"" + escaped(module.module) + "\" data-outcome=\"" + kind +
            "\" data-pages=\"" + std::to_string(module.pageCount) + "\"><h2>" + escaped(module.title) +
            " <span class=\"muted\">" + escaped(module.module) + "</span></h2><p class=\"outcome " + kind + "\">" +
            (module.words.empty() ? std::string("not run") : escaped(inClientTerms(module.words, base))) + "</p>";
    if (module.pageCount > 0) body += "<div class=\"pages\">";
    for (std::size_t i = 0; i < module.pageCount; ++i) {
      const std::size_t page = module.firstPage + i;
      if (page >= view.pages.size()) break;
      body += "<img class=\"page\" src=\"" +
              escaped(clientUrl(base, "pages/" + view.hash + "/" + std::to_string(page + 1) + ".png")) +
              "\" width=\"1275\" height=\"1650\" alt=\"" + escaped(module.module) + " page " + std::to_string(i + 1) +
              " of " + std::to_string(module.pageCount) + "\">";
    }
    if (module.pageCount > 0) body += "</div>";
    body += "</section>\n";
  }
  body += "<h2>Notepad</h2>\n";
  if (view.hasNotepad) {
    body += "<pre id=\"notepad\">" + escaped(view.notepad) + "</pre>\n";
    if (view.notepadCut) body += "<p class=\"muted\">The notepad goes on: its listing (QZPNOTE) holds it all.</p>\n";
  } else {
    body += "<p class=\"muted\">No notepad.</p>\n";
  }
  if (!view.runLog.empty())
    body += "<details><summary>What the run said</summary><pre id=\"run\">" + escaped(inClientTerms(view.runLog, base)) +
            "</pre></details>\n";
  return layout(base + " - client archive", body);
}

std::string confirmPage(const ArchiveClient& client, const std::string& device, const std::string& token) {
  const std::string body =
      "<nav><a href=\"" + escaped(clientUrl(client.base)) + "\">&larr; " + escaped(client.base) + "</a></nav>\n"
      "<h1>Print " + escaped(client.base) + "?</h1>\n<p>Every form of " + namesText(client) + " goes to <b>" +
      escaped(device) + "</b>.</p>\n<form id=\"confirm\" method=\"post\" action=\"" + escaped(clientUrl(client.base, "print")) +
      "\" class=\"actions\"><input type=\"hidden\" name=\"token\" value=\"" + token +
      "\"><input type=\"hidden\" name=\"device\" value=\"" + escaped(device) +
      "\"><input type=\"hidden\" name=\"confirm\" value=\"yes\"><button id=\"yes\">Print</button> <a class=\"quiet\" href=\"" +
      escaped(clientUrl(client.base)) + "\">Cancel</a></form>\n";
  return layout("Print " + client.base, body);
}

std::string printedPage(const ArchiveClient& client, const std::string& device, const PrintResult& result) {
  const std::string body =
      "<nav><a href=\"" + escaped(clientUrl(client.base)) + "\">&larr; " + escaped(client.base) + "</a></nav>\n<h1>" +
      escaped(client.base) + (result.normal ? " printed to " : " did not print normally to ") + escaped(device) +
      "</h1>\n<pre id=\"summary\" class=\"" + (result.normal ? "normal" : "failed") + "\">" +
      escaped(inClientTerms(result.summary, client.base)) + "</pre>\n";
  return layout("Printed " + client.base, body);
}

std::string messagePage(const std::string& title, const std::string& message) {
  return layout(title, "<nav><a href=\"/\">&larr; Archive</a></nav>\n<h1>" + escaped(title) + "</h1>\n<p id=\"message\">" +
                           escaped(message) + "</p>\n");
}

std::string pageLayout(const std::string& title, const std::string& body) { return layout(title, body); }

}  // namespace qz::serve
