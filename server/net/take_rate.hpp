#pragma once
// Whether the reader of an HTTP answer takes it fast enough to keep its
// connection. A link may drop for a while and may be slow, but a reader that
// takes nothing for half a minute, or takes less than the floor on average
// once a grace is over, would hold its connection, and all the kernel queued
// for it, for as long as it likes. Taken bytes are those the peer took: the
// kernel accepts megabytes from us for a peer that reads nothing.
#include <chrono>
#include <cstdint>

#include "net/arrival_pace.hpp"

namespace qv {

// An answer whose reader takes none of it this long is cut.
inline constexpr std::chrono::seconds kAnswerIdleTimeout{30};
// After the grace, an answer must be taken at the floor on average: it may
// last the grace plus a second for every kAnswerFloor bytes taken.
inline constexpr std::chrono::seconds kAnswerGrace{30};
inline constexpr uint64_t kAnswerFloor = 1000;  // bytes a second

class TakeRate {
 public:
  using Clock = std::chrono::steady_clock;

  // An answer begins at `now`; `taken` is what the peer had taken of the
  // connection's bytes by then (bytes of an earlier answer taken later count too).
  TakeRate(Clock::time_point now, int64_t taken)
      : pace_(now, {.stall = kAnswerIdleTimeout, .grace = kAnswerGrace, .bytesPerSecond = kAnswerFloor}),
        taken_(taken) {}

  // Whether to cut the answer, given what the peer has taken of the connection's bytes by now.
  bool tooSlow(Clock::time_point now, int64_t taken);

 private:
  ArrivalPace pace_;  // of the bytes the peer took
  int64_t taken_;
};

}  // namespace qv
