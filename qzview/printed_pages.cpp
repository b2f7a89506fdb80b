#include "qzview/printed_pages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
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

// Finds where a printer code ends, byte by byte (Knuth-Morris-Pratt): each
// byte costs amortised constant time, however much of the code the bytes
// before it nearly matched.
class CodeFinder {
 public:
  explicit CodeFinder(const std::string& text) : text_(text), fallback_(text.size(), 0) {
    for (std::size_t i = 1, k = 0; i < text_.size(); ++i) {
      while (k > 0 && text_[i] != text_[k]) k = fallback_[k - 1];
      if (text_[i] == text_[k]) ++k;
      fallback_[i] = k;
    }
  }
  // True when `byte` completes the code.
  bool step(char byte) {
    while (matched_ > 0 && text_[matched_] != byte) matched_ = fallback_[matched_ - 1];
    if (text_[matched_] == byte) ++matched_;
    if (matched_ < text_.size()) return false;
    matched_ = fallback_[matched_ - 1];
    return true;
  }
  std::size_t size() const { return text_.size(); }

 private:
  std::string text_;
  std::vector<std::size_t> fallback_;  // the longest proper border of text_[0..i]
  std::size_t matched_ = 0;
};

class PageBuilder {
 public:
  explicit PageBuilder(PageSink onPage) : onPage_(std::move(onPage)) {}

  void character(char byte, bool wide, bool emphasis) {
    if (++characters_ > kMaxPageCharacters)
      throw PreviewError("page " + std::to_string(pageNumber_) + " holds more than " +
                         std::to_string(kMaxPageCharacters) + " characters: this is no printed output");
    std::vector<PrintedRun>& runs = line_.runs;
    if (runs.empty() || runs.back().wide != wide || runs.back().emphasis != emphasis)
      runs.push_back({std::string(), wide, emphasis});
    runs.back().text += byte;
    ++column_;
  }
  std::size_t column() const { return column_; }

  void endLine() {
    if (page_.lines.size() == kMaxPageLines)
      throw PreviewError("page " + std::to_string(pageNumber_) + " holds more than " +
                         std::to_string(kMaxPageLines) + " lines: this is no printed output");
    page_.lines.push_back(std::move(line_));
    line_ = {};
    column_ = 0;
    pageHasCharacters_ = pageHasCharacters_ || !page_.lines.back().runs.empty();
  }

  void endPage() {
    if (!line_.runs.empty()) endLine();
    handOver();
  }

  void finish() {
    if (!line_.runs.empty()) endLine();
    // A sheet never fed out and never printed on is no page.
    if (pageHasCharacters_) handOver();
  }

 private:
  void handOver() {
    onPage_(page_);
    page_.lines.clear();
    pageHasCharacters_ = false;
    characters_ = 0;
    ++pageNumber_;
  }

  PageSink onPage_;
  PrintedPage page_;
  PrintedLine line_;
  std::size_t column_ = 0;
  std::size_t characters_ = 0;
  std::size_t pageNumber_ = 1;
  bool pageHasCharacters_ = false;
};

}  // namespace

// The bytes not yet cut are kept in `window` with, for each, the printer
// codes that begin there (a bit per action, the longest action lowest). A
// byte is cut only once every code that may begin at it has been looked
// for, which is when the longest code's length of bytes from it are known.
struct PageCutter::State {
  State(const PrinterCodes& printerCodes, PageSink onPage)
      : actions(codeActions(printerCodes)), builder(std::move(onPage)) {
    for (const CodeAction& action : actions) {
      finders.emplace_back(action.text);
      lookahead = std::max(lookahead, action.text.size());
    }
  }

  void feed(std::string_view bytes) {
    for (char byte : bytes) {
      window.push_back(byte);
      begins.push_back(0);
      for (std::size_t a = 0; a < finders.size(); ++a) {
        // A code that begins inside one already cut (or dropped) is no code.
        if (!finders[a].step(byte) || window.size() < at + finders[a].size()) continue;
        begins[window.size() - finders[a].size()] |= static_cast<std::uint8_t>(1u << a);
      }
    }
    cut(false);
  }

