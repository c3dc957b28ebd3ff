#include <gtest/gtest.h>

#include <vector>

#include "net/send_queue.hpp"

namespace qv {
namespace {

std::string bytes(size_t n) {
  return std::string(n, 'x');
}

constexpr auto other = FrameKind::other, snapshot = FrameKind::snapshot, ack = FrameKind::ack;
constexpr size_t kMiB = 1u << 20;

// A client on a slow link reads a 3 MB snapshot while the event goes on: it
// is never cut off. A peer that stops reading is, once the frames waiting
// for it pass the bound.
TEST(SendQueue, AReaderOfALargeSnapshotKeepsUpToTheBoundOfOtherFrames) {
  SendQueue q;
  ASSERT_TRUE(q.push(bytes(64), other));  // being written: never counted
  EXPECT_TRUE(q.push(bytes(3'000'000), snapshot));
  EXPECT_TRUE(q.holdsSnapshot());
  for (size_t sent = 0; sent < kMaxWaitingBytes; sent += 64 * 1024)
    EXPECT_TRUE(q.push(bytes(64 * 1024), other)) << sent;
  const size_t before = q.size();
  EXPECT_FALSE(q.push(bytes(64 * 1024), other)) << "past the bound";
  EXPECT_EQ(q.size(), before) << "a refused frame is not kept";
  EXPECT_TRUE(q.push(bytes(3'000'000), snapshot)) << "a second snapshot (a role change) still waits";
  EXPECT_FALSE(q.push(bytes(10), snapshot)) << "a third does not";

  q.pop();
  q.pop();  // the first snapshot is written; the frame now being written no longer counts
  EXPECT_TRUE(q.holdsSnapshot());
  EXPECT_TRUE(q.push(bytes(64 * 1024), other));
  EXPECT_FALSE(q.push(bytes(1), other));
}

// Pushes in order, with what each is answered: the first is being written.
struct Push {
  FrameKind kind;
  size_t size;
  bool taken;
};

TEST(SendQueue, TheDeltaOfAnyMessageReachesAPeerThatKeepsUp) {
  const size_t maxMessage = 8 * kMiB;
  const struct {
    const char* name;
    std::vector<Push> pushes;
    size_t queued;
  } cases[] = {
      {"the sender's ack is being written; the delta of its largest message waits",
       {{ack, 200, true}, {other, maxMessage + kMiB, true}},
       2},
      {"a member is reading a delta as the next arrives with an ack",
       {{other, maxMessage, true}, {ack, 200, true}, {other, maxMessage + kMiB, true}},
       3},
      {"the frame being written counts for nothing, whatever its size",
       {{other, 3 * kMaxWaitingBytes, true}, {other, kMaxWaitingBytes, true}, {other, 1, false}},
       2},
      {"an ack past the bound is kept, a delta is not",
       {{other, 10, true}, {other, kMaxWaitingBytes, true}, {other, 10, false}, {ack, 10, false}, {other, 10, false}},
       3},
      {"snapshots are counted apart",
       {{snapshot, 3 * kMiB, true},
        {other, kMaxWaitingBytes - 1, true},
        {snapshot, 3 * kMiB, true},
        {snapshot, 10, false},
        {other, 10, true},
        {other, 10, false}},
       4},
  };
  for (const auto& c : cases) {
    SendQueue q;
    for (size_t i = 0; i < c.pushes.size(); ++i)
      EXPECT_EQ(q.push(bytes(c.pushes[i].size), c.pushes[i].kind), c.pushes[i].taken) << c.name << ", push " << i;
    EXPECT_EQ(q.size(), c.queued) << c.name;
  }
}

TEST(SendQueue, DroppingTheWaitingFramesKeepsTheOneBeingWrittenAndTheAcks) {
  SendQueue q;
  q.push("presence", other);
  q.push("ack 1", ack);
  q.push(bytes(100), snapshot);
  q.push(bytes(kMaxWaitingBytes), other);
  q.push("ack 2", ack);
  q.dropWaiting();
  std::vector<std::string> left;
  for (; !q.empty(); q.pop()) left.push_back(q.front());
  EXPECT_EQ(left, (std::vector<std::string>{"presence", "ack 1", "ack 2"}));
  EXPECT_FALSE(q.holdsSnapshot());

  q.push("being written", other);
  q.push(bytes(kMaxWaitingBytes - 10), other);
  q.push("an ack", ack);
  q.dropWaiting();
  EXPECT_TRUE(q.push(bytes(kMaxWaitingBytes), other)) << "only the kept ack still counts";
  EXPECT_FALSE(q.push(bytes(1), other));
}

}  // namespace
}  // namespace qv
