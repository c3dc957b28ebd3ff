#pragma once
// Hits per key within a sliding window, for limits on what comes from
// outside. The table is bounded: a key goes once its window holds no hit, a
// refused hit or a question adds nothing, and while the table is full of keys
// with hits in their window, a new key is refused (and that is logged) rather
// than one of them forgotten: forgetting a key would give it its allowance
// again, so a flood of fresh keys could lift anyone's limit. Keys should be
// hashes, ids or addresses, never secrets.
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

class RateLimit {
 public:
  // `name` says in the log which limit turned new keys away.
  RateLimit(std::string name, size_t perWindow, int64_t windowMs, size_t maxKeys);
  // True when a hit for `key` at `now` would be refused: the key has had its
  // allowance within the window, or it is new and the table has no room.
  bool full(const std::string& key, int64_t now);
  // Counts one hit for `key` at `now`; nothing when `full` would refuse it.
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
  // False (and logged once until a new key gets in again) when the table is full of live keys.
  bool roomForNewKey();

  const std::string name_;
  const size_t perWindow_;
  const int64_t windowMs_;
  const size_t maxKeys_;
  std::mutex mu_;
  Table byKey_;
  std::list<const std::string*> byAge_;  // keys of byKey_, least recently hit first
  bool refusingLogged_ = false;
};

}  // namespace qv
