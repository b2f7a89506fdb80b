/*
 * Finds clients by typed text: searchKeysOf turns a client into lists of folded words, digits and
 * form numbers, and ClientQuery turns the typed text into terms that matches() looks for at the
 * beginning of those keys. Both sides are cut by typedTokens and folded by the same functions, so
 * case, accents and punctuation cannot make them differ; a change to the folding must reach both.
 * A client is found only when every term matches something.
 */
#include "qzserve/client_search.h"

#include <algorithm>
#include <array>

namespace qz::serve {
namespace {

// The Latin-1 letters U+00C0 to U+00FF without their accents ("" for the
// two signs among them).
constexpr std::array<const char*, 64> kLatin1 = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "y"};

// Latin Extended-A, U+0100 to U+017F, as runs of one base letter.
struct LatinRun {
  // Inclusive; a run begins just after the previous run's last.
  char32_t last;
  const char* letters;
};
// Must stay ascending and end at 0x17F, because foldedPoint takes the first run whose last is not
// below the point: U+0141 passes 0x138 and stops at 0x142, giving "l".
constexpr LatinRun kLatinExtended[] = {
    {0x105, "a"}, {0x10D, "c"}, {0x111, "d"}, {0x11B, "e"}, {0x123, "g"}, {0x127, "h"}, {0x131, "i"},
    {0x133, "ij"}, {0x135, "j"}, {0x138, "k"}, {0x142, "l"}, {0x14B, "n"}, {0x151, "o"}, {0x153, "oe"},
    {0x159, "r"}, {0x161, "s"}, {0x167, "t"}, {0x173, "u"}, {0x175, "w"}, {0x178, "y"}, {0x17E, "z"},
    {0x17F, "s"}};

// What a code point folds to: letters and digits, "" to join (apostrophes),
// " " for anything else.
std::string_view foldedPoint(char32_t point) {
  // Two bytes for each ASCII code, of which the first is the folded character: 'A' (65) is read at
  // 130 and gives "a". Being static, the table outlives the views returned from it.
  static const std::string ascii = [] {
    std::string table(128 * 2, ' ');
    for (int c = 0; c < 128; ++c) {
      if (c >= 'A' && c <= 'Z') table[2 * c] = static_cast<char>(c - 'A' + 'a');
      else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) table[2 * c] = static_cast<char>(c);
    }
    return table;
  }();
  if (point == '\'' || point == 0x2019 || point == 0x2018) return "";
  if (point < 128) return std::string_view(ascii).substr(2 * point, 1);
  if (point >= 0xC0 && point <= 0xFF) {
    const char* letters = kLatin1[point - 0xC0];
    return *letters ? std::string_view(letters) : std::string_view(" ");
  }
  if (point >= 0x100 && point <= 0x17F)
    for (const LatinRun& run : kLatinExtended)
      if (point <= run.last) return run.letters;
  return " ";
}

