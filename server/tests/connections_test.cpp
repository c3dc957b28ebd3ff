/*
 * Exercises the bookkeeping for open connections: who gets a place, how many upload bytes an
 * address may have on the way, and how a shutdown ends. Admission hands back a slot or nothing,
 * and the slot itself is the claim, so resetting it returns both its place and its upload bytes.
 * Stopping closes admission first and then waits for the remaining slots to go.
 */
#include <gtest/gtest.h>

#include "net/connections.hpp"

namespace qv {
namespace {

TEST(Connections, CapsCountInTotalAndPerAddressAndFreeOnRelease) {
  Connections conns({/*total=*/3, /*perAddress=*/2});
  auto a1 = conns.admit("10.0.0.1");
  auto a2 = conns.admit("10.0.0.1");
  EXPECT_TRUE(a1 && a2);
  EXPECT_FALSE(conns.admit("10.0.0.1")) << "third from one address";
  auto b1 = conns.admit("10.0.0.2");
  EXPECT_TRUE(b1);
  // This address holds no place yet, so only the total of 3 can refuse it.
  EXPECT_FALSE(conns.admit("10.0.0.3")) << "fourth in all";
  a1.reset();
  EXPECT_EQ(conns.open(), 2u);
  auto a3 = conns.admit("10.0.0.1");
  EXPECT_TRUE(a3) << "a freed place is free again";
  EXPECT_FALSE(conns.admit("10.0.0.3"));
}

// What the connections of one address have received of uploads still being
// read is bounded, and each gives its share back once its upload is handled
// or it closes.
TEST(Connections, UploadsBeingReadAreBoundedPerAddress) {
  Connections conns({/*total=*/10, /*perAddress=*/10, /*uploadBytesPerAddress=*/100});
  auto a1 = conns.admit("10.0.0.1"), a2 = conns.admit("10.0.0.1"), a3 = conns.admit("10.0.0.1");
  auto b1 = conns.admit("10.0.0.2");
  EXPECT_TRUE(a1->holdUpload(60));
  EXPECT_FALSE(a2->holdUpload(41)) << "past the address's share";
  // The refused 41 took nothing: 60 + 40 is exactly 100, which would not fit had any of it been
  // counted.
  EXPECT_TRUE(a2->holdUpload(40)) << "up to the share exactly";
  EXPECT_TRUE(b1->holdUpload(100)) << "each address has its own share";
  EXPECT_FALSE(a3->holdUpload(1));
  a1->releaseUpload();
  EXPECT_TRUE(a3->holdUpload(60)) << "a handled upload gives its share back";
  a2.reset();
  EXPECT_TRUE(a1->holdUpload(40)) << "so does a connection closed in the middle of its upload";
  // The address is full here, with 40 for a1 and 60 for a3, so this passes only because the new 40
  // takes the place of a1's old 40 instead of adding to it.
  EXPECT_TRUE(a1->holdUpload(40)) << "the next upload of a connection replaces its last";
}

struct FakeConnection : Connection {
  int stops = 0, forgets = 0;
  void stop() override { ++stops; }
  void forget() override { ++forgets; }
};

TEST(Connections, StopAsksEveryConnectionAndReportsWhenTheLastIsGone) {
  Connections conns;
  auto first = std::make_shared<FakeConnection>(), second = std::make_shared<FakeConnection>();
  auto s1 = conns.admit("a"), s2 = conns.admit("a");
  s1->attach(first);
  s2->attach(second);
  int empty = 0;
  conns.stopAll([&] { ++empty; });
  EXPECT_EQ(first->stops + second->stops, 2);
  EXPECT_FALSE(conns.admit("b")) << "nothing new once stopping";
  s1.reset();
  // One slot is still held, so the callback has to wait for it.
  EXPECT_EQ(empty, 0);
  s2.reset();
  EXPECT_EQ(empty, 1);

  Connections none;
  // The same counter goes on from 1, and no slot exists here whose release could trigger the
  // callback later.
  none.stopAll([&] { ++empty; });
  EXPECT_EQ(empty, 2) << "with nothing open the stop is done at once";
}

TEST(Connections, ThoseStillOpenAfterTheGracePeriodAreForgotten) {
  Connections conns;
  auto stuck = std::make_shared<FakeConnection>();
  auto slot = conns.admit("a");
  slot->attach(stuck);
  conns.stopAll([] {});
  conns.forgetAll();
  EXPECT_EQ(stuck->forgets, 1);
  slot.reset();  // freed later, as the io_context's handlers die: nothing runs then
  EXPECT_EQ(conns.open(), 0u);
}

}  // namespace
}  // namespace qv
