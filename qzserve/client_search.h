// Finding clients as people look for them, and the keys the list sorts by.
//
// A query is words, each of which must find something of the client, in any
// order and any letter case, accents ignored ("Ashby, Ada" finds Ada Ashby):
// - a word finds a word of the names or the base name that begins with it;
// - digits (with or without dashes) find the identifying number: all nine
//   of them, or as its last four digits; any digits also find a form by its
//   number ("8615"), and "Form 8615" is the same as "8615";
// - a base name is found whole or by its beginning.
// The keys are made once per client summary; matching is a few string
// comparisons, with no allocation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qzserve/archive_listing.h"

namespace qz::serve {

// Lower case, accents taken off the Latin letters, every character but
// letters and digits a space; runs of spaces as one. UTF-8 in, ASCII out
// (a character it does not know is a space).
std::string folded(std::string_view utf8);

struct SearchKeys {
  std::vector<std::string> words;       // the names' and the base's, folded; hyphenated ones also joined
  std::string digits;                   // the identifying number's digits
  std::vector<std::string> formNumbers;  // "8615", "1040ez", "w2", folded
  std::string lastNameFirst;            // the names as "ashby ada", for sorting
};

SearchKeys searchKeysOf(const ArchiveClient& client);

class ClientQuery {
 public:
  explicit ClientQuery(std::string_view text);
  bool empty() const { return terms_.empty(); }
  bool matches(const SearchKeys& keys) const;

 private:
  struct Term {
    std::string word;    // folded, hyphens joined
    std::string digits;  // when the word is digits (and dashes) only
    bool formOnly = false;  // after "form": a form's number only
  };
  std::vector<Term> terms_;
};

}  // namespace qz::serve
