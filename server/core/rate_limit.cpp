#include "core/rate_limit.hpp"

namespace qv {

bool PerMinuteLimit::over(const std::string& key, int64_t now) {
  std::lock_guard lock(mu_);
  const int64_t minute = now / 60'000;
  // Keys of past minutes are dead weight; drop them once there are many.
  if (hits_.size() > 10'000) std::erase_if(hits_, [&](const auto& e) { return e.second.first != minute; });
  auto& [at, count] = hits_[key];
  if (at != minute) {
    at = minute;
    count = 0;
  }
  return ++count > perMinute_;
}

}  // namespace qv
