#include "qzserve/html_views.h"

#include <algorithm>

#include "qzserve/html_text.h"

namespace qz::serve {
namespace {

constexpr const char* kStyle = R"(
body { font: 15px/1.4 system-ui, sans-serif; margin: 0 auto; max-width: 75rem; padding: 1rem 1.5rem; color: #222; background: #fff; }
h1 { font-size: 1.5rem; margin: .2rem 0; } h2 { font-size: 1.15rem; margin: 1.5rem 0 .3rem; }
a { color: #0b5394; } .muted { color: #595959; } p, td, pre { overflow-wrap: anywhere; }
:focus-visible { outline: 3px solid #c25e00; outline-offset: 2px; }
.hidden { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); white-space: nowrap; }
table { border-collapse: collapse; width: 100%; } th, td { text-align: left; padding: .3rem .5rem; vertical-align: top; }
thead th { border-bottom: 2px solid #767676; white-space: nowrap; } tbody tr { border-bottom: 1px solid #ddd; }
tbody tr:hover { background: #f3f7fb; } td.nowrap { white-space: nowrap; } tr.damaged td { background: #fdf0ee; }
ul.forms { margin: 0; padding: 0; list-style: none; } ul.forms li { margin: 0 0 .15rem; }
.search { margin: .8rem 0 .2rem; display: flex; gap: .5rem; align-items: center; flex-wrap: wrap; }
#search { flex: 1 1 14rem; min-width: 0; font-size: 1rem; padding: .35rem .5rem; } .hint { margin: 0 0 .6rem; font-size: .9rem; }
select, input { font: inherit; }
.pager { display: flex; gap: 1rem; align-items: center; justify-content: center; margin: 1rem 0; }
.bad { color: #a61b00; } .warn { color: #7a4f00; }
.actions { display: flex; gap: 1rem; align-items: center; flex-wrap: wrap; margin: .8rem 0; }
.actions a, button { background: #0b5394; color: #fff; border: 0; border-radius: 4px; padding: .4rem .8rem; text-decoration: none; font-size: .95rem; cursor: pointer; }
button.quiet, a.quiet { background: #ddd; color: #222; }
.form { border-top: 1px solid #ccc; margin-top: 1rem; } .outcome { margin: .2rem 0 .6rem; }
.index ol { columns: 2 18rem; padding-left: 1.4rem; } .index li { margin: .1rem 0; }
.pages { display: flex; flex-wrap: wrap; gap: 1rem; } .pages a { display: block; max-width: 42rem; width: 100%; }
img.page { display: block; width: 100%; max-width: 42rem; height: auto; border: 1px solid #bbb; box-shadow: 0 1px 4px #0002; background: #fff; }
pre { background: #f6f6f6; padding: .8rem; overflow-x: auto; border: 1px solid #ddd; white-space: pre-wrap; }
#drawing { background: #fff8e1; border: 1px solid #e0c060; padding: .6rem .8rem; }
@media (max-width: 40rem) {
  body { padding: .6rem .8rem; }
  #clients thead { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); }
  #clients, #clients tbody, #clients tr, #clients td { display: block; width: auto; }
  #clients tr { border: 1px solid #ccc; border-radius: 6px; margin: 0 0 .7rem; padding: .3rem .2rem; }
  #clients td { padding: .15rem .5rem; white-space: normal; }
  #clients td:empty { display: none; }
  #clients td::before { content: attr(data-label) ": "; font-weight: 600; }
}
)";

}  // namespace

std::string htmlPage(const std::string& title, const std::string& body, const std::string& script) {
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + escaped(title) + "</title><style>" + kStyle + "</style></head>\n<body>\n" + body +
         (script.empty() ? "" : "<script>" + script + "</script>\n") + "</body></html>\n";
}

namespace {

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

}  // namespace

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
  return htmlPage(base + " - client archive", body);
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
  return htmlPage("Print " + client.base, body);
}

std::string printedPage(const ArchiveClient& client, const std::string& device, const PrintResult& result) {
  const std::string body =
      "<nav><a href=\"" + escaped(clientUrl(client.base)) + "\">&larr; " + escaped(client.base) + "</a></nav>\n<h1>" +
      escaped(client.base) + (result.normal ? " printed to " : " did not print normally to ") + escaped(device) +
      "</h1>\n<pre id=\"summary\" class=\"" + (result.normal ? "normal" : "failed") + "\">" +
      escaped(inClientTerms(result.summary, client.base)) + "</pre>\n";
  return htmlPage("Printed " + client.base, body);
}

std::string messagePage(const std::string& title, const std::string& message) {
  return htmlPage(title, "<nav><a href=\"/\">&larr; Archive</a></nav>\n<h1>" + escaped(title) + "</h1>\n<p id=\"message\">" +
                           escaped(message) + "</p>\n");
}

}  // namespace qz::serve
