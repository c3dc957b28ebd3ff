#pragma once
// What a peer sends into memory (a request body, a socket message) is held
// only while it keeps coming: it is dropped when nothing of it arrived for a
// while, or when, after a short grace, it comes slower on average than a floor
// far below any real link. Without the floor a byte every few seconds would
// hold its room, and its connection, for as long as the peer likes.
#include <chrono>
#include <cstdint>

namespace qv {

struct PaceFloor {
  std::chrono::seconds stall{10};  // the longest wait for the next bytes
  std::chrono::seconds grace{10};  // before the average counts
  uint64_t bytesPerSecond = 1024;
};

inline constexpr PaceFloor kArrivalFloor{};

class ArrivalPace {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ArrivalPace(Clock::time_point start, PaceFloor floor = kArrivalFloor)
      : floor_(floor), start_(start), last_(start) {}

  void arrived(uint64_t bytes, Clock::time_point now);
  // When what is held is dropped unless more of it arrives first.
  Clock::time_point deadline() const;
  // Whether, checked now, it stalled or is below the floor (at the floor exactly it is not).
  bool behind(Clock::time_point now) const;

 private:
  Clock::time_point floorDeadline() const;

  PaceFloor floor_;
  Clock::time_point start_, last_;
  uint64_t bytes_ = 0;
};

}  // namespace qv
