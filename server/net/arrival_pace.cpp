#include "net/arrival_pace.hpp"

#include <algorithm>

namespace qv {

void ArrivalPace::arrived(uint64_t bytes, Clock::time_point now) {
  if (bytes == 0) return;
  bytes_ += bytes;
  last_ = now;
}

ArrivalPace::Clock::time_point ArrivalPace::deadline() const {
  // Each byte buys its share of a second past the grace, as long as the floor
  // is met on average.
  const auto bought = std::chrono::microseconds(bytes_ * 1'000'000 / floor_.bytesPerSecond);
  return std::min(last_ + floor_.stall, start_ + floor_.grace + bought);
}

}  // namespace qv
