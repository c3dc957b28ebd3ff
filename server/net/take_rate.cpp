/*
 * Feeds growth in the peer's taken-byte count to the pace that judges it.
 */
#include "net/take_rate.hpp"

namespace qv {

bool TakeRate::tooSlow(Clock::time_point now, int64_t taken) {
  if (taken > taken_) {
    pace_.arrived(static_cast<uint64_t>(taken - taken_), now);
    taken_ = taken;
  }
  return pace_.behind(now);
}

}  // namespace qv
