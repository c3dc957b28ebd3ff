/*
 * Counts admitted connections in total and per address, with both maps and whenEmpty_ guarded by
 * mu_. A slot enters live_ through admit, gets its connection through attach and leaves through
 * release when it is destroyed. Connections and the callback are called only after mu_ is dropped,
 * since either may destroy a slot and so lock it again.
 */
#include "net/connections.hpp"

namespace qv {

std::unique_ptr<Connections::Slot> Connections::admit(const std::string& addr) {
  std::lock_guard lock(mu_);
  if (whenEmpty_ || live_.size() >= caps_.total) return nullptr;
  auto& mine = perAddress_[addr];
  if (mine.connections >= caps_.perAddress) return nullptr;
  ++mine.connections;
  auto slot = std::make_unique<Slot>(*this, addr);
  live_[slot.get()];
  return slot;
}

size_t Connections::open() {
  std::lock_guard lock(mu_);
  return live_.size();
}

void Connections::attach(Slot* slot, const std::shared_ptr<Connection>& c) {
  std::lock_guard lock(mu_);
  live_[slot] = c;
}

bool Connections::holdUpload(Slot* slot, uint64_t bytes) {
  std::lock_guard lock(mu_);
  auto& share = perAddress_[slot->addr_];
  const uint64_t others = share.uploadBytes - slot->upload_;
  // Subtracting avoids the overflow that others + bytes could hit; others never exceeds the cap.
  // With a cap of 100 and a share of 70, 30 of it this slot's, up to 60 fits.
  if (bytes > caps_.uploadBytesPerAddress - others) return false;
  share.uploadBytes = others + bytes;
  slot->upload_ = bytes;
  return true;
}

void Connections::release(Slot* slot) {
  std::function<void()> done;
  {
    std::lock_guard lock(mu_);
    if (!live_.erase(slot)) return;
    auto it = perAddress_.find(slot->addr_);
    it->second.uploadBytes -= slot->upload_;
    if (--it->second.connections == 0) perAddress_.erase(it);
    if (live_.empty()) done = whenEmpty_;
  }
  if (done) done();
}

void Connections::stopAll(std::function<void()> whenEmpty) {
  std::vector<std::shared_ptr<Connection>> all;
  bool empty = false;
  {
    std::lock_guard lock(mu_);
    whenEmpty_ = whenEmpty;  // from now on nothing is admitted
    empty = live_.empty();
    for (auto& [slot, c] : live_)
      if (auto held = c.lock()) all.push_back(std::move(held));
  }
  // With no slot left, no release will come to run it.
  if (empty) return whenEmpty();
  for (auto& c : all) c->stop();
}

void Connections::forgetAll() {
  std::vector<std::shared_ptr<Connection>> all;
  {
    std::lock_guard lock(mu_);
    whenEmpty_ = [] {};
    for (auto& [slot, c] : live_)
      if (auto held = c.lock()) all.push_back(std::move(held));
  }
  for (auto& c : all) c->forget();
}

}  // namespace qv
