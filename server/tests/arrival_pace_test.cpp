#include <gtest/gtest.h>

#include "net/arrival_pace.hpp"

namespace qv {
namespace {

using namespace std::chrono_literals;

// Whether what arrived by each second keeps its holder past the last of them:
// the bytes must keep coming, and after the grace at the floor on average.
TEST(ArrivalPace, AHolderIsDroppedWhenItsBytesStopOrTrickleBelowTheFloor) {
  const PaceFloor floor{.stall = 10s, .grace = 10s, .bytesPerSecond = 1000};
  struct Case {
    const char* what;
    std::vector<std::pair<int, uint64_t>> arrivals;  // (second, bytes)
    int droppedAt;                                   // the second it is dropped at unless more comes
  };
  const Case cases[] = {
      {"nothing arrives: the grace, then gone", {}, 10},
      {"one byte at once: the grace and a thousandth", {{0, 1}}, 10},
      {"a byte every 8 s keeps no holder past its grace", {{0, 1}, {8, 1}}, 10},
      {"a fast start buys seconds past the grace", {{0, 15'000}, {9, 1}, {18, 1}}, 25},
      {"but may not stop for longer than the stall", {{0, 50'000}, {9, 1}}, 19},
      {"steady at the floor is kept", {{5, 5000}, {10, 5000}, {15, 5000}, {20, 5000}}, 30},
      {"a little below the floor is not", {{5, 4000}, {10, 4000}, {15, 4000}, {20, 4000}}, 26},
  };
  for (const auto& c : cases) {
    const auto start = ArrivalPace::Clock::time_point{} + 1000s;
    ArrivalPace pace(start, floor);
    for (const auto& [second, bytes] : c.arrivals) pace.arrived(bytes, start + std::chrono::seconds(second));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(pace.deadline() - start).count(), c.droppedAt) << c.what;
  }
}

}  // namespace
}  // namespace qv
