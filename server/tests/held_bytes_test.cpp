#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "api/part_file.hpp"
#include "core/secrets.hpp"
#include "net/byte_budget.hpp"
#include "net/held_text.hpp"
#include "net/incoming_body.hpp"

namespace qv {
namespace {

using Room = ByteBudget::Room;

// Every holder takes from one budget; a refused step takes nothing, and a
// holder gives back all it took when released or destroyed.
TEST(HeldBytes, SharesTakeFromOneBudget) {
  ByteBudget budget({.total = 100, .perOwner = 100, .reserve = 0, .small = 0});
  std::vector<std::unique_ptr<ByteBudget::Share>> shares;
  for (int i = 0; i < 3; ++i)
    shares.push_back(std::make_unique<ByteBudget::Share>(budget, "owner " + std::to_string(i)));
  enum Op { Grow, Release, Destroy };
  struct Step {
    size_t share;
    Op op;
    uint64_t bytes;
    bool taken;
    uint64_t held;
  };
  const Step steps[] = {
      {0, Grow, 60, true, 60},   {1, Grow, 41, false, 60},          {1, Grow, 40, true, 100}, {2, Grow, 1, false, 100},
      {0, Release, 0, true, 40}, {2, Grow, 30, true, 70},           {2, Grow, 30, true, 100}, {1, Destroy, 0, true, 60},
      {0, Grow, 40, true, 100},  {0, Grow, UINT64_MAX, false, 100},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    bool taken = true;
    if (s.op == Grow) taken = shares[s.share]->grow(s.bytes) == Room::Yes;
    if (s.op == Release) shares[s.share]->release();
    if (s.op == Destroy) shares[s.share].reset();
    EXPECT_EQ(taken, s.taken) << "step " << i;
    EXPECT_EQ(budget.held(), s.held) << "step " << i;
  }
  shares.clear();
  EXPECT_EQ(budget.held(), 0u);
}

// One owner (an address's bodies, an account's messages) holds at most its
// share, whatever the number of its holders; large holders leave the reserve
// to small ones, of any kind, and a holder that outgrows small leaves it too.
TEST(HeldBytes, OwnersHoldTheirShareAndSmallHoldersKeepTheReserve) {
  ByteBudget budget({.total = 100, .perOwner = 40, .reserve = 20, .small = 10});
  std::vector<std::unique_ptr<ByteBudget::Share>> shares;
  for (const char* owner : {"a", "a", "b", "c", "d"})
    shares.push_back(std::make_unique<ByteBudget::Share>(budget, owner));
  struct Step {
    const char* what;
    size_t share;
    uint64_t bytes;  // 0: release
    Room answer;
    uint64_t held;
  };
  const Step steps[] = {
      {"a's first holder takes a's whole share", 0, 40, Room::Yes, 40},
      {"a's second holder finds a's share full", 1, 1, Room::OwnerFull, 40},
      {"b has a share of its own", 2, 40, Room::Yes, 80},
      {"a holder that would be large leaves the reserve", 3, 11, Room::Full, 80},
      {"a small one takes from it", 3, 10, Room::Yes, 90},
      {"until it outgrows small", 3, 1, Room::Full, 90},
      {"another small one takes the rest", 4, 10, Room::Yes, 100},
      {"a's first holder goes", 0, 0, Room::Yes, 60},
      {"a's second may not reach into the reserve", 1, 21, Room::Full, 60},
      {"and a's second finds room in a's share, up to the reserve", 1, 20, Room::Yes, 80},
  };
  for (const auto& s : steps) {
    const Room answer = s.bytes ? shares[s.share]->grow(s.bytes) : (shares[s.share]->release(), Room::Yes);
    EXPECT_EQ(answer, s.answer) << s.what;
    EXPECT_EQ(budget.held(), s.held) << s.what;
  }
  EXPECT_EQ(budget.heldBy("a"), 20u);
  EXPECT_EQ(budget.heldBy("c"), 10u);
  shares.clear();
  EXPECT_EQ(budget.held(), 0u);
  EXPECT_EQ(budget.heldBy("a"), 0u);
}

TEST(HeldBytes, TheBudgetAndTheSharesHoldUnderConcurrentHolders) {
  ByteBudget budget({.total = 1000, .perOwner = 300, .reserve = 0, .small = 0});
  std::atomic<bool> over{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, owner = "owner " + std::to_string(t % 4)] {
      ByteBudget::Share share(budget, owner);
      for (int i = 0; i < 20'000; ++i) {
        if (share.grow(7) != Room::Yes) share.release();
        if (budget.held() > 1000 || budget.heldBy(owner) > 300) over = true;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(over);
  EXPECT_EQ(budget.held(), 0u);
}

// A socket's message: the room every socket keeps is not counted, what grows
// past it is, in full (the room, not only the bytes in it), before it is
// allocated; the room doubles, and a small message may use the reserve.
TEST(HeldBytes, AMessageCountsTheRoomItGrowsPastItsOwn) {
  constexpr size_t kOwn = 1000;
  ByteBudget budget({.total = 20'000, .perOwner = 12'000, .reserve = 5000, .small = 4000});
  // Large messages of two other accounts fill all but the reserve.
  ByteBudget::Share large1(budget, "x"), large2(budget, "y");
  ASSERT_EQ(large1.grow(8000), Room::Yes);
  ASSERT_EQ(large2.grow(7000), Room::Yes);
  struct Case {
    const char* what;
    size_t bytes;
    Room answer;
    uint64_t held;  // by the message, once its bytes are in
  };
  const Case cases[] = {
      {"within the socket's own room", kOwn, Room::Yes, 0},
      {"a small message, from the reserve", 4 * kOwn, Room::Yes, 3 * kOwn},
      {"a larger one finds no room", 4 * kOwn + 1, Room::Full, 0},
  };
  for (const auto& c : cases) {
    {
      HeldText message(budget, "member", {.own = kOwn, .first = kOwn});
      Room answer = Room::Yes;
      for (size_t sent = 0; sent < c.bytes && answer == Room::Yes;) {
        answer = message.makeRoom(100'000);
        if (answer != Room::Yes) break;
        const size_t n = std::min(message.roomSize(), c.bytes - sent);
        std::fill_n(message.room(), n, 'm');
        message.filled(n);
        sent += n;
      }
      EXPECT_EQ(answer, c.answer) << c.what;
      if (answer == Room::Yes) {
        EXPECT_EQ(budget.heldBy("member"), c.held) << c.what;
        EXPECT_EQ(message.take(), std::string(c.bytes, 'm')) << c.what;
        EXPECT_EQ(budget.heldBy("member"), 0u) << c.what << ": taken, it gave all back";
      }
    }
    EXPECT_EQ(budget.heldBy("member"), 0u) << c.what << ": gone, it gave all back";
  }
}

class IncomingBodies : public ::testing::Test {
 protected:
  static constexpr uint64_t kPiece = IncomingBody::kPiece;
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Sends `bytes`, `chunk` at a time, as the session hands them on: room is
  // made only for bytes that arrived and found none. The answer to the last
  // step (Yes when all were taken).
  static Room send(IncomingBody& body, uint64_t bytes, size_t chunk = 1000) {
    for (uint64_t sent = 0; sent < bytes;) {
      if (body.roomSize() == 0)
        if (auto room = body.makeRoom(); room != Room::Yes) return room;
      const size_t n = std::min<uint64_t>({body.roomSize(), bytes - sent, chunk});
      std::fill_n(body.room(), n, 'x');
      sent += n;
      if (auto room = body.filled(n); room != Room::Yes) return room;
    }
    return Room::Yes;
  }

  const std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("qv-body-" + newId("", 8));
  // An address may have 6 pieces' worth of uploads on their way and hold 4
  // pieces in memory; memory holds 8 pieces for all.
  Connections conns_{{/*total=*/10,
                      /*perAddress=*/10,
                      /*uploadBytesPerAddress=*/6 * kPiece,
                      {.total = 8 * kPiece, .perOwner = 4 * kPiece, .reserve = 0, .small = 0}}};
};

// An upload's bytes go to disk and hold only the piece they are read into;
// any other body is held in memory as its bytes arrive, in a room that starts
// small and at most doubles. Whatever the body announced, only what arrived counts.
TEST_F(IncomingBodies, CountWhatArrivesInMemoryAndPerAddress) {
  struct Case {
    const char* label;
    bool upload;
    uint64_t announced;  // the body's length, or its route's limit when chunked
    uint64_t bytes;
    Room answer;
    uint64_t held;  // in memory once the bytes arrived
  };
  const Case cases[] = {
      {"announced, nothing arrived", false, 1 << 20, 0, Room::Yes, 0},
      {"one byte of many arrived", false, 1 << 20, 1, Room::Yes, IncomingBody::kFirstRoom},
      {"a small body holds its length", false, 100, 100, Room::Yes, 100},
      {"room doubles", false, 1 << 20, 3000, Room::Yes, 4096},
      {"room doubles past a piece", false, 1 << 20, kPiece + 1, Room::Yes, 2 * kPiece},
      {"the whole address share", false, 4 * kPiece, 4 * kPiece, Room::Yes, 4 * kPiece},
      {"one byte past the address's share", false, 4 * kPiece + 1, 4 * kPiece + 1, Room::OwnerFull, 0},
      {"an upload larger than the share", true, 6 * kPiece, 6 * kPiece, Room::Yes, kPiece},
      {"an upload one byte past its address's bound", true, 6 * kPiece + 1, 6 * kPiece + 1, Room::OwnerFull, 0},
  };
  for (const auto& c : cases) {
    auto slot = conns_.admit("10.0.0.1");
    auto part = c.upload ? std::make_shared<PartFile>(dir_ / newId("fi", 8)) : nullptr;
    {
      IncomingBody body(*slot, part, c.announced);
      EXPECT_EQ(send(body, c.bytes), c.answer) << c.label;
      if (c.answer == Room::Yes) {
        EXPECT_EQ(slot->heldBytes().held(), c.held) << c.label;
        HttpRequest req;
        body.into(req);
        EXPECT_EQ(req.body.size(), c.upload ? 0 : c.bytes) << c.label;
        EXPECT_EQ(req.bodyFile ? req.bodyFile->size() : 0, c.upload ? c.bytes : 0) << c.label;
      }
    }
    EXPECT_EQ(slot->heldBytes().held(), 0u) << c.label << ": the body gave its bytes back";
    EXPECT_TRUE(slot->holdUpload(6 * kPiece)) << c.label << ": and its address's upload bound";
    slot->releaseUpload();
  }
}

// Holding memory costs a peer about as many bytes sent: past the first room,
// a body never holds more than twice what arrived of it.
TEST_F(IncomingBodies, HoldAtMostTwiceWhatArrived) {
  for (const uint64_t bytes : {1u, 1023u, 1025u, 5000u, 20'000u, 40'000u, 65'536u}) {
    auto slot = conns_.admit("10.0.0.1");
    IncomingBody body(*slot, nullptr, 1 << 20);
    ASSERT_EQ(send(body, bytes, 700), Room::Yes) << bytes;
    EXPECT_LE(slot->heldBytes().held(), std::max<uint64_t>(IncomingBody::kFirstRoom, 2 * bytes)) << bytes;
  }
}

// Each address holds its share; past the budget, every address is refused.
TEST_F(IncomingBodies, AddressesHoldTheirSharesOfOneBudget) {
  auto a = conns_.admit("10.0.0.1"), a2 = conns_.admit("10.0.0.1"), b = conns_.admit("10.0.0.2"),
       c = conns_.admit("10.0.0.3");
  auto first = std::make_unique<IncomingBody>(*a, nullptr, 1 << 20);
  ASSERT_EQ(send(*first, 4 * kPiece), Room::Yes);
  IncomingBody second(*a2, nullptr, 1 << 20);
  EXPECT_EQ(send(second, 1), Room::OwnerFull) << "the address's share is full";
  IncomingBody third(*b, nullptr, 1 << 20);
  ASSERT_EQ(send(third, 4 * kPiece), Room::Yes) << "another address has its own";
  IncomingBody fourth(*c, nullptr, 1 << 20);
  EXPECT_EQ(send(fourth, 1), Room::Full) << "past the budget, for every address";
  first.reset();
  EXPECT_EQ(send(fourth, kPiece), Room::Yes) << "until a body goes";
}

// A part is removed unless kept; kept, it is the whole body under its target name.
TEST_F(IncomingBodies, PartFilesAreKeptWholeOrRemoved) {
  const auto kept = dir_ / "fiKept", dropped = dir_ / "fiDropped";
  {
    PartFile part(kept);
    part.write("hello ", 6);
    part.write("world", 5);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "fiKept.part"));
    EXPECT_TRUE(part.keep());
  }
  { PartFile(dropped).write("abc", 3); }
  EXPECT_EQ(std::filesystem::file_size(kept), 11u);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "fiKept.part"));
  EXPECT_FALSE(std::filesystem::exists(dropped));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "fiDropped.part"));
}

// What a killed process left of its uploads goes at the next start; stored files stay.
TEST_F(IncomingBodies, UnfinishedPartsAreRemovedAtStart) {
  for (const char* name : {"evA/fiOne.part", "evA/fiStored", "evB/fiTwo.part"}) {
    std::filesystem::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name) << "bytes";
  }
  removeUnfinishedParts(dir_);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "evA/fiStored"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "evA/fiOne.part"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "evB/fiTwo.part"));
}

}  // namespace
}  // namespace qv
