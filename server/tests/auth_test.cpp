#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <latch>
#include <sstream>
#include <thread>
#include <vector>

#include "auth/auth.hpp"
#include "core/secrets.hpp"

namespace qv {
namespace {

struct AuthFixture : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv-auth-" + newId("", 8));
  std::unique_ptr<Repo> repo;
  std::unique_ptr<MailDrop> mail;
  void SetUp() override {
    std::filesystem::create_directories(dir);
    repo = std::make_unique<Repo>((dir / "quorvel.db").string());
    mail = std::make_unique<MailDrop>(dir / "mail");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string mailedCode() {
    for (auto& f : std::filesystem::directory_iterator(dir / "mail")) {
      std::ifstream in(f.path());
      std::stringstream s;
      s << in.rdbuf();
      auto at = s.str().find("code is ");
      if (at != std::string::npos) return s.str().substr(at + 8, 6);
    }
    return "";
  }
};

TEST_F(AuthFixture, CodeIsMailedStoredHashedAndWorksOnce) {
  Auth auth(*repo, *mail, false);
  Answer asked = auth.requestCode({{"email", "  Ann@Example.ORG "}}, "1.2.3.4", 1000);
  EXPECT_EQ(asked.body, (json{{"mailed", true}}));
  const std::string code = mailedCode();
  ASSERT_EQ(code.size(), 6u);
  EXPECT_NE(repo->code("ann@example.org")->hash, code);
  EXPECT_EQ(repo->code("ann@example.org")->hash.size(), 64u);
  Answer ok = auth.verify({{"email", "ann@example.org"}, {"code", code}, {"name", ""}}, 2000);
  ASSERT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body["user"]["name"], "ann") << "no name: the address before @";
  auto who = auth.authenticate(ok.body["token"], 3000);
  ASSERT_TRUE(who);
  EXPECT_EQ(who->user.email, "ann@example.org");
  EXPECT_EQ(auth.verify({{"email", "ann@example.org"}, {"code", code}}, 2500).status, 400);
}

// A name is cut to 100 characters, never inside one: half a character made
// every later answer about the account fail.
TEST_F(AuthFixture, ALongNonAsciiNameIsCutWholeAndTheAccountKeepsWorking) {
  Auth auth(*repo, *mail, true);
  auto signIn = [&](const std::string& name) {
    std::string code = auth.requestCode({{"email", "zoe@x.org"}}, "h", 0).body["devCode"];
    return auth.verify({{"email", "zoe@x.org"}, {"code", code}, {"name", name}}, 0);
  };
  Answer first = signIn(std::string(99, 'z') + "ëëë");
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.body["user"]["name"], std::string(99, 'z') + "ë");
  EXPECT_NO_THROW(first.body.dump());
  Answer again = signIn("");
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(again.body["user"]["name"], first.body["user"]["name"]);
  EXPECT_NO_THROW(again.body.dump());
}

// An account stored with half a character by an earlier version is mended
// when read, so signing in works again.
TEST_F(AuthFixture, AStoredNameWithHalfACharacterIsMendedOnRead) {
  User u = repo->createUser("old@x.org", std::string(99, 'o') + "\xC3");
  auto back = repo->userById(u.id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, std::string(99, 'o'));
  EXPECT_NO_THROW(back->account().dump());
}

