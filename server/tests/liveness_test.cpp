#include <gtest/gtest.h>

#include <vector>

#include "net/liveness.hpp"

namespace qv {
namespace {

// What a socket sees between two checks, five seconds apart.
struct Between {
  size_t read = 0;          // bytes the peer sent
  size_t frameWritten = 0;  // bytes of our frames the kernel took
  size_t pingWritten = 0;   // bytes of our pings the kernel took
  size_t unsent = 0;        // bytes the kernel still holds for the peer at the check
};

std::vector<Liveness::Action> run(const std::vector<Between>& checks) {
  Liveness l;
  const auto start = Liveness::Clock::now();
  std::vector<Liveness::Action> actions;
  for (size_t i = 0; i < checks.size(); ++i) {
    const Between& b = checks[i];
    l.transfer_read_bytes(b.read);
    l.writingFrame(true);
    l.transfer_write_bytes(b.frameWritten);
    l.writingFrame(false);
    l.transfer_write_bytes(b.pingWritten);
    actions.push_back(l.check(start + (i + 1) * kLivenessCheckEvery, b.unsent));
  }
  return actions;
}

TEST(Liveness, APeerIsClosedOnlyWhenNeitherDirectionMoves) {
  using enum Liveness::Action;
  const std::vector<Between> silent(6);
  std::vector<Between> pingTaken = silent;
  pingTaken[3].pingWritten = 2;  // the kernel of a frozen tab still takes our ping
  std::vector<Between> answersPing(9);
  answersPing[3].read = 2;
  // A phone at 90 KB/s reads a snapshot the kernel took whole: the pile shrinks, nothing else moves.
  std::vector<Between> drainingPile(8);
  for (size_t i = 0; i < drainingPile.size(); ++i) drainingPile[i].unsent = 3'000'000 - i * 400'000;
  const std::vector<Between> stuckPile(6, Between{.unsent = 2'000'000});
  const std::vector<Between> takingAFrame(24, Between{.frameWritten = 64 * 1024, .unsent = 2'000'000});

  const struct {
    const char* name;
    std::vector<Between> checks;
    std::vector<Liveness::Action> expected;
  } cases[] = {
      {"silent both ways", silent, {wait, wait, ping, wait, wait, close}},
      {"its own ping taken by the kernel", pingTaken, {wait, wait, ping, wait, wait, close}},
      {"answering the ping", answersPing, {wait, wait, ping, wait, wait, wait, ping, wait, wait}},
      {"a slow reader taking what the kernel holds", drainingPile, std::vector(8, wait)},
      {"bytes waiting in the kernel that nobody takes", stuckPile, {wait, wait, ping, wait, wait, close}},
      {"a frame being taken while the pile stays full", takingAFrame, std::vector(24, wait)},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.checks), c.expected) << c.name;
}

}  // namespace
}  // namespace qv
