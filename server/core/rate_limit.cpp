#include "core/rate_limit.hpp"

#include <algorithm>

#include "core/log_line.hpp"

namespace qv {

RateLimit::RateLimit(std::string name, size_t perWindow, int64_t windowMs, size_t maxKeys)
    : name_(std::move(name)), perWindow_(perWindow), windowMs_(windowMs), maxKeys_(maxKeys) {}

void RateLimit::drop(Table::iterator it) {
  byAge_.erase(it->second.age);
  byKey_.erase(it);
}

// The key hit least recently comes first: once its last hit is out of the
// window, so are all of its hits.
void RateLimit::forgetExpired(int64_t now) {
  while (!byAge_.empty()) {
    auto it = byKey_.find(*byAge_.front());
    if (!it->second.at.empty() && it->second.at.back() > now - windowMs_) return;
    drop(it);
  }
}

bool RateLimit::roomForNewKey() {
  if (byKey_.size() < maxKeys_) {
    refusingLogged_ = false;
    return true;
  }
  if (!refusingLogged_)
    logLine("rate limit " + name_ + ": all " + std::to_string(maxKeys_) +
            " keys are within their window, new keys are refused");
  refusingLogged_ = true;
  return false;
}

bool RateLimit::fullLocked(const std::string& key, int64_t now) {
  forgetExpired(now);
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return !roomForNewKey();
  std::erase_if(it->second.at, [&](int64_t t) { return t <= now - windowMs_; });
  if (!it->second.at.empty()) return it->second.at.size() >= perWindow_;
  drop(it);
  return false;
}

void RateLimit::countLocked(const std::string& key, int64_t now) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) {
    if (!roomForNewKey()) return;
    it = byKey_.emplace(key, Hits{}).first;
    it->second.age = byAge_.insert(byAge_.end(), &it->first);
  } else {
    byAge_.splice(byAge_.end(), byAge_, it->second.age);
  }
  auto& at = it->second.at;
  at.push_back(now);
  if (at.size() > perWindow_) at.erase(at.begin());
}

bool RateLimit::full(const std::string& key, int64_t now) {
  std::lock_guard lock(mu_);
  return fullLocked(key, now);
}

void RateLimit::count(const std::string& key, int64_t now) {
  std::lock_guard lock(mu_);
  forgetExpired(now);
  countLocked(key, now);
}

bool RateLimit::over(const std::string& key, int64_t now) {
  std::lock_guard lock(mu_);
  if (fullLocked(key, now)) return true;
  countLocked(key, now);
  return false;
}

size_t RateLimit::keys() {
  std::lock_guard lock(mu_);
  return byKey_.size();
}

}  // namespace qv