  // Cuts what may be cut (all at the end), then drops what was cut.
  void cut(bool atEnd) {
    while (at < window.size() && (atEnd || at + lookahead <= window.size())) cutOne();
    if (at > 0 && (atEnd || at >= window.size() / 2)) {
      window.erase(0, at);
      begins.erase(begins.begin(), begins.begin() + static_cast<std::ptrdiff_t>(at));
      at = 0;
    }
  }

  void cutOne() {
    if (begins[at] != 0) {
      const CodeAction& matched = actions[static_cast<std::size_t>(std::countr_zero(begins[at]))];
      applySwitch(matched.codes, kWideLineOn, kWideLineOff, wide);
      applySwitch(matched.codes, kEmphasisOn, kEmphasisOff, emphasis);
      at += matched.text.size();
      return;
    }
    const char byte = window[at++];
    switch (byte) {
      case '\r':
        if (at < window.size() && window[at] == '\n') ++at;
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
        if (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F) builder.character(byte, wide, emphasis);
        break;
    }
  }

  std::vector<CodeAction> actions;  // at most 8: one bit each in `begins`
  std::vector<CodeFinder> finders;  // one per action, the same order
  PageBuilder builder;
  std::string window;
  std::vector<std::uint8_t> begins;
  std::size_t at = 0;         // the next byte to cut, in window
  std::size_t lookahead = 2;  // a CR needs the byte after it
  bool wide = false, emphasis = false;
};

PageCutter::PageCutter(const PrinterCodes& printerCodes, PageSink onPage)
    : state_(std::make_unique<State>(printerCodes, std::move(onPage))) {}
PageCutter::~PageCutter() = default;

void PageCutter::feed(std::string_view bytes) { state_->feed(bytes); }

void PageCutter::finish() {
  state_->cut(true);
  state_->builder.finish();
}

namespace {

// What a preview file begins with: such a file given back is no printed
// output, and drawn as one it would be pages of garbage.
struct Signature {
  std::string_view bytes;
  const char* kind;
};
constexpr Signature kPreviewSignatures[] = {
    {"%PDF-", "a PDF"},
    {"\x89PNG\r\n\x1A\n", "a PNG image"},
};
constexpr std::size_t kLongestSignature = 8;

class InputFile {
 public:
  explicit InputFile(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) fail(errno);
    struct stat status;
    if (::fstat(fd_, &status) != 0) fail(errno);
    if (S_ISDIR(status.st_mode)) throw PreviewError(path + " is a folder, not printed output");
  }
  ~InputFile() { ::close(fd_); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Appends up to `most` bytes to `bytes`; false at the end of the file.
  bool read(std::string& bytes, std::size_t most) {
    const std::size_t had = bytes.size();
    bytes.resize(had + most);
    for (;;) {
      const ssize_t n = ::read(fd_, bytes.data() + had, most);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(errno);
      bytes.resize(had + static_cast<std::size_t>(n));
      return n > 0;
    }
  }

 private:
  [[noreturn]] void fail(int error) const {
    throw PreviewError("cannot read " + path_ + ": " + std::strerror(error));
  }

  std::string path_;
  int fd_;
};

}  // namespace

void readPrintedFile(const std::string& path, const PrinterCodes& printerCodes, const PageSink& onPage) {
  constexpr std::size_t kPiece = 64 * 1024;
  InputFile file(path);
  std::string bytes;
  bool more = true;
  while (more && bytes.size() < kLongestSignature) more = file.read(bytes, kPiece);
  for (const Signature& signature : kPreviewSignatures)
    if (std::string_view(bytes).starts_with(signature.bytes))
      throw PreviewError(path + " is " + signature.kind + ", not printed output");
  PageCutter cutter(printerCodes, onPage);
  while (!bytes.empty()) {
    cutter.feed(bytes);
    bytes.clear();
    if (more) more = file.read(bytes, kPiece);
  }
  cutter.finish();
}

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
  std::vector<PrintedPage> pages;
  PageCutter cutter(printerCodes, [&](const PrintedPage& page) { pages.push_back(page); });
  cutter.feed(bytes);
  cutter.finish();
  return pages;
}

std::string pageText(const PrintedPage& page) {
  std::string text;
  for (const PrintedLine& line : page.lines) text += cp437ToUtf8(line.text()) + "\n";
  return text;
}

std::string printedText(const std::vector<PrintedPage>& pages) {
  std::string text;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) text += kPageBreakText;
    text += pageText(pages[p]);
  }
  return text;
}

}  // namespace qz::view
