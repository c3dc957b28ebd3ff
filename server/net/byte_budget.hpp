#pragma once
// What peers make the service hold in memory (request bodies and socket
// messages, as their bytes arrive) is bounded for the whole process, whatever
// the number of addresses they come from. Inside that bound each owner (an
// address's bodies, an account's messages) has a share, so that one owner's
// excess is its own refusal, not everyone's; and a part is kept for small
// holders, so that a sign-in, a guest's reply or a member's everyday message
// still finds room when large ones fill the rest.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qv {

inline constexpr uint64_t kHeldBytesBudget = 64ull << 20;

struct HeldBytesLimits {
  uint64_t total = kHeldBytesBudget;
  // What one owner's holders may hold together.
  uint64_t perOwner = kHeldBytesBudget / 8;
  // The last bytes of the total, which only small holders may take.
  uint64_t reserve = kHeldBytesBudget / 8;
  // A holder may use the reserve while it holds no more than this: a
  // sign-in or a guest's reply body, a member's everyday message.
  uint64_t small = 128 << 10;
};

class ByteBudget {
 public:
  using Limits = HeldBytesLimits;
  enum class Room { Yes, OwnerFull, Full };

  explicit ByteBudget(Limits limits = {}) : limits_(limits) {}
  uint64_t held() const;
  uint64_t heldBy(const std::string& owner) const;

  // The bytes of one holder (a body, a message): taken as it grows, all given
  // back when it is released or destroyed.
  class Share {
   public:
    Share(ByteBudget& budget, std::string owner) : budget_(budget), owner_(std::move(owner)) {}
    ~Share() { release(); }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;
    // Takes `bytes` more, or nothing when the owner's share or the budget has no room for them.
    Room grow(uint64_t bytes);
    void release();
    uint64_t bytes() const { return bytes_; }

   private:
    ByteBudget& budget_;
    const std::string owner_;
    uint64_t bytes_ = 0;
  };

 private:
  const Limits limits_;
  mutable std::mutex mu_;
  uint64_t held_ = 0;
  std::unordered_map<std::string, uint64_t> owners_;  // only owners that hold something
};

// The owners whose shares count what peers hold.
inline std::string bodiesFrom(const std::string& address) {
  return "address " + address;
}
inline std::string messagesOf(const std::string& userId) {
  return "account " + userId;
}

}  // namespace qv
