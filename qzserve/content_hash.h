// A digest of bytes fed in pieces: SHA-256, written as 64 hex digits. The
// page cache keys a client's drawn pages by it, so that pages are drawn
// again exactly when a file's content changed, and the server's print
// tokens are made with it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qz::serve {

class ContentHash {
 public:
  ContentHash();
  ~ContentHash();
  ContentHash(const ContentHash&) = delete;
  ContentHash& operator=(const ContentHash&) = delete;

  void add(std::string_view bytes);
  // The digest of everything added; call once, last.
  std::string hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The digest of `bytes` alone.
std::string hashOf(std::string_view bytes);

}  // namespace qz::serve