// The next code point of UTF-8 text at `at`, moving past it; a byte that
// begins no sequence is taken alone.
char32_t nextPoint(std::string_view text, std::size_t& at) {
  // The caller must make sure that `at` is inside the text.
  const auto lead = static_cast<unsigned char>(text[at++]);
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // The lead byte's own bits come first, then six from each continuation byte: C3 85 gives 3, then
  // 3 * 64 + 5 = 0xC5, which folds to "a".
  char32_t point = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0F : more == 1 ? lead & 0x1F : lead;
  for (; more > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; --more)
    point = (point << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  // A sequence cut short becomes U+FFFD, which folds to a space. The byte that broke it has not
  // been consumed, so it is read as the next point.
  return more == 0 ? point : 0xFFFD;
}

std::vector<std::string> splitWords(std::string_view folded) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < folded.size();) {
    const std::size_t end = std::min(folded.find(' ', at), folded.size());
    if (end > at) words.emplace_back(folded.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// Text split at spaces and commas, as typed.
std::vector<std::string_view> typedTokens(std::string_view text) {
  // These are views into `text`, which must outlive them.
  std::vector<std::string_view> tokens;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \t,;", at), text.size());
    if (end > at) tokens.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return tokens;
}

std::string joined(const std::vector<std::string>& words) {
  std::string all;
  for (const std::string& word : words) all += word;
  return all;
}

bool anyBeginsWith(const std::vector<std::string>& words, std::string_view start) {
  return std::any_of(words.begin(), words.end(), [&](const std::string& word) { return word.starts_with(start); });
}

bool isSuffix(const std::string& word) {
  return word == "jr" || word == "sr" || word == "ii" || word == "iii" || word == "iv";
}

}  // namespace

std::string folded(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::string_view piece = foldedPoint(nextPoint(utf8, at));
    // Runs of separators shrink to one space and none leads, so "A -- b" becomes "a b".
    if (piece == " " && (out.empty() || out.back() == ' ')) continue;
    out += piece;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

SearchKeys searchKeysOf(const ArchiveClient& client) {
  SearchKeys keys;
  for (const std::string* text : {&client.names, &client.base})
    for (std::string_view token : typedTokens(*text)) {
      std::vector<std::string> parts = splitWords(folded(token));
      if (parts.size() > 1) keys.words.push_back(joined(parts));  // "smith-jones" as "smithjones"
      for (std::string& part : parts) keys.words.push_back(std::move(part));
    }
  // Only digits are kept, so a number stored as "12-34" is found by "1234" and by "12-34", which
  // the query joins the same way.
  for (char c : client.number)
    if (c >= '0' && c <= '9') keys.digits += c;
  for (const std::string& title : client.forms)
    if (title.starts_with("Form ")) {
      // From after "Form " up to the comma: in "Form 12-B, x" the comma is at 9, so 4 characters
      // are taken and "12b" is kept. Without a comma the length is huge and substr stops at the
      // end.
      const std::string_view number = std::string_view(title).substr(5, title.find(',') - 5);
      keys.formNumbers.push_back(joined(splitWords(folded(number))));
    }
  std::vector<std::string> names;
  // A hyphenated name is one name: "Ångström-Lund" sorts as "angstromlund".
  for (std::string_view token : typedTokens(client.names))
    if (std::string name = joined(splitWords(folded(token))); !name.empty()) names.push_back(std::move(name));
  // Steps back over suffixes to the last name but never past the first word: "John Smith Jr" gives
  // "smith john jr". ListIndex sorts the names column by this key.
  std::size_t last = names.size();
  while (last > 1 && isSuffix(names[last - 1])) --last;
  if (last > 0) {
    keys.lastNameFirst = names[last - 1];
    for (std::size_t i = 0; i < names.size(); ++i)
      if (i != last - 1) keys.lastNameFirst += " " + names[i];
  }
  return keys;
}

ClientQuery::ClientQuery(std::string_view text) {
  bool formNext = false;
  const std::vector<std::string_view> tokens = typedTokens(text);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::vector<std::string> parts = splitWords(folded(tokens[i]));
    if (parts.empty()) continue;
    Term term;
    term.word = joined(parts);
    // As the last token, "form" stays an ordinary word, so it can still find a name that begins
    // with it. Otherwise it makes no term of its own and ties the next one to form numbers.
    if ((term.word == "form" || term.word == "forms") && i + 1 < tokens.size()) {
      formNext = true;
      continue;
    }
    if (term.word.find_first_not_of("0123456789") == std::string::npos) term.digits = term.word;
    term.formOnly = formNext;
    formNext = false;
    terms_.push_back(std::move(term));
  }
}

bool ClientQuery::matches(const SearchKeys& keys) const {
  for (const Term& term : terms_) {
    // Form numbers are tried first for every term, so a plain "10" also finds clients with a form
    // whose number begins with 10.
    if (anyBeginsWith(keys.formNumbers, term.word)) continue;
    if (term.formOnly) return false;
    if (!term.digits.empty()) {
      const std::string& digits = term.digits;
      if (keys.digits.starts_with(digits)) continue;
      // Exactly four digits may also be the end of the number: "6789" finds 123456789, while "789"
      // does not match it this way.
      if (digits.size() == 4 && keys.digits.ends_with(digits)) continue;
    }
    // Digits that missed the number still get here, since a name or base may begin with them.
    if (!anyBeginsWith(keys.words, term.word)) return false;
  }
  return true;
}

}  // namespace qz::serve
