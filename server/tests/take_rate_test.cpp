#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "net/liveness.hpp"
#include "net/take_rate.hpp"

namespace qv {
namespace {

// The second at which the answer is cut, checked as the service checks it,
// when its reader has taken `takenBy(s)` bytes s seconds after it began;
// nullopt when it is not cut within ten minutes.
std::optional<int> cutAt(const std::function<int64_t(int)>& takenBy) {
  const auto start = TakeRate::Clock::now();
  TakeRate rate(start, 0);
  const int every = static_cast<int>(kLivenessCheckEvery.count());
  for (int s = every; s <= 600; s += every)
    if (rate.tooSlow(start + std::chrono::seconds(s), takenBy(s))) return s;
  return std::nullopt;
}

TEST(TakeRate, AReaderIsCutWhenItStopsOrFallsBelowTheFloorAfterTheGrace) {
  const auto steady = [](int64_t perSecond) { return [=](int s) { return perSecond * s; }; };
  const struct {
    const char* name;
    std::function<int64_t(int)> takenBy;
    std::optional<int> cut;
  } cases[] = {
      {"takes nothing", steady(0), 30},
      {"a phone link at 100 KB/s", steady(100'000), std::nullopt},
      {"at the floor", steady(kAnswerFloor), std::nullopt},
      // 500 B/s: behind the floor once 500 s < 1,000 (s - 30), past 60 s.
      {"at half the floor", steady(kAnswerFloor / 2), 65},
      {"takes a byte now and then", steady(1), 35},
      {"pauses 20 s first, then 2 KB/s", [](int s) { return s < 20 ? 0 : 2'000 * (s - 20); }, std::nullopt},
      {"drops for 25 s midway at 2 KB/s", [](int s) { return 2'000 * (std::min(s, 40) + std::max(0, s - 65)); },
       std::nullopt},
      {"takes 5 MB, then nothing", [](int s) { return s < 10 ? 500'000 * s : 5'000'000; }, 40},
  };
  for (const auto& c : cases) EXPECT_EQ(cutAt(c.takenBy), c.cut) << c.name;
}

TEST(TakeRate, BytesTakenBeforeTheAnswerDoNotCount) {
  const auto start = TakeRate::Clock::now();
  TakeRate rate(start, 900'000);  // what the peer took of the earlier answers
  EXPECT_FALSE(rate.tooSlow(start + std::chrono::seconds(25), 910'000));
  EXPECT_TRUE(rate.tooSlow(start + std::chrono::seconds(50), 915'000));
}

}  // namespace
}  // namespace qv
