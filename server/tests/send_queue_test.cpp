#include <gtest/gtest.h>

#include "net/send_queue.hpp"

namespace qv {
namespace {

std::string bytes(size_t n) {
  return std::string(n, 'x');
}

// A client on a slow link reads a 3 MB snapshot while the event goes on: it
// is never cut off. A peer that stops reading is, once the frames waiting
// for it pass the bound.
TEST(SendQueue, AReaderOfALargeSnapshotKeepsUpToTheBoundOfOtherFrames) {
  SendQueue q;
  ASSERT_TRUE(q.push(bytes(64), false));  // being written: never counted
  EXPECT_TRUE(q.push(bytes(3'000'000), true));
  EXPECT_TRUE(q.holdsSnapshot());
  for (size_t sent = 0; sent + 64 * 1024 <= kMaxWaitingBytes; sent += 64 * 1024)
    EXPECT_TRUE(q.push(bytes(64 * 1024), false)) << sent;
  const size_t before = q.size();
  EXPECT_FALSE(q.push(bytes(64 * 1024), false)) << "past the bound";
  EXPECT_EQ(q.size(), before) << "a refused frame is not kept";
  EXPECT_TRUE(q.push(bytes(3'000'000), true)) << "a second snapshot (a role change) still waits";
  EXPECT_FALSE(q.push(bytes(10), true)) << "a third does not";

  q.pop();
  q.pop();  // the first snapshot is written; the frame now being written no longer counts
  EXPECT_TRUE(q.holdsSnapshot());
  EXPECT_TRUE(q.push(bytes(64 * 1024), false));
  EXPECT_FALSE(q.push(bytes(64 * 1024 + 1), false));
}

TEST(SendQueue, TheFrameBeingWrittenIsNotCountedWhateverItsSize) {
  SendQueue q;
  EXPECT_TRUE(q.push(bytes(kMaxWaitingBytes + 1), false));
  EXPECT_TRUE(q.push(bytes(kMaxWaitingBytes), false));
  EXPECT_FALSE(q.push(bytes(1), false));
}

TEST(SendQueue, DroppingTheWaitingFramesKeepsTheOneBeingWritten) {
  SendQueue q;
  q.push("presence", false);
  q.push(bytes(100), true);
  q.push(bytes(kMaxWaitingBytes), false);
  q.dropWaiting();
  EXPECT_EQ(q.size(), 1u);
  EXPECT_EQ(q.front(), "presence");
  EXPECT_FALSE(q.holdsSnapshot());
  EXPECT_TRUE(q.push(bytes(kMaxWaitingBytes), false)) << "nothing dropped is counted any more";
  q.pop();
  q.pop();
  EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace qv
