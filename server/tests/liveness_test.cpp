#include <gtest/gtest.h>

#include <vector>

#include "net/liveness.hpp"

namespace qv {
namespace {

// What a socket sees between two checks, five seconds apart.
struct Between {
  size_t read = 0;     // bytes the peer sent
  size_t written = 0;  // bytes of ours (frames, pings) the kernel took
  size_t unsent = 0;   // bytes the kernel still holds for the peer at the check
};

std::vector<Liveness::Action> run(const std::vector<Between>& checks) {
  Liveness l;
  const auto start = Liveness::Clock::now();
  std::vector<Liveness::Action> actions;
  for (size_t i = 0; i < checks.size(); ++i) {
    const Between& b = checks[i];
    l.transfer_read_bytes(b.read);
    l.transfer_write_bytes(b.written);
    actions.push_back(l.check(start + (i + 1) * kLivenessCheckEvery, b.unsent));
  }
  return actions;
}

TEST(Liveness, APeerIsClosedWhenItTakesNothingAndIsNotHeardWithNothingWaiting) {
  using enum Liveness::Action;
  const std::vector<Liveness::Action> closedAfterPing = {wait, wait, ping, wait, wait, close};
  const std::vector<Between> silent(6);
  std::vector<Between> pingTaken = silent;
  pingTaken[3].written = 2;  // the kernel of a frozen tab still takes our ping
  std::vector<Between> answersPing(9);
  answersPing[3].read = 2;
  // A phone at 90 KB/s reads a snapshot the kernel took whole: the pile shrinks, nothing else moves.
  std::vector<Between> drainingPile(8);
  for (size_t i = 0; i < drainingPile.size(); ++i) drainingPile[i].unsent = 3'000'000 - i * 400'000;
  const std::vector<Between> stuckPile(6, Between{.unsent = 2'000'000});
  const std::vector<Between> takingAFrame(24, Between{.written = 64 * 1024, .unsent = 2'000'000});
  // A peer that stopped reading: the kernel takes every delta and holds it.
  std::vector<Between> pileGrowing(6);
  for (size_t i = 0; i < pileGrowing.size(); ++i) pileGrowing[i] = {.written = 20'000, .unsent = (i + 1) * 20'000};
  // Its frames show it sends, not that it reads.
  const std::vector<Between> sendingNotTaking(6, Between{.read = 100, .unsent = 2'000'000});
  // Its kernel still takes each delta at once (its buffer has room), but it never answers.
  const std::vector<Between> deltasTakenNoAnswer(6, Between{.written = 1'000});
  std::vector<Between> deltasTakenAnswered(9, Between{.written = 1'000});
  deltasTakenAnswered[3].read = 2;
  // What an HTTP answer on the connection left in the kernel before the upgrade, then taken.
  std::vector<Between> earlierBytesTaken(9);
  for (size_t i = 0; i < 4; ++i) earlierBytesTaken[i].unsent = 600'000 - i * 200'000;

  const struct {
    const char* name;
    std::vector<Between> checks;
    std::vector<Liveness::Action> expected;
  } cases[] = {
      {"silent both ways", silent, closedAfterPing},
      {"its own ping taken by the kernel", pingTaken, closedAfterPing},
      {"answering the ping", answersPing, {wait, wait, ping, wait, wait, wait, ping, wait, wait}},
      {"a slow reader taking what the kernel holds", drainingPile, std::vector(8, wait)},
      {"bytes waiting in the kernel that nobody takes", stuckPile, closedAfterPing},
      {"a frame being taken while the pile stays full", takingAFrame, std::vector(24, wait)},
      {"frames handed to the kernel that pile up untaken", pileGrowing, closedAfterPing},
      {"sending while what waits stays untaken", sendingNotTaking, closedAfterPing},
      {"deltas taken by its kernel, the ping unanswered", deltasTakenNoAnswer, closedAfterPing},
      {"deltas taken by its kernel, the ping answered",
       deltasTakenAnswered,
       {wait, wait, ping, wait, wait, wait, ping, wait, wait}},
      {"bytes from before the socket taken", earlierBytesTaken, {wait, wait, wait, wait, wait, wait, ping, wait, wait}},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.checks), c.expected) << c.name;
}

}  // namespace
}  // namespace qv
