#include "core/rate_limit.hpp"

#include <algorithm>

namespace qv {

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

bool RateLimit::over(const std::string& key, int64_t now) {
  std::lock_guard lock(mu_);
  forgetExpired(now);
  auto it = byKey_.find(key);
  if (it == byKey_.end()) {
    if (byKey_.size() >= maxKeys_) drop(byKey_.find(*byAge_.front()));
    it = byKey_.emplace(key, Hits{}).first;
    it->second.age = byAge_.insert(byAge_.end(), &it->first);
  } else {
    auto& at = it->second.at;
    std::erase_if(at, [&](int64_t t) { return t <= now - windowMs_; });
    if (at.size() >= perWindow_) return true;
    byAge_.splice(byAge_.end(), byAge_, it->second.age);
  }
  it->second.at.push_back(now);
  return false;
}

size_t RateLimit::keys() {
  std::lock_guard lock(mu_);
  return byKey_.size();
}

}  // namespace qv
