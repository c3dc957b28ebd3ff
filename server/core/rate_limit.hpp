#pragma once
// Hits per key within a sliding window, for limits on what comes from
// outside. A key is kept while it has a hit in its window, and a refused hit
// adds nothing. No key is ever refused because of other keys: a flood of
// fresh keys can neither fill the table against newcomers nor, for keys the
// service vouches for, push out a count early. Keys should be hashes, ids or
// addresses, never secrets.
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class RateLimit {
 public:
  // For keys that exist apart from the limit (a live session, a real guest's
  // token, a member): every key is kept for its whole window, so the table
  // is bounded by what exists. Never give it a key the caller has not checked.
  static RateLimit ofKnownKeys(size_t perWindow, int64_t windowMs) { return {perWindow, windowMs, SIZE_MAX}; }
  // For addresses, which anyone brings: at `maxKeys`, a new key pushes out
  // the one hit least recently. A flood of addresses lifts no limit it did
  // not already have, as each of its own addresses comes with a full allowance.
  static RateLimit ofAddresses(size_t perWindow, int64_t windowMs, size_t maxKeys) {
    return {perWindow, windowMs, maxKeys};
  }

  // Counts one hit for `key` at `now` unless the key has had its allowance
  // within the window; true when it has (the hit is refused).
  bool over(const std::string& key, int64_t now);
  size_t keys();

 private:
  RateLimit(size_t perWindow, int64_t windowMs, size_t maxKeys)
      : perWindow_(perWindow), windowMs_(windowMs), maxKeys_(maxKeys) {}
  struct Hits {
    std::vector<int64_t> at;                      // oldest first, never more than perWindow_
    std::list<const std::string*>::iterator age;  // place in byAge_
  };
  using Table = std::unordered_map<std::string, Hits>;
  void drop(Table::iterator it);
  void forgetExpired(int64_t now);

  const size_t perWindow_;
  const int64_t windowMs_;
  const size_t maxKeys_;
  std::mutex mu_;
  Table byKey_;
  std::list<const std::string*> byAge_;  // keys of byKey_, least recently hit first
};

}  // namespace qv
