#pragma once
// Results of applied operations, kept per person so that a resent operation
// is answered again without being applied twice. Bounded, because every
// remembered result costs memory and disk: the newest kKeepPerUser of each
// person, none older than kKeepMs.
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.hpp"

namespace qv {

using UserCid = std::pair<std::string, std::string>;

class OpResults {
 public:
  static constexpr size_t kKeepPerUser = 5000;
  static constexpr int64_t kKeepMs = 30LL * 24 * 3600 * 1000;  // an outbox can wait offline for days

  const json* find(const std::string& userId, const std::string& cid) const;
  // Remembers a result made at `at`; what this pushes out is added to `dropped`.
  void remember(const std::string& userId, const std::string& cid, json result, int64_t at,
                std::vector<UserCid>& dropped);
  // Forgets every result made before `cutoff`.
  void expire(int64_t cutoff);
  size_t size() const;

 private:
  struct PerUser {
    std::unordered_map<std::string, json> byCid;
    std::deque<std::pair<int64_t, std::string>> order;  // oldest first
  };
  std::unordered_map<std::string, PerUser> users_;
};

}  // namespace qv
