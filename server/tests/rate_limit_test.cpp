#include "core/rate_limit.hpp"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr int64_t kHour = 3'600'000;

TEST(RateLimit, CountsPerKeyAndEachHitCountsForOneWindow) {
  auto limit = RateLimit::ofKnownKeys(2, 60'000);
  const int64_t t = 10 * 60'000;
  EXPECT_FALSE(limit.over("a", t));
  EXPECT_FALSE(limit.over("a", t + 59'999));
  EXPECT_TRUE(limit.over("a", t + 59'999));
  EXPECT_FALSE(limit.over("b", t + 1));
  EXPECT_FALSE(limit.over("a", t + 60'000));
}

// Fresh keys by the thousand neither turn a newcomer away nor cut short the
// count of a key that has used its allowance; once their window is over
// they take no memory.
TEST(RateLimit, AFloodOfFreshKnownKeysRefusesNoNewcomerAndLiftsNoLimit) {
  auto limit = RateLimit::ofKnownKeys(5, kHour);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(limit.over("target", i));
  int admitted = 0;
  for (int i = 0; i < 30'000; ++i) admitted += !limit.over("fresh" + std::to_string(i), 10 + i);
  EXPECT_EQ(admitted, 30'000);
  EXPECT_FALSE(limit.over("newcomer", 40'000));
  EXPECT_TRUE(limit.over("target", kHour - 1)) << "the whole hour";
  EXPECT_FALSE(limit.over("target", kHour + 5));
  EXPECT_FALSE(limit.over("late", kHour + 40'000));
  EXPECT_EQ(limit.keys(), 2u) << "the flood's hour is over";
}

// An address table is full only of addresses it last heard from: a flood of
// fresh ones refuses no newcomer and stays within its cap.
TEST(RateLimit, AFloodOfFreshAddressesRefusesNoNewcomerAndStaysWithinItsCap) {
  auto limit = RateLimit::ofAddresses(30, kHour, 100);
  int admitted = 0;
  for (int i = 0; i < 5000; ++i) admitted += !limit.over("10.0." + std::to_string(i), i);
  EXPECT_EQ(admitted, 5000);
  EXPECT_FALSE(limit.over("192.0.2.1", 6000));
  EXPECT_EQ(limit.keys(), 100u);
}

// At its cap, a new address pushes out the one heard from least recently,
// after any whose window is over; below it, none goes. A refused hit neither
// counts nor makes its address more recent.
TEST(RateLimit, AnAddressTablePushesOutTheLeastRecentlyHitKeyOnlyWhenFull) {
  auto limit = RateLimit::ofAddresses(1, 1000, 2);
  struct Step {
    const char* key;
    int64_t at;
    bool refused;
    const char* why;
  } steps[] = {
      {"a", 0, false, ""},
      {"b", 1, false, "room for a second key"},
      {"a", 2, true, "a was kept"},
      {"b", 3, true, "b was kept"},
      {"c", 4, false, "full: pushes out a, hit least recently"},
      {"b", 5, true, "b is still counted"},
      {"a", 6, false, "a starts afresh and pushes out b"},
      {"b", 7, false, "b starts afresh and pushes out c"},
      {"d", 1006, false, "a's window is over: a goes, not b"},
      {"b", 1006, true, "b is still counted"},
  };
  for (const Step& s : steps) EXPECT_EQ(limit.over(s.key, s.at), s.refused) << s.key << " at " << s.at << ": " << s.why;
  EXPECT_EQ(limit.keys(), 2u);
}

}  // namespace
}  // namespace qv
