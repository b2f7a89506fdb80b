#include "modules/notepad/notepad_printer.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qz {
namespace {

// The first CR or LF in [at, end), or end. One pass over the bytes, 16 at a
// time where the machine has the instructions for it.
const char* findLineEnd(const char* at, const char* end) {
#if defined(__SSE2__)
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (; end - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const int found = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, lineFeed)));
    if (found != 0) return at + std::countr_zero(static_cast<unsigned>(found));
  }
#endif
  for (; at != end; ++at)
    if (*at == '\r' || *at == '\n') return at;
  return end;
}

std::string_view between(const char* begin, const char* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

NotepadPrinter::NotepadPrinter(FormPage& page, int linesPerPage)
    : page_(page),
      width_(static_cast<std::size_t>(std::max(page.lineWidth(), 0))),
      linesPerPage_(linesPerPage) {
  piece_.reserve(width_);
}

void NotepadPrinter::print(std::string_view block) {
  const char* at = block.data();
  const char* end = at + block.size();
  if (at != end && afterCarriageReturn_) {
    afterCarriageReturn_ = false;
    if (*at == '\n') ++at;
  }
  if (width_ == 0)
    printRuns(at, end);
  else
    printPieces(at, end);
}

void NotepadPrinter::printRuns(const char* at, const char* end) {
  // [held, at): whole lines not yet printed, each ended by its own CR LF
  // but the last, whose CR LF begins at heldEnd (null: no whole line held).
  const char* held = at;
  const char* heldEnd = nullptr;
  auto printHeld = [&] {
    page_.print(between(held, heldEnd));
    page_.endLine();
  };
  for (;;) {
    const char* stop = findLineEnd(at, end);
    if (stop == end) break;
    const bool crLf = *stop == '\r' && stop + 1 != end && stop[1] == '\n';
    heldEnd = stop;
    at = stop + (crLf ? 2 : 1);
    insideLine_ = false;
    if (!crLf) afterCarriageReturn_ = *stop == '\r' && at == end;
    // A line end to be printed as CR LF, or a full page: what is held goes out.
    if (!crLf || pageLines_ + 1 == linesPerPage_) {
      printHeld();
      lineEnded();
      held = at;
      heldEnd = nullptr;
    } else {
      ++pageLines_;
    }
  }
  if (heldEnd) {
    printHeld();
    held = heldEnd + 2;
  }
  if (held != end) {
    page_.print(between(held, end));
    insideLine_ = true;
  }
}

void NotepadPrinter::printPieces(const char* at, const char* end) {
  for (;;) {
    const char* stop = findLineEnd(at, end);
    piece(between(at, stop));
    if (stop == end) {
      if (at != end) insideLine_ = true;
      return;
    }
    const bool crLf = *stop == '\r' && stop + 1 != end && stop[1] == '\n';
    at = stop + (crLf ? 2 : 1);
    if (!crLf) afterCarriageReturn_ = *stop == '\r' && at == end;
    insideLine_ = false;
    if (!piece_.empty()) page_.print(piece_);
    piece_.clear();
    page_.endLine();
    lineEnded();
  }
}

void NotepadPrinter::piece(std::string_view bytes) {
  while (!bytes.empty()) {
    // A full piece with more of the line to come: the piece goes out and ends,
    // as the line width ends it inside a long item.
    if (piece_.size() == width_) {
      page_.print(piece_);
      page_.endLine();
      piece_.clear();
    }
    const std::size_t take = std::min(width_ - piece_.size(), bytes.size());
    piece_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
  }
}

void NotepadPrinter::lineEnded() {
  if (++pageLines_ < linesPerPage_) return;
  page_.formFeed();
  pageLines_ = 0;
}

void NotepadPrinter::finish() {
  if (!insideLine_) return;
  insideLine_ = false;
  if (!piece_.empty()) page_.print(piece_);
  piece_.clear();
  page_.endLine();
  lineEnded();
}

}  // namespace qz
