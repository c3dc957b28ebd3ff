#pragma once
// Hits per key in fixed one-minute windows: cheap, and a key's count starts
// over at each new minute. Keys should be hashes or ids, never secrets.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qv {

class PerMinuteLimit {
 public:
  explicit PerMinuteLimit(int perMinute) : perMinute_(perMinute) {}
  // Counts one hit for `key` at `now` (epoch ms); true when it is over the allowance.
  bool over(const std::string& key, int64_t now);

 private:
  int perMinute_;
  std::mutex mu_;
  std::unordered_map<std::string, std::pair<int64_t, int>> hits_;  // key → minute, count
};

}  // namespace qv
