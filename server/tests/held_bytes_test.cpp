#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "api/part_file.hpp"
#include "core/secrets.hpp"
#include "net/byte_budget.hpp"
#include "net/incoming_body.hpp"

namespace qv {
namespace {

// Every holder takes from one budget; a refused step takes nothing, and a
// holder gives back all it took when released or destroyed.
TEST(HeldBytes, SharesTakeFromOneBudget) {
  ByteBudget budget(100);
  std::vector<std::unique_ptr<ByteBudget::Share>> shares;
  for (int i = 0; i < 3; ++i) shares.push_back(std::make_unique<ByteBudget::Share>(budget));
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
    if (s.op == Grow) taken = shares[s.share]->grow(s.bytes);
    if (s.op == Release) shares[s.share]->release();
    if (s.op == Destroy) shares[s.share].reset();
    EXPECT_EQ(taken, s.taken) << "step " << i;
    EXPECT_EQ(budget.held(), s.held) << "step " << i;
  }
  shares.clear();
  EXPECT_EQ(budget.held(), 0u);
}

TEST(HeldBytes, TheBudgetHoldsUnderConcurrentHolders) {
  ByteBudget budget(1000);
  std::atomic<bool> over{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      ByteBudget::Share share(budget);
      for (int i = 0; i < 20'000; ++i) {
        if (!share.grow(7)) share.release();
        if (budget.held() > 1000) over = true;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(over);
  EXPECT_EQ(budget.held(), 0u);
}

class IncomingBodies : public ::testing::Test {
 protected:
  static constexpr uint64_t kPiece = IncomingBody::kPiece;
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Sends `bytes` in pieces; the answer to the last piece (Yes when all were taken).
  static IncomingBody::Room send(IncomingBody& body, uint64_t bytes) {
    for (uint64_t sent = 0; sent < bytes;) {
      const size_t n = std::min<uint64_t>(body.pieceSize(), bytes - sent);
      std::fill_n(body.piece(), n, 'x');
      sent += n;
      if (auto room = body.take(n); room != IncomingBody::Room::Yes) return room;
    }
    return IncomingBody::Room::Yes;
  }

  const std::filesystem::path dir_ = std::filesystem::temp_directory_path() / ("qv-body-" + newId("", 8));
  // An address may have 6 pieces' worth of bodies on their way; memory holds 3 pieces for all.
  Connections conns_{{/*total=*/10, /*perAddress=*/10, /*bodyBytesPerAddress=*/6 * kPiece, /*heldBytes=*/3 * kPiece}};
};

// An upload's bytes go to disk and hold only the piece they are read into;
// any other body is held in memory as its bytes arrive. Whatever the body
// announced, only what arrived counts.
TEST_F(IncomingBodies, CountWhatArrivesInMemoryAndPerAddress) {
  using Room = IncomingBody::Room;
  struct Case {
    const char* label;
    bool upload;
    uint64_t bytes;
    Room answer;
  };
  const Case cases[] = {
      {"in memory, within the budget with its piece", false, 2 * kPiece, Room::Yes},
      {"in memory, one byte past the budget", false, 2 * kPiece + 1, Room::ServiceFull},
      {"an upload larger than the budget", true, 6 * kPiece, Room::Yes},
      {"an upload one byte past its address's share", true, 6 * kPiece + 1, Room::AddressFull},
  };
  for (const auto& c : cases) {
    auto slot = conns_.admit("10.0.0.1");
    auto part = c.upload ? std::make_shared<PartFile>(dir_ / newId("fi", 8)) : nullptr;
    {
      IncomingBody body(*slot, part);
      ASSERT_EQ(body.start(), Room::Yes) << c.label;
      EXPECT_EQ(send(body, c.bytes), c.answer) << c.label;
      if (c.answer == Room::Yes) {
        HttpRequest req;
        body.into(req);
        EXPECT_EQ(req.body.size(), c.upload ? 0 : c.bytes) << c.label;
        EXPECT_EQ(req.bodyFile ? req.bodyFile->size() : 0, c.upload ? c.bytes : 0) << c.label;
      }
    }
    EXPECT_EQ(slot->heldBytes().held(), 0u) << c.label << ": the body gave its bytes back";
    EXPECT_TRUE(slot->holdBody(6 * kPiece)) << c.label << ": and its address's share";
    slot->releaseBody();
  }
}

TEST_F(IncomingBodies, EveryAddressSharesTheOneBudget) {
  using Room = IncomingBody::Room;
  auto a = conns_.admit("10.0.0.1"), b = conns_.admit("10.0.0.2"), c = conns_.admit("10.0.0.3");
  auto first = std::make_unique<IncomingBody>(*a, nullptr);
  ASSERT_EQ(first->start(), Room::Yes);
  ASSERT_EQ(send(*first, kPiece), Room::Yes);
  IncomingBody second(*b, nullptr);
  ASSERT_EQ(second.start(), Room::Yes);
  IncomingBody third(*c, nullptr);
  EXPECT_EQ(third.start(), Room::ServiceFull) << "another address finds no room for its piece";
  first.reset();
  EXPECT_EQ(third.start(), Room::Yes) << "until a body goes";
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
