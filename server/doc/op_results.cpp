/*
 * Keeps each person's results in a map by cid, beside a queue of their times. Both must hold the
 * same cids, so entries leave the two together. expire stops at the first entry that is recent
 * enough, which relies on results being remembered in time order.
 */
#include "doc/op_results.hpp"

namespace qv {

const json* OpResults::find(const std::string& userId, const std::string& cid) const {
  auto user = users_.find(userId);
  if (user == users_.end()) return nullptr;
  auto it = user->second.byCid.find(cid);
  return it == user->second.byCid.end() ? nullptr : &it->second;
}

void OpResults::remember(const std::string& userId, const std::string& cid, json result, int64_t at,
                         std::vector<UserCid>& dropped) {
  PerUser& user = users_[userId];
  auto [it, fresh] = user.byCid.insert_or_assign(cid, std::move(result));
  // A repeated cid gets the new result but keeps its old place and time.
  if (fresh) user.order.emplace_back(at, cid);
  while (user.order.size() > kKeepPerUser) {
    // Must come before the next line, which moves the cid away.
    user.byCid.erase(user.order.front().second);
    dropped.emplace_back(userId, std::move(user.order.front().second));
    user.order.pop_front();
  }
}

void OpResults::expire(int64_t cutoff) {
  for (auto it = users_.begin(); it != users_.end();) {
    PerUser& user = it->second;
    while (!user.order.empty() && user.order.front().first < cutoff) {
      user.byCid.erase(user.order.front().second);
      user.order.pop_front();
    }
    it = user.order.empty() ? users_.erase(it) : std::next(it);
  }
}

size_t OpResults::size() const {
  size_t n = 0;
  for (const auto& [id, user] : users_) n += user.byCid.size();
  return n;
}

}  // namespace qv
