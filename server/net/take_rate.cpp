#include "net/take_rate.hpp"

namespace qv {

bool TakeRate::tooSlow(Clock::time_point now, int64_t taken) {
  if (taken > taken_) {
    taken_ = taken;
    lastTook_ = now;
  }
  if (now - lastTook_ >= kAnswerIdleTimeout) return true;
  const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(now - began_ - kAnswerGrace).count();
  return late > 0 && (taken_ - atStart_) * 1000 < kAnswerFloor * late;
}

}  // namespace qv
