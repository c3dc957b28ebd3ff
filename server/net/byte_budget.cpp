/*
 * Counts held bytes per owner and in total under one mutex; grow and release change both together,
 * so `held_` stays the sum of `owners_`.
 */
#include "net/byte_budget.hpp"

namespace qv {

uint64_t ByteBudget::held() const {
  std::lock_guard lock(mu_);
  return held_;
}

uint64_t ByteBudget::heldBy(const std::string& owner) const {
  std::lock_guard lock(mu_);
  const auto it = owners_.find(owner);
  return it == owners_.end() ? 0 : it->second;
}

ByteBudget::Room ByteBudget::Share::grow(uint64_t bytes) {
  if (bytes == 0) return Room::Yes;
  const Limits& limits = budget_.limits_;
  // By default a holder of 100 KiB asking for 30 more would pass 128 KiB, so its ceiling drops
  // from 64 to 56 MiB.
  const bool small = bytes <= limits.small && bytes_ <= limits.small - bytes;
  const uint64_t total = small ? limits.total : limits.total - limits.reserve;
  std::lock_guard lock(budget_.mu_);
  const auto it = budget_.owners_.find(owner_);
  const uint64_t owned = it == budget_.owners_.end() ? 0 : it->second;
  if (bytes > limits.perOwner - owned) return Room::OwnerFull;
  // Small holders may have filled part of the reserve already; without the first test the unsigned
  // subtraction would wrap.
  if (budget_.held_ > total || bytes > total - budget_.held_) return Room::Full;
  budget_.held_ += bytes;
  budget_.owners_[owner_] = owned + bytes;
  bytes_ += bytes;
  return Room::Yes;
}

void ByteBudget::Share::release() {
  if (bytes_ == 0) return;
  std::lock_guard lock(budget_.mu_);
  budget_.held_ -= bytes_;
  const auto it = budget_.owners_.find(owner_);
  if ((it->second -= bytes_) == 0) budget_.owners_.erase(it);
  bytes_ = 0;
}

}  // namespace qv
