// Reading rendered pages back with poppler's tools, for the tests of the
// preview and of printing through the spooler.
#pragma once

#include <string>
#include <vector>

namespace qz::testing {

// True when pdftotext, pdfinfo and pdffonts are installed.
bool havePoppler();

// The pieces of `text` between the separators.
std::vector<std::string> split(const std::string& text, const std::string& separator);

// A page's words line by line: pdftotext guesses the blanks between words,
// so a run of blanks counts as one and empty lines not at all.
std::vector<std::string> wordsByLine(const std::string& page, const std::string& lineEnd);

}  // namespace qz::testing