TEST_F(AuthFixture, FiveWrongTriesOrTenMinutesKillTheCode) {
  Auth auth(*repo, *mail, true);
  std::string code = auth.requestCode({{"email", "a@b.c"}}, "x", 0).body["devCode"];
  const std::string wrong = code == "000000" ? "111111" : "000000";
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(auth.verify({{"email", "a@b.c"}, {"code", wrong}}, 1).body["error"],
              "That code is wrong or has expired.");
  EXPECT_EQ(auth.verify({{"email", "a@b.c"}, {"code", wrong}}, 1).body["error"], "Too many tries. Ask for a new code.");
  EXPECT_EQ(auth.verify({{"email", "a@b.c"}, {"code", code}}, 1).status, 400);

  code = auth.requestCode({{"email", "a@b.c"}}, "x", 0).body["devCode"];
  EXPECT_EQ(auth.verify({{"email", "a@b.c"}, {"code", code}}, 600'000).status, 400);
}

// Guesses sent all at once each count: the right code after them is refused,
// and no more than five wrong ones were ever weighed against it.
TEST_F(AuthFixture, WrongGuessesSentTogetherEachCountSoTheRightCodeComesTooLate) {
  Auth auth(*repo, *mail, true);
  constexpr int kGuessers = 8;
  for (int round = 0; round < 20; ++round) {
    const std::string email = "r" + std::to_string(round) + "@x.org";
    const std::string code = auth.requestCode({{"email", email}}, "h" + std::to_string(round), 0).body["devCode"];
    const std::string wrong = code == "000000" ? "111111" : "000000";
    std::latch start(kGuessers);
    std::atomic<int> answeredWrong = 0;
    std::vector<std::thread> guessers;
    for (int i = 0; i < kGuessers; ++i)
      guessers.emplace_back([&] {
        start.arrive_and_wait();
        answeredWrong += auth.verify({{"email", email}, {"code", wrong}}, 1).status == 400;
      });
    for (auto& g : guessers) g.join();
    EXPECT_EQ(answeredWrong, kGuessers);
    Answer right = auth.verify({{"email", email}, {"code", code}}, 1);
    EXPECT_EQ(right.status, 400) << email;
    EXPECT_EQ(right.body["error"], "Too many tries. Ask for a new code.") << email;
  }
}

TEST_F(AuthFixture, AddressesAreCheckedAndRequestsLimited) {
  for (const char* bad : {"", "a", "@b.c", "a@", "a@@b", "a b@c.d", "a@b@c"})
    EXPECT_FALSE(Auth::normaliseEmail(bad)) << bad;
  Auth auth(*repo, *mail, false);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(auth.requestCode({{"email", "x@y.z"}}, "h", i).status, 200);
  EXPECT_EQ(auth.requestCode({{"email", "x@y.z"}}, "h", 10).status, 429);
  EXPECT_EQ(auth.requestCode({{"email", "x@y.z"}}, "h", 3'700'000).status, 200) << "an hour later";
}

// A flood of code requests costs memory and storage only for the requests
// let through, and only for the hour they count in.
TEST_F(AuthFixture, TheRequestLimitsRememberAcceptedRequestsOnlyAndOnlyForTheirHour) {
  Auth auth(*repo, *mail, false);
  auto notes = [&] {
    auto q = repo->db().prepare("SELECT count(*) FROM code_requests");
    q.step();
    return q.integer(0);
  };
  int accepted = 0;
  for (int i = 0; i < 400; ++i)
    accepted += auth.requestCode({{"email", "u" + std::to_string(i) + "@flood.example"}}, "h", i).status == 200;
  EXPECT_EQ(accepted, 30);
  EXPECT_EQ(notes(), 30);
  EXPECT_EQ(auth.limitedAddresses(), 1u);
  EXPECT_EQ(auth.requestCode({{"email", "late@flood.example"}}, "h2", 3'600'400).status, 200);
  EXPECT_EQ(notes(), 1) << "the hour of the others is over";
  EXPECT_EQ(auth.limitedAddresses(), 1u);
}

// More fresh e-mail addresses from more client addresses than any table
// holds: a newcomer, and an old account that has not asked within the hour,
// still get their code, and the address asked for before the flood still
// gets no sixth.
TEST_F(AuthFixture, AFloodOfFreshAddressesRefusesNoNewcomerAndGivesTheTargetNoSixthCode) {
  repo->db().exec("PRAGMA synchronous=OFF");  // twenty thousand commits, not twenty thousand disk syncs
  Auth auth(*repo, *mail, false);
  const int64_t t = 10 * 60'000;
  repo->createUser("old@x.org", "Old");
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(auth.requestCode({{"email", "target@x.org"}}, "198.51.100.1", t + i).status, 200);
  constexpr int kFloodClients = 700, kPerClient = 30;
  int refused = 0;
  for (int c = 0; c < kFloodClients; ++c)
    for (int i = 0; i < kPerClient; ++i) {
      const std::string n = std::to_string(c * kPerClient + i);
      const std::string from = "10." + std::to_string(c / 256) + "." + std::to_string(c % 256) + ".1";
      refused += auth.requestCode({{"email", "f" + n + "@flood.example"}}, from, t + 10 + c).status != 200;
    }
  EXPECT_EQ(refused, 0);
  const int64_t after = t + 20'000;
  EXPECT_EQ(auth.requestCode({{"email", "new@x.org"}}, "203.0.113.9", after).status, 200);
  EXPECT_EQ(auth.requestCode({{"email", "old@x.org"}}, "203.0.113.10", after).status, 200);
  EXPECT_EQ(auth.requestCode({{"email", "target@x.org"}}, "203.0.113.11", after).status, 429);
  EXPECT_EQ(auth.requestCode({{"email", "target@x.org"}}, "203.0.113.12", t + 3'600'000).status, 200)
      << "an hour after its first";
}

// The count of codes per e-mail address is kept with the codes: a restart
// gives no address a sixth within the hour.
TEST_F(AuthFixture, AfterARestartAnAddressStillGetsNoSixthCodeWithinTheHour) {
  {
    Auth auth(*repo, *mail, false);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(auth.requestCode({{"email", "x@y.z"}}, "h", 1000 + i).status, 200);
  }
  repo = std::make_unique<Repo>((dir / "quorvel.db").string());
  Auth restarted(*repo, *mail, false);
  EXPECT_EQ(restarted.requestCode({{"email", "x@y.z"}}, "other", 3'600'999).status, 429);
  EXPECT_EQ(restarted.requestCode({{"email", "x@y.z"}}, "other", 3'601'000).status, 200);
}

// Requests for one address sent together all read the count before adding
// to it: five codes, never more.
TEST_F(AuthFixture, RequestsForOneAddressSentTogetherGetFiveCodes) {
  Auth auth(*repo, *mail, false);
  constexpr int kSenders = 12;
  std::latch start(kSenders);
  std::atomic<int> mailed = 0;
  std::vector<std::thread> senders;
  for (int i = 0; i < kSenders; ++i)
    senders.emplace_back([&, i] {
      start.arrive_and_wait();
      mailed += auth.requestCode({{"email", "x@y.z"}}, "c" + std::to_string(i), 1).status == 200;
    });
  for (auto& s : senders) s.join();
  EXPECT_EQ(mailed, 5);
}

// Code requests count per client address, an IPv6 address by its /64: one
// host holds all of those.
TEST_F(AuthFixture, OneIpv6SlashSixtyFourSharesOneClientCount) {
  Auth auth(*repo, *mail, false);
  int accepted = 0;
  for (int i = 0; i < 40; ++i) {
    char from[40];
    std::snprintf(from, sizeof from, "2001:db8:1:2:%x::%x", i, i + 1);
    accepted += auth.requestCode({{"email", "v" + std::to_string(i) + "@x.org"}}, from, i).status == 200;
  }
  EXPECT_EQ(accepted, 30);
  EXPECT_EQ(auth.requestCode({{"email", "w@x.org"}}, "2001:db8:1:3::1", 50).status, 200) << "the next /64";
}

// Codes nobody used are not kept once dead, whether or not their address asks again.
TEST_F(AuthFixture, ExpiredCodesGoWhenTheNextIsStored) {
  Auth auth(*repo, *mail, false);
  auth.requestCode({{"email", "a@x.org"}}, "h", 0);
  auth.requestCode({{"email", "b@x.org"}}, "h", 300'000);
  auth.requestCode({{"email", "c@x.org"}}, "h", 600'000);
  EXPECT_FALSE(repo->code("a@x.org")) << "expired at 600,000";
  EXPECT_TRUE(repo->code("b@x.org"));
  EXPECT_TRUE(repo->code("c@x.org"));
}

TEST_F(AuthFixture, SignOutEndsSessions) {
  Auth auth(*repo, *mail, true);
  auto token = [&] {
    std::string code = auth.requestCode({{"email", "s@t.u"}}, "h", 0).body["devCode"];
    return auth.verify({{"email", "s@t.u"}, {"code", code}}, 0).body["token"].get<std::string>();
  };
  std::string one = token(), two = token();
  auth.signOut(auth.authenticate(one, 1)->sessionHash);
  EXPECT_FALSE(auth.authenticate(one, 1));
  EXPECT_TRUE(auth.authenticate(two, 1));
  auth.signOutEverywhere(auth.authenticate(two, 1)->user.id);
  EXPECT_FALSE(auth.authenticate(two, 1));
}

}  // namespace
}  // namespace qv
