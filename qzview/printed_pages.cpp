#include "qzview/printed_pages.h"

#include <algorithm>
#include <utility>

#include "platform/cp437.h"

namespace qz::view {
namespace {

// Indices into PrinterCodes; the same order as qz::PrinterCode.
enum : std::size_t {
  kEmphasisOn = 2, kEmphasisOff = 3, kWideLineOn = 6, kWideLineOff = 7,
};

constexpr int kTabStop = 8;

// One distinct printer code and what it does to the two styles.
struct CodeAction {
  std::string text;
  std::vector<std::size_t> codes;  // indices of every code that is this text
};

std::vector<CodeAction> codeActions(const PrinterCodes& printerCodes) {
  std::vector<CodeAction> actions;
  for (std::size_t code = 0; code < printerCodes.size(); ++code) {
    const std::string& text = printerCodes[code];
    if (text.empty()) continue;
    auto same = std::find_if(actions.begin(), actions.end(),
                             [&](const CodeAction& a) { return a.text == text; });
    if (same == actions.end()) actions.push_back({text, {code}});
    else same->codes.push_back(code);
  }
  // Longest first, so that a text that begins another never hides it.
  std::stable_sort(actions.begin(), actions.end(), [](const CodeAction& a, const CodeAction& b) {
    return a.text.size() > b.text.size();
  });
  return actions;
}

// A style switched by an on and an off text.
void applySwitch(const std::vector<std::size_t>& codes, std::size_t on, std::size_t off, bool& style) {
  bool isOn = std::find(codes.begin(), codes.end(), on) != codes.end();
  bool isOff = std::find(codes.begin(), codes.end(), off) != codes.end();
  if (isOn && isOff) style = !style;
  else if (isOn) style = true;
  else if (isOff) style = false;
}

class PageBuilder {
 public:
  void character(char byte, bool wide, bool emphasis) {
    std::vector<PrintedRun>& runs = line_.runs;
    if (runs.empty() || runs.back().wide != wide || runs.back().emphasis != emphasis)
      runs.push_back({std::string(), wide, emphasis});
    runs.back().text += byte;
    ++column_;
  }
  std::size_t column() const { return column_; }

  void endLine() {
    page_.lines.push_back(std::move(line_));
    line_ = {};
    column_ = 0;
    pageHasCharacters_ = pageHasCharacters_ || !page_.lines.back().runs.empty();
  }

  void endPage() {
    if (!line_.runs.empty()) endLine();
    pages_.push_back(std::move(page_));
    page_ = {};
    pageHasCharacters_ = false;
  }

  std::vector<PrintedPage> finish() {
    if (!line_.runs.empty()) endLine();
    // A sheet never fed out and never printed on is no page.
    if (pageHasCharacters_) pages_.push_back(std::move(page_));
    return std::move(pages_);
  }

 private:
  std::vector<PrintedPage> pages_;
  PrintedPage page_;
  PrintedLine line_;
  std::size_t column_ = 0;
  bool pageHasCharacters_ = false;
};

}  // namespace

std::size_t PrintedLine::length() const {
  std::size_t total = 0;
  for (const PrintedRun& run : runs) total += run.text.size();
  return total;
}

std::string PrintedLine::text() const {
  std::string all;
  for (const PrintedRun& run : runs) all += run.text;
  return all;
}

std::vector<PrintedPage> parsePrinted(std::string_view bytes, const PrinterCodes& printerCodes) {
  const std::vector<CodeAction> actions = codeActions(printerCodes);
  PageBuilder builder;
  bool wide = false, emphasis = false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    auto matched = std::find_if(actions.begin(), actions.end(), [&](const CodeAction& a) {
      return bytes.substr(at).starts_with(a.text);
    });
    if (matched != actions.end()) {
      applySwitch(matched->codes, kWideLineOn, kWideLineOff, wide);
      applySwitch(matched->codes, kEmphasisOn, kEmphasisOff, emphasis);
      at += matched->text.size();
      continue;
    }
    const char byte = bytes[at++];
    switch (byte) {
      case '\r':
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        builder.endLine();
        break;
      case '\n':
        builder.endLine();
        break;
      case '\f':
        builder.endPage();
        break;
      case '\t':
        do builder.character(' ', wide, emphasis);
        while (builder.column() % kTabStop != 0);
        break;
      default:
        if (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F)
          builder.character(byte, wide, emphasis);
        break;
    }
  }
  return builder.finish();
}

std::string printedText(const std::vector<PrintedPage>& pages) {
  std::string text;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) text += "\f\n";
    for (const PrintedLine& line : pages[p].lines) text += cp437ToUtf8(line.text()) + "\n";
  }
  return text;
}

}  // namespace qz::view
