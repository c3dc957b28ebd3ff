#pragma once
// Hits per key within a sliding window, for limits on what comes from
// outside. The table is bounded: a key goes once its window holds no hit,
// a refused hit or a question adds nothing, and at the cap the key hit least
// recently goes first. Keys should be hashes, ids or addresses, never secrets.
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class RateLimit {
 public:
  RateLimit(size_t perWindow, int64_t windowMs, size_t maxKeys);
  // True when `key` has had its allowance within the window ending at `now`.
  bool full(const std::string& key, int64_t now);
  // Counts one hit for `key` at `now`.
  void count(const std::string& key, int64_t now);
  // Counts one hit unless the key is full; true when it is (the hit is refused).
  bool over(const std::string& key, int64_t now);
  size_t keys();

 private:
  struct Hits {
    std::vector<int64_t> at;                      // oldest first, never more than perWindow_
    std::list<const std::string*>::iterator age;  // place in byAge_
  };
  using Table = std::unordered_map<std::string, Hits>;
  void drop(Table::iterator it);
  void forgetExpired(int64_t now);
  bool fullLocked(const std::string& key, int64_t now);
  void countLocked(const std::string& key, int64_t now);

  const size_t perWindow_;
  const int64_t windowMs_;
  const size_t maxKeys_;
  std::mutex mu_;
  Table byKey_;
  std::list<const std::string*> byAge_;  // keys of byKey_, least recently hit first
};

}  // namespace qv
