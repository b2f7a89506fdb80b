/*
 * Builds the HTML page that lists the archive's clients: a search form, a count, a table with
 * sortable heads and a pager. The search, order, page size and page number all travel in the
 * address, so the form and links work as plain requests. The script only makes this smoother: it
 * fetches the same page and swaps in the contents of the results element. archivePage puts the
 * parts together from a ListPage already searched, sorted and cut to one page, and ties them to
 * the script by shared element ids and the class "list".
 */
#include "qzserve/archive_page.h"

#include <ctime>

#include "qzserve/html_text.h"
#include "qzserve/html_views.h"

namespace qz::serve {
namespace {

// "50,000"
std::string counted(std::size_t number) {
  const std::string digits = std::to_string(number);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: for 50000 that is at i = 2,
    // with three left. The test on i keeps 500 from becoming ",500".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// The time is in the server's own time zone, to the minute; the division drops the fraction of a
// second.
std::string timeText(std::int64_t nanoseconds) {
  const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1'000'000'000);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// The list's address for the same search with some values changed.
std::string listUrl(const ListRequest& request, Column sort, bool descending, std::size_t page) {
  std::string url = "/?sort=" + std::string(nameOf(sort)) + "&dir=" + (descending ? "desc" : "asc");
  // The query, size and page are added only when they differ from an empty search, the default
  // size and page one, so a plain list keeps a short address.
  if (!request.query.empty()) url += "&q=" + urlPart(request.query);
  if (request.size != kDefaultPageSize) url += "&size=" + std::to_string(request.size);
  if (page > 1) url += "&page=" + std::to_string(page);
  return url;
}

struct Heading {
  Column column;
  const char* label;
};
// The order matters twice: archivePage indexes this table by the value of a Column, and row writes
// its cells in the same order. A new column must be put in the same place in all three.
constexpr Heading kHeadings[] = {{Column::base, "Base name"},   {Column::names, "Names on the return"},
                                 {Column::number, "Number"},    {Column::forms, "Forms"},
                                 {Column::notepad, "Notepad"},  {Column::changed, "Last changed"},
                                 {Column::files, "Files"}};

// With sortable false the heads are plain labels without links, as while the archive is first
// being read.
std::string headings(const ListRequest& request, bool sortable) {
  std::string row = "<thead><tr>";
  for (const Heading& heading : kHeadings) {
    const bool sorted = request.sort == heading.column;
    row += "<th scope=\"col\"";
    if (sorted) row += std::string(" aria-sort=\"") + (request.descending ? "descending" : "ascending") + "\"";
    row += ">";
    if (!sortable) {
      row += heading.label;
    } else {
      // The first click sorts the column its usual way (the newest first for
      // the last change), the next the other way.
      const bool descending = sorted ? !request.descending : heading.column == Column::changed;
      // The arrow shows the order the list has now, the hidden text the order a click would give:
      // a column sorted ascending has the upward arrow and a link with dir=desc. The link goes to
      // page one, since a page number means nothing in another order.
      row += "<a class=\"list\" href=\"" + escaped(listUrl(request, heading.column, descending, 1)) + "\">" +
             heading.label + (sorted ? (request.descending ? " <span aria-hidden=\"true\">&#9660;</span>"
                                                           : " <span aria-hidden=\"true\">&#9650;</span>")
                                     : "") +
             "<span class=\"hidden\">, sort " +
             (descending ? (heading.column == Column::changed ? "newest first" : "descending")
                         : (heading.column == Column::changed ? "oldest first" : "ascending")) +
             "</span></a>";
    }
    row += "</th>";
  }
  return row + "</tr></thead>\n";
}

// The order as a labelled control of the search form: where the column
// heads are hidden (a phone's width, where rows are cards), it is the way
// to sort; elsewhere it is hidden and carries the order the heads chose.
std::string sortControl(const ListRequest& request) {
  // The names sort and dir are the ones listUrl writes, so submitting the form and following a
  // head's link give the same kind of address; the script finds both controls by their ids.
  std::string control = "<span class=\"sorting\"><label for=\"sort\">Sort by</label><select id=\"sort\" name=\"sort\">";
  for (const Heading& heading : kHeadings)
    control += "<option value=\"" + std::string(nameOf(heading.column)) + "\"" +
               (heading.column == request.sort ? " selected" : "") + ">" + heading.label + "</option>";
  control += "</select><label for=\"dir\">Order</label><select id=\"dir\" name=\"dir\"><option value=\"asc\"" +
             std::string(request.descending ? "" : " selected") + ">Ascending</option><option value=\"desc\"" +
             (request.descending ? " selected" : "") + ">Descending</option></select></span>";
  return control;
}

std::string row(const ArchiveClient& client) {
  std::string forms;
  for (const std::string& form : client.forms) forms += "<li>" + escaped(form) + "</li>";
  if (!forms.empty()) forms = "<ul class=\"forms\">" + forms + "</ul>";
  // Damage hides a warning: the cell shows one or the other.
  std::string state = client.damage.empty()
                          ? (client.warning.empty() ? "" : "<span class=\"warn\">" + escaped(client.warning) + "</span>")
                          : "<span class=\"bad\">damaged: " + escaped(client.damage) + "</span>";
  // Put in front of the state, so a damaged description still shows its damage after this note.
  if (!client.hasClientFiles()) state = "<span class=\"muted\">a description only</span> " + state;
  const std::string names =
      client.names.empty() ? "<span class=\"muted\">names not kept</span>" : escaped(client.names);
  // Text that comes from the archive is escaped here, as a name may hold markup characters.
  // data-search holds the base, names and number in folded form, without the forms. Each cell
  // repeats its column's name in data-label, as the heads are hidden where rows are cards.
  return "<tr class=\"client" + std::string(client.damage.empty() ? "" : " damaged") + "\" data-base=\"" +
         escaped(client.base) + "\" data-search=\"" + escaped(folded(client.base + " " + client.names + " " + client.number)) +
         "\"><td data-label=\"Base name\"><a href=\"" + escaped(clientUrl(client.base)) + "\">" + escaped(client.base) +
         "</a></td><td data-label=\"Names\">" + names + "</td><td class=\"nowrap\" data-label=\"Number\">" +
         escaped(client.number) + "</td><td data-label=\"Forms\">" + forms + "</td><td data-label=\"Notepad\">" +
         (client.hasNotepad ? "yes" : "") + "</td><td class=\"nowrap\" data-label=\"Last changed\">" +
         timeText(client.changed) + "</td><td data-label=\"Files\">" + state + "</td></tr>\n";
}

std::string pager(const ListPage& page, const ListRequest& request) {
  // An empty list and a list of one page need no pager.
  if (page.pages <= 1) return "";
  std::string nav = "<nav class=\"pager\" aria-label=\"Pages of the list\">";
  if (page.page > 1)
    nav += "<a class=\"list\" rel=\"prev\" id=\"previous\" href=\"" +
           escaped(listUrl(request, request.sort, request.descending, page.page - 1)) + "\">&larr; Previous</a>";
  nav += "<span>Page " + counted(page.page) + " of " + counted(page.pages) + "</span>";
  if (page.page < page.pages)
    nav += "<a class=\"list\" rel=\"next\" id=\"next\" href=\"" +
           escaped(listUrl(request, request.sort, request.descending, page.page + 1)) + "\">Next &rarr;</a>";
  return nav + "</nav>\n";
}

// Each load takes a number from asked, and an answer that is no longer the latest is dropped, so a
// slow reply cannot overwrite a newer one. Typing waits 120 ms after the last key before it loads.
// Clicks are caught on the results element itself, which stays while its contents are replaced, so
// new links need no listeners of their own. When a fetch fails, form.submit() loads the page the
// ordinary way; it raises no submit event, so the handler here does not catch it.
constexpr const char* kListScript = R"(
(function () {
  var form = document.getElementById('find'), box = document.getElementById('search');
  var results = document.getElementById('results'), size = document.getElementById('size');
  var timer = 0, asked = 0;
  function load(url) {
    var mine = ++asked;
    results.setAttribute('aria-busy', 'true');
    fetch(url, {credentials: 'same-origin'}).then(function (answer) { return answer.text(); }).then(function (text) {
      if (mine !== asked) return;
      var fresh = new DOMParser().parseFromString(text, 'text/html').getElementById('results');
      if (!fresh) return;
      results.innerHTML = fresh.innerHTML;
      results.removeAttribute('aria-busy');
      history.replaceState(null, '', url);
      // The order a column head chose is the form's, for the next search.
      var chosen = new URLSearchParams(url.split('?')[1] || '');
      ['sort', 'dir'].forEach(function (id) {
        if (chosen.get(id)) document.getElementById(id).value = chosen.get(id);
      });
    }).catch(function () { if (mine === asked) form.submit(); });
  }
  function asTyped() {
    var values = new URLSearchParams(new FormData(form));
    return '/?' + values.toString();
  }
  box.addEventListener('input', function () {
    clearTimeout(timer);
    timer = setTimeout(function () { load(asTyped()); }, 120);
  });
  size.addEventListener('change', function () { load(asTyped()); });
  ['sort', 'dir'].forEach(function (id) {
    document.getElementById(id).addEventListener('change', function () { load(asTyped()); });
  });
  form.addEventListener('submit', function (event) { event.preventDefault(); clearTimeout(timer); load(asTyped()); });
  results.addEventListener('click', function (event) {
    var link = event.target.closest('a.list');
    if (!link || event.ctrlKey || event.metaKey || event.shiftKey) return;
    event.preventDefault();
    load(link.getAttribute('href'));
  });
})();
)";

}  // namespace

std::string archivePage(const ListPage& page, const ListRequest& request, const std::string& folder,
                        const FirstReading* reading) {
  std::string body = "<header><h1>Client archive</h1><p class=\"muted\">" + escaped(folder) + "</p></header>\n<main>\n";
  // The form has no page field, so a new search or page size starts again at page one.
  body += "<form id=\"find\" class=\"search\" role=\"search\" method=\"get\" action=\"/\">"
          "<label for=\"search\">Find a client</label><input id=\"search\" name=\"q\" type=\"search\" value=\"" +
          escaped(request.query) +
          "\" placeholder=\"Name, number, base name or form\" autocomplete=\"off\" aria-describedby=\"search-hint\" "
          "aria-controls=\"results\">" +
          sortControl(request) + "<label for=\"size\">Per page</label><select id=\"size\" name=\"size\">";
  for (std::size_t size : kPageSizes)
    body += "<option" + std::string(size == request.size ? " selected" : "") + ">" + std::to_string(size) + "</option>";
  body += "</select><button>Search</button></form>\n"
          "<p id=\"search-hint\" class=\"muted hint\">Words in any order (\"Ashby, Ada\"); the number with or without "
          "its dashes, or its last four digits; a base name; a form by its number (\"8615\").</p>\n";

  // What changes with the search must be inside this element, because the script replaces nothing
  // else but the values of the two order controls.
  body += "<div id=\"results\" aria-live=\"polite\">\n";
  if (reading)
    body += "<p id=\"reading\" class=\"warn\" role=\"status\">The archive is being read: " + counted(reading->read) +
            " of " + counted(reading->of) +
            " clients so far. Until then the list is by base name; search and sorting come once every client is "
            "read. <a href=\"/\">Load the list again</a>.</p>\n";
  // first counts from zero and the text from one: with first 50 and 50 rows, last is 100 and the
  // line reads 51 to 100.
  const std::size_t last = page.first + page.rows.size();
  body += "<p id=\"count\">";
  // Nothing found for a search offers a way back to the full list; with no search, the archive
  // itself is empty.
  if (page.matching == 0 && !request.query.empty()) {
    body += "<span id=\"none\">No client matches &ldquo;" + escaped(request.query) +
            "&rdquo;.</span> <a class=\"list\" href=\"/\">Show every client</a>";
  } else if (page.matching == 0) {
    body += "The archive holds no client.";
  } else {
    // The number matching is written in plain digits inside its own element, 1234 rather than
    // 1,234; the other counts have commas.
    body += "Clients " + counted(page.first + 1) + "&ndash;" + counted(last) + " of <span id=\"shown\">" +
            std::to_string(page.matching) + "</span>";
    if (!request.query.empty()) body += " matching &ldquo;" + escaped(request.query) + "&rdquo;";
    body += " <span class=\"muted\">(the archive holds " + counted(page.total) + ")</span>";
  }
  body += "</p>\n";
  if (!page.rows.empty()) {
    body += "<table id=\"clients\"><caption class=\"hidden\">Clients, sorted by " +
            std::string(kHeadings[static_cast<std::size_t>(request.sort)].label) +
            (request.descending ? ", descending" : ", ascending") + "</caption>" + headings(request, reading == nullptr) +
            "<tbody>\n";
    // The rows are pointers into clients held elsewhere, which must stay alive until the page is
    // built.
    for (const ArchiveClient* client : page.rows) body += row(*client);
    body += "</tbody></table>\n";
  }
  // The pager comes before the closing tag of results, so it is renewed with the rows and its
  // links reach the script's click handler.
  body += pager(page, request) + "</div>\n</main>\n";
  return htmlPage("Client archive", body, kListScript);
}

}  // namespace qz::serve
