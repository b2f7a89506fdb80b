/*
 * Looks for poppler's command-line tools and makes page text comparable. wordsByLine cuts a page
 * with split, then joins each piece's words with single blanks.
 */
#include "tests/support/pdf_text.h"

#include <cstdlib>
#include <sstream>

namespace qz::testing {

bool havePoppler() {
  return std::system("{ command -v pdftotext && command -v pdfinfo && command -v pdffonts; } >/dev/null 2>&1") == 0;
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The separator must not be empty, since start advances by its length. Empty pieces are kept:
  // "a,,b" cut at "," gives three.
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

std::vector<std::string> wordsByLine(const std::string& page, const std::string& lineEnd) {
  std::vector<std::string> lines;
  for (const std::string& line : split(page, lineEnd)) {
    std::istringstream words(line);
    std::string word, joined;
    while (words >> word) joined += (joined.empty() ? "" : " ") + word;
    if (!joined.empty()) lines.push_back(joined);
  }
  return lines;
}

}  // namespace qz::testing
