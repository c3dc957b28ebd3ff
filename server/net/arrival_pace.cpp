#include "net/arrival_pace.hpp"

#include <algorithm>

namespace qv {

void ArrivalPace::arrived(uint64_t bytes, Clock::time_point now) {
  if (bytes == 0) return;
  bytes_ += bytes;
  last_ = now;
}

// Each byte buys its share of a second past the grace, as long as the floor
// is met on average.
ArrivalPace::Clock::time_point ArrivalPace::floorDeadline() const {
  return start_ + floor_.grace + std::chrono::microseconds(bytes_ * 1'000'000 / floor_.bytesPerSecond);
}

ArrivalPace::Clock::time_point ArrivalPace::deadline() const {
  return std::min(last_ + floor_.stall, floorDeadline());
}

bool ArrivalPace::behind(Clock::time_point now) const {
  return now - last_ >= floor_.stall || now > floorDeadline();
}

}  // namespace qv
