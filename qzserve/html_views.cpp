/*
 * Builds the server's HTML pages as strings: a client's page, the question before printing, the
 * outcome of a print and a plain message. Each page function puts its body together and hands it
 * to htmlPage(), which adds the head, the style and, for the client's page, the script. Text from
 * the archive, a run or a printer goes through escaped() on its way in, and where it may name the
 * working copy's files through inClientTerms() before that. The element ids, classes and data
 * attributes written here are what the style and the script look for, so they must change
 * together.
 */
#include "qzserve/html_views.h"

#include <algorithm>

#include "modules/registry.h"
#include "qzserve/html_text.h"
#include "qzserve/notepad_pages.h"

namespace qz::serve {
namespace {

// The rules for a.sheet put the "Drawing page" text behind the image by a negative z-index, and
// `isolation` keeps it in front of the sheet's own background. A failed sheet reverses this: the
// text comes forward and the image is hidden. On narrow screens the #clients table becomes blocks,
// with each cell's heading taken from its data-label attribute.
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
select, input { font: inherit; } .sorting { display: none; gap: .5rem; align-items: center; }
.pager { display: flex; gap: 1rem; align-items: center; justify-content: center; margin: 1rem 0; }
.bad { color: #a61b00; } .warn { color: #7a4f00; }
.actions { display: flex; gap: 1rem; align-items: center; flex-wrap: wrap; margin: .8rem 0; }
.actions a, button { background: #0b5394; color: #fff; border: 0; border-radius: 4px; padding: .4rem .8rem; text-decoration: none; font-size: .95rem; cursor: pointer; }
button.quiet, a.quiet { background: #ddd; color: #222; }
.form { border-top: 1px solid #ccc; margin-top: 1rem; } .outcome { margin: .2rem 0 .6rem; }
.index ol { columns: 2 18rem; column-gap: 3rem; padding-left: 1.4rem; } .index li { margin: .1rem 0; break-inside: avoid; }
.pages { display: flex; flex-wrap: wrap; gap: 1rem; } .pages a { display: block; max-width: 42rem; width: 100%; }
img.page { display: block; width: 100%; max-width: 42rem; height: auto; border: 1px solid #bbb; box-shadow: 0 1px 4px #0002; }
a.sheet { position: relative; isolation: isolate; background: #f4f4f4; color: #222; text-decoration: none; }
a.sheet .drawing { position: absolute; z-index: -1; top: 45%; left: 0; right: 0; text-align: center; }
a.sheet.failed .drawing { z-index: 1; color: #a61b00; } a.sheet.failed img.page { visibility: hidden; }
.notes-pager { display: flex; gap: 1rem; align-items: center; flex-wrap: wrap; margin: .5rem 0; }
.notes-pager input { width: 6rem; }
pre { background: #f6f6f6; padding: .8rem; overflow-x: auto; border: 1px solid #ddd; white-space: pre-wrap; }
#drawing { background: #fff8e1; border: 1px solid #e0c060; padding: .4rem .8rem; }
#drawing[data-done] { background: none; border-color: transparent; }
@media (max-width: 40rem) {
  body { padding: .6rem .8rem; }
  #clients thead { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); }
  #clients, #clients tbody, #clients tr, #clients td { display: block; width: auto; }
  #clients tr { border: 1px solid #ccc; border-radius: 6px; margin: 0 0 .7rem; padding: .3rem .2rem; }
  #clients td { padding: .15rem .5rem; white-space: normal; }
  #clients td:empty { display: none; }
  #clients td::before { content: attr(data-label) ": "; font-weight: 600; }
  .sorting { display: flex; flex-wrap: wrap; }
}
)";

}  // namespace

// The title is escaped here, so callers pass it as plain text. The body and the script go in as
// they stand: whatever text they hold must have been escaped by the caller.
std::string htmlPage(const std::string& title, const std::string& body, const std::string& script) {
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + escaped(title) + "</title><style>" + kStyle + "</style></head>\n<body>\n" + body +
         (script.empty() ? "" : "<script>" + script + "</script>\n") + "</body></html>\n";
}

namespace {

// Returns markup, not text: a span when there are no names, the escaped names otherwise. Escaping
// the result again would show the tags to the reader.
std::string namesText(const ArchiveClient& client) {
  return client.names.empty() ? "<span class=\"muted\">names not kept</span>" : escaped(client.names);
}

// Shows the copies' name for the client's files as the client's own.
std::string inClientTerms(std::string text, const std::string& base) {
  // The dot is part of what is searched for, so the copy's name is replaced only where an
  // extension or the like follows it.
  const std::string copy = std::string(kCopyBase) + ".";
  // The search goes on behind the text just put in, base and dot, so a client whose own base ends
  // in the copy's name is not replaced again and the loop ends. Call this before escaped(), on
  // plain text.
  for (std::size_t at = 0; (at = text.find(copy, at)) != std::string::npos; at += base.size() + 1)
    text.replace(at, copy.size(), base + ".");
  return text;
}

// The printer menu says at once when the one chosen cannot be reached.
constexpr const char* kClientScript = R"(
(function () {
  var menu = document.getElementById('device'), reach = document.getElementById('reach');
  if (!menu || !reach) return;
  function say() {
    var problem = menu.options[menu.selectedIndex].getAttribute('data-problem');
    Array.prototype.forEach.call(reach.querySelectorAll('.unreachable'), function (line) {
      line.hidden = line.getAttribute('data-printer') !== menu.value;
    });
    menu.setAttribute('aria-invalid', problem ? 'true' : 'false');
  }
  menu.addEventListener('change', say);
  say();
})();
// Each page image's box says "Drawing page N" until the image is there
// (the image, opaque, then covers it); the state line counts them, and a
// form's pages are aria-busy until all of them are drawn.
(function () {
  var state = document.getElementById('drawing'), sheets = document.querySelectorAll('a.sheet');
  if (!state || !sheets.length) return;
  var done = 0, failed = 0;
  function told() {
    state.textContent = done + failed < sheets.length
        ? 'Drawing the pages: ' + done + ' of ' + sheets.length + ' drawn' + (failed ? ', ' + failed + ' could not be' : '') +
          '. Each is drawn as it comes into view.'
        : (failed ? failed + ' of ' + sheets.length + ' pages could not be drawn.' : 'All ' + sheets.length + ' pages are drawn.');
    if (done + failed === sheets.length) state.setAttribute('data-done', '');
  }
  function settled(sheet) {
    var pages = sheet.parentNode;
    if (!pages.querySelector('a.sheet:not([data-drawn])')) pages.setAttribute('aria-busy', 'false');
  }
  Array.prototype.forEach.call(sheets, function (sheet) {
    var image = sheet.querySelector('img');
    function loaded() {
      if (sheet.hasAttribute('data-drawn')) return;
      sheet.setAttribute('data-drawn', 'yes'); ++done; told(); settled(sheet);
    }
    function broke() {
      if (sheet.hasAttribute('data-drawn')) return;
      sheet.setAttribute('data-drawn', 'no'); sheet.classList.add('failed');
      sheet.querySelector('.drawing').textContent = 'Page ' + sheet.getAttribute('data-page') + ' could not be drawn; load the page again.';
      ++failed; told(); settled(sheet);
    }
    if (image.complete && image.naturalWidth > 0) loaded();
    else { image.addEventListener('load', loaded); image.addEventListener('error', broke); }
  });
  told();
})();
)";

// The notepad's section: its text, page `notes` of it, with a way to every
// other page; or what kept it from being read.
std::string notepadSection(const ClientView& view, const NotepadPage* notes, const std::string& base) {
  std::string body = "<section id=\"notes\" aria-labelledby=\"notes-title\"><h2 id=\"notes-title\">Notepad</h2>\n";
  // `notes` may be null, which reads the same as having no notepad. Each early return closes the
  // section itself, so the page stays well formed.
  if (!view.hasNotepad || !notes) return body + "<p class=\"muted\">No notepad.</p>\n</section>\n";
  if (!notes->problem.empty())
    return body + "<p class=\"bad\" id=\"notepad-problem\">The notepad cannot be shown: " +
           escaped(inClientTerms(notes->problem, base)) + "</p>\n</section>\n";
  // notepadLeftOut is a size and serves as the flag too: 0 means that the notepad was not left out
  // of the run.
  if (view.notepadLeftOut > 0)
    body += "<p class=\"warn\" id=\"notepad-bound\">The notepad is " + sizeText(view.notepadLeftOut) + ", more than the " +
            sizeText(view.notepadLimit) +
            " the server prints for a view: its listing is not among the pages above. Its text is shown here from "
            "the archive's file, in pages; printing the client prints it all.</p>\n";
  std::string pager;
  if (notes->pages > 1) {
    // `words` goes in as markup, because the callers pass arrows as entities. The fragment brings
    // the reader back to the notepad after the page loads instead of to the top.
    auto link = [&](std::size_t page, const char* id, const char* words) {
      return "<a id=\"" + std::string(id) + "\" href=\"" + escaped(clientUrl(base)) + "?notes=" + std::to_string(page) +
             "#notes\">" + words + "</a>";
    };
    pager = "<nav class=\"notes-pager\" aria-label=\"Pages of the notepad\">";
    // The links that lead nowhere are left out. On page 3 of 7 they go to 1, 2, 4 and 7; page 1
    // has just Next and Last, and page 7 just First and Previous.
    if (notes->page > 1) pager += link(1, "notes-first", "First") + link(notes->page - 1, "notes-previous", "&larr; Previous");
    pager += "<span id=\"notes-place\">Page " + std::to_string(notes->page) + " of " + std::to_string(notes->pages) +
             " <span class=\"muted\">(" + sizeText(notes->size) + ")</span></span>";
    if (notes->page < notes->pages)
      pager += link(notes->page + 1, "notes-next", "Next &rarr;") + link(notes->pages, "notes-last", "Last");
    // A GET form puts its field in the query, so typing 5 asks for the same ?notes=5 address that
    // the links use. The min and max bind only the browser's field, so the number in the address
    // can still be anything.
    pager += "<form method=\"get\" action=\"" + escaped(clientUrl(base)) +
             "#notes\"><label for=\"notes-page\">Page</label> <input id=\"notes-page\" name=\"notes\" type=\"number\" min=\"1\" max=\"" +
             std::to_string(notes->pages) + "\" value=\"" + std::to_string(notes->page) + "\"> <button class=\"quiet\">Show</button></form></nav>\n";
  }
  // The pager stands above and below the text, so a reader at the end of a long page need not
  // scroll back. With one page it is empty and adds nothing.
  return body + pager + "<pre id=\"notepad\" data-page=\"" + std::to_string(notes->page) + "\">" + escaped(notes->text) +
         "</pre>\n" + pager + "</section>\n";
}

}  // namespace

// Writes the page from top to bottom: header, problems, actions, page count, index, one section
// per module, the notepad and the run's words. `notes` may be null; an empty `printers` leaves out
// the print form and everything that depends on it.
std::string clientPage(const ArchiveClient& client, const ClientView& view, const std::vector<PrinterChoice>& printers,
                       const std::string& token, const NotepadPage* notes) {
  const std::string& base = client.base;
  // Indexed by the number of a module's outcome, so the order here must be that of the outcome's
  // enumerators. A new outcome needs a new entry, or the lookup below reads past the end.
  static const char* const classes[] = {"printed", "nothing", "failed", "not-run"};
  std::string body = "<header><nav aria-label=\"Archive\"><a href=\"/\">&larr; Archive</a></nav>\n<h1>" + escaped(base) +
                     "</h1>\n<p>" + namesText(client) +
                     (client.number.empty() ? "" : " &middot; " + escaped(client.number)) + "</p></header>\n<main>\n";
  if (!client.damage.empty()) body += "<p class=\"bad\">Damaged: " + escaped(client.damage) + "</p>\n";
  if (!client.warning.empty()) body += "<p class=\"warn\">" + escaped(client.warning) + "</p>\n";
  // These are the run's own messages, which may name the copy's files; the client's damage and
  // warning above are shown as they are.
  for (const std::string& problem : view.problems)
    body += "<p class=\"bad problem\">" + escaped(inClientTerms(problem, base)) + "</p>\n";

  body += "<div class=\"actions\">";
  // The PDF link depends on there being printed output, the dump link on the view having a base,
  // so either can be offered without the other.
  if (!view.printed.empty())
    body += "<a id=\"pdf\" href=\"" + escaped(clientUrl(base, "client.pdf")) + "\" download=\"" + escaped(base) +
            ".pdf\">Download PDF</a>";
  if (!view.base.empty())
    body += "<a id=\"dump\" class=\"quiet\" href=\"" + escaped(clientUrl(base, "dump.json")) + "\" download=\"" +
            escaped(base) + ".json\">Dump (JSON)</a>";
  if (printers.empty()) {
    body += "<span class=\"muted\">No printer in the device table: printing is off.</span>";
  } else {
    // The form's id ties it to the "Print this form only" buttons further down, which lie outside
    // it. The token is written without escaping, so it must be made of characters that mean
    // nothing in HTML, as hex digits are.
    body += "<form id=\"print\" method=\"post\" action=\"" + escaped(clientUrl(base, "print")) +
            "\"><input type=\"hidden\" name=\"token\" value=\"" + token +
            "\"><label for=\"device\">Print to</label> <select id=\"device\" name=\"device\" aria-describedby=\"reach\">";
    // data-problem is empty for a printer that can be reached; the script reads it to set
    // aria-invalid on the menu. The option's words carry the same news for a reader without the
    // script.
    for (const PrinterChoice& printer : printers)
      body += "<option value=\"" + escaped(printer.name) + "\" data-problem=\"" + escaped(printer.problem) + "\">" +
              escaped(printer.name) + (printer.problem.empty() ? "" : " (cannot be reached)") + "</option>";
    body += "</select> <button>Print every form&hellip;</button></form>";
  }
  body += "</div>\n";
  if (!printers.empty()) {
    // One line for each printer with a problem. The script shows the line of the printer chosen in
    // the menu and hides the others, matching data-printer with the menu's value; without the
    // script all of them stay visible.
    body += "<div id=\"reach\" role=\"status\">";
    for (const PrinterChoice& printer : printers)
      if (!printer.problem.empty())
        body += "<p class=\"bad unreachable\" data-printer=\"" + escaped(printer.name) + "\">" + escaped(printer.name) +
                " cannot be reached: " + escaped(printer.problem) + ".</p>";
    body += "</div>\n";
  }

  // data-pages gives the count as a bare number, while the words beside it change between "page"
  // and "pages".
  body += "<p id=\"pages\" data-pages=\"" + std::to_string(view.pagesPrinted) + "\">" +
          std::to_string(view.pagesPrinted) + (view.pagesPrinted == 1 ? " page" : " pages") + " in print order";
  // Two bounds are at work: one on the images, one on the PDF. The PDF's is mentioned only when
  // the images already fall short, and then says whether the PDF holds all the pages or just the
  // first kMaxPdfPages.
  if (view.pagesPrinted > view.pageImages)
    body += "; the first " + std::to_string(view.pageImages) + " are shown as images (the most the server draws)" +
            (view.pagesPrinted > kMaxPdfPages ? ", the PDF holds the first " + std::to_string(kMaxPdfPages) +
                                                    " (the most it holds)"
                                              : std::string(", the PDF holds them all"));
  body += ".";
  if (view.notepadLeftOut > 0)
    body += " The notepad (" + sizeText(view.notepadLeftOut) + ") is more than the " + sizeText(view.notepadLimit) +
            " the server prints for a view: its listing is not among them; its text is shown under Notepad, in pages.";
  body += "</p>\n";
  // The script looks for this line by its id and keeps the count of drawn pages in it. With no
  // page images the line is left out, and the script then stops at once.
  if (view.pageImages > 0)
    body += "<p id=\"drawing\" role=\"status\" aria-live=\"polite\">Each page is drawn as it comes into view.</p>\n";

  // The index: every form the run printed, then the notepad.
  body += "<nav class=\"index\" aria-labelledby=\"index-title\"><h2 id=\"index-title\">Forms printed</h2><ol>";
  // Only modules that printed pages are listed, but the sections below cover the others too, so a
  // failed form is found there with its reason. Each link's target is the module's name, used as
  // the section's id.
  for (const ModuleView& module : view.modules)
    if (module.pageCount > 0)
      body += "<li><a href=\"#" + escaped(module.module) + "\">" + escaped(module.title) + "</a> <span class=\"muted\">(" +
              std::to_string(module.pageCount) + (module.pageCount == 1 ? " page" : " pages") + ")</span></li>";
  body += "<li><a href=\"#notes\">Notepad</a></li></ol></nav>\n";

  for (const ModuleView& module : view.modules) {
    // The one word serves twice: as the data-outcome attribute and as a class of the outcome's
    // paragraph.
    const char* kind = classes[static_cast<int>(module.outcome)];
    body += "<section class=\"form\" id=\"" + escaped(module.module) + "\" aria-labelledby=\"title-" +
            escaped(module.module) + "\" data-module=\"" + escaped(module.module) + "\" data-outcome=\"" + kind +
            "\" data-pages=\"" + std::to_string(module.pageCount) + "\"><h2 id=\"title-" + escaped(module.module) + "\">" +
            escaped(module.title) + " <span class=\"muted\">" + escaped(module.module) + "</span></h2><p class=\"outcome " +
            kind + "\">" + (module.words.empty() ? std::string("not run") : escaped(inClientTerms(module.words, base))) +
            "</p>";
    // The button's form attribute makes it submit the print form near the top, with the module's
    // name added to the fields. That form exists only when there are printers, hence the second
    // condition.
    if (module.pageCount > 0 && !printers.empty())
      body += "<p><button class=\"quiet print-one\" form=\"print\" name=\"module\" value=\"" + escaped(module.module) +
              "\">Print this form only&hellip;</button></p>";
    // Whether the module's first page is among those drawn decides the opening. In the other case
    // an empty box is opened after the sentence, so that the closing tag after the loop has its
    // match. aria-busy is set only where there are images, since the script clears it once each
    // sheet is drawn or has failed.
    if (module.pageCount > 0 && module.firstPage < view.pageImages)
      body += "<div class=\"pages\" aria-busy=\"true\">";
    else if (module.pageCount > 0)
      body += "<p class=\"muted\">Past the " + std::to_string(kMaxPageImages) +
              " pages the server draws as images.</p><div class=\"pages\">";
    for (std::size_t i = 0; i < module.pageCount; ++i) {
      // firstPage counts from 0 through the whole run, the image addresses from 1. For a module
      // with firstPage 4, its second page has i = 1 and page = 5: it is loaded from "6.png" and
      // labelled page 2.
      const std::size_t page = module.firstPage + i;
      // A module can lie across the bound, with its first pages drawn and the rest not; the loop
      // then ends early and the box is still closed.
      if (page >= view.pageImages) break;
      // The view's hash is part of the address, so a view with another hash has other addresses
      // and the browser does not show an image it kept from before.
      const std::string src = clientUrl(base, "pages/" + view.hash + "/" + std::to_string(page + 1) + ".png");
      const std::string alt = module.title + ", page " + std::to_string(i + 1) + " of " + std::to_string(module.pageCount);
      // The width and height give the browser the page's proportions, 1275 to 1650, before the
      // image is there, so the text does not jump as pages load. Lazy loading asks for an image
      // when it comes near the view, which spreads the drawing out. The script reads data-page for
      // the words of a failed sheet, and the "Drawing page" text is hidden from screen readers,
      // which have the alt text.
      body += "<a class=\"sheet\" data-page=\"" + std::to_string(i + 1) + "\" href=\"" + escaped(src) +
              "\" target=\"_blank\" title=\"Open full size\"><span class=\"drawing\" aria-hidden=\"true\">Drawing page " +
              std::to_string(i + 1) + " of " + std::to_string(module.pageCount) + "&hellip;</span><img class=\"page\" src=\"" +
              escaped(src) + "\" loading=\"lazy\" decoding=\"async\" width=\"1275\" height=\"1650\" alt=\"" + escaped(alt) +
              "\"></a>";
    }
    // Closes the box from either branch above; both open one exactly when pageCount is over 0.
    if (module.pageCount > 0) body += "</div>";
    body += "</section>\n";
  }
  body += notepadSection(view, notes, base);
  // Folded away in a details element, and left out when the run said nothing.
  if (!view.runLog.empty())
    body += "<details><summary>What the run said</summary><pre id=\"run\">" + escaped(inClientTerms(view.runLog, base)) +
            "</pre></details>\n";
  body += "</main>\n";
  return htmlPage(base + " - client archive", body, kClientScript);
}

// Asks before anything is printed. An empty `module` stands for every form, and an empty `problem`
// for a printer that can be reached.
std::string confirmPage(const ArchiveClient& client, const std::string& device, const std::string& token,
                        const std::string& module, const std::string& problem) {
  // Both the sentence and the hidden module field below depend on `only`, so what the page says
  // will be printed is what the form sends.
  const RegisteredModule* only = module.empty() ? nullptr : registeredModule(module);
  // This is markup already, as namesText() escapes the names, so it goes into the body without a
  // second escaping.
  const std::string what = only ? std::string(only->identity.title) + " of " + namesText(client)
                                : "Every form of " + namesText(client);
  std::string body =
      "<header><nav aria-label=\"Client\"><a href=\"" + escaped(clientUrl(client.base)) + "\">&larr; " + escaped(client.base) +
      "</a></nav>\n<h1>Print " + escaped(client.base) + "?</h1></header>\n<main>\n<p>" + what + " goes to <b>" +
      escaped(device) + "</b>.</p>\n";
  // A warning only: the Print button stays, and the user may go on, for instance after switching
  // the printer on.
  if (!problem.empty())
    body += "<p class=\"bad\" id=\"unreachable\">" + escaped(device) + " cannot be reached now: " + escaped(problem) +
            ". Printing would fail; choose another printer or put it right first.</p>\n";
  // The same address as the print form on the client's page, with the choices carried along in
  // hidden fields. The confirm field is what tells the two posts apart, as the client's page does
  // not send it. Cancel is a plain link back and sends nothing.
  body += "<form id=\"confirm\" method=\"post\" action=\"" + escaped(clientUrl(client.base, "print")) +
          "\" class=\"actions\"><input type=\"hidden\" name=\"token\" value=\"" + token +
          "\"><input type=\"hidden\" name=\"device\" value=\"" + escaped(device) + "\">" +
          (only ? "<input type=\"hidden\" name=\"module\" value=\"" + escaped(module) + "\">" : std::string()) +
          "<input type=\"hidden\" name=\"confirm\" value=\"yes\"><button id=\"yes\">Print</button> <a class=\"quiet\" href=\"" +
          escaped(clientUrl(client.base)) + "\">Cancel</a></form>\n</main>\n";
  return htmlPage("Print " + client.base, body);
}

// Shows the outcome with the run's summary in a pre element, so its line breaks survive. The
// result's `normal` flag picks both the heading's words and the class, so the two agree.
std::string printedPage(const ArchiveClient& client, const std::string& device, const PrintResult& result) {
  const std::string body =
      "<nav><a href=\"" + escaped(clientUrl(client.base)) + "\">&larr; " + escaped(client.base) + "</a></nav>\n<h1>" +
      escaped(client.base) + (result.normal ? " printed to " : " did not print normally to ") + escaped(device) +
      "</h1>\n<pre id=\"summary\" class=\"" + (result.normal ? "normal" : "failed") + "\">" +
      escaped(inClientTerms(result.summary, client.base)) + "</pre>\n";
  return htmlPage("Printed " + client.base, body);
}

// For answers that have no client to go back to, so the link leads to the archive. The title is
// escaped here for the heading, and by htmlPage() separately for the title element, so it is
// passed as plain text.
std::string messagePage(const std::string& title, const std::string& message) {
  return htmlPage(title, "<nav><a href=\"/\">&larr; Archive</a></nav>\n<h1>" + escaped(title) + "</h1>\n<p id=\"message\">" +
                           escaped(message) + "</p>\n");
}

}  // namespace qz::serve
