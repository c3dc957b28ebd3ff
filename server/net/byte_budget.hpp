#pragma once
// What peers make the service hold in memory (request bodies and socket
// frames, as their bytes arrive) is bounded for the whole process, whatever
// the number of addresses they come from.
#include <atomic>
#include <cstdint>

namespace qv {

inline constexpr uint64_t kHeldBytesBudget = 64ull << 20;

class ByteBudget {
 public:
  explicit ByteBudget(uint64_t limit) : limit_(limit) {}
  uint64_t held() const { return held_.load(); }

  // The bytes of one holder (a body, a frame): taken as they arrive, all given
  // back when it is released or destroyed.
  class Share {
   public:
    explicit Share(ByteBudget& budget) : budget_(budget) {}
    ~Share() { release(); }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;
    // Takes `bytes` more; false, taking nothing, when the budget has no room for them.
    bool grow(uint64_t bytes);
    void release();
    uint64_t bytes() const { return bytes_; }

   private:
    ByteBudget& budget_;
    uint64_t bytes_ = 0;
  };

 private:
  const uint64_t limit_;
  std::atomic<uint64_t> held_{0};
};

}  // namespace qv
