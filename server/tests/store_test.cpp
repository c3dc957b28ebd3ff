#include <gtest/gtest.h>

#include <filesystem>

#include "core/secrets.hpp"
#include "fixture.hpp"
#include "store/repo.hpp"

namespace qv {
namespace {

struct TempDb {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv-store-" + newId("", 8));
  TempDb() { std::filesystem::create_directories(dir); }
  ~TempDb() { std::filesystem::remove_all(dir); }
  std::string path() const { return (dir / "quorvel.db").string(); }
};

TEST(Store, AnEventComesBackInCreationOrderWithMarksFeedAndRememberedResults) {
  TempDb tmp;
  EventDoc doc = test::sampleEvent();
  {
    Repo repo(tmp.path());
    repo.createEvent(doc);
    for (const char* id : {"riZ", "riA", "riM"}) {
      OpsOutcome out = applyOps(doc, json::array({test::op("put", "risk", id, {{"title", id}}, std::string("c") + id)}),
                                "usAdmin", 10);
      repo.commit(doc, out.commit);
    }
    OpsOutcome out =
        applyOps(doc, json::array({test::op("patch", "risk", "riZ", {{"title", "Z2"}}, "cPatch")}), "usCoord", 20);
    repo.commit(doc, out.commit);
  }
  Repo repo(tmp.path());
  auto loaded = repo.loadEvent("evTest");
  ASSERT_TRUE(loaded);
  std::vector<std::string> order;
  for (auto& [id, r] : loaded->state["risk"].items()) order.push_back(id);
  EXPECT_EQ(order, (std::vector<std::string>{"riZ", "riA", "riM"}));
  EXPECT_EQ(loaded->state, doc.state);
  EXPECT_EQ(loaded->seq, doc.seq);
  EXPECT_EQ(loaded->marksOf({"risk", "riZ"})["title"].by, "usCoord");
  EXPECT_EQ(*loaded->results.find("usCoord", "cPatch"), *doc.results.find("usCoord", "cPatch"));
  EXPECT_EQ(loaded->feed.size(), doc.feed.size());
}

TEST(Store, ForgottenResultsLeaveTheDiskToo) {
  TempDb tmp;
  EventDoc doc = test::sampleEvent();
  const int64_t day = 24LL * 3600 * 1000;
  {
    Repo repo(tmp.path());
    repo.createEvent(doc);
    for (auto [cid, at] : {std::pair{"cOld", int64_t(1)}, {"cKept", 40 * day}}) {
      OpsOutcome out = applyOps(doc, json::array({test::op("put", "risk", cid, {{"title", "r"}}, cid)}), "usAdmin", at);
      repo.commit(doc, out.commit);
    }
    OpsOutcome refused =
        applyOps(doc, json::array({test::op("put", "risk", "riNo", {{"title", "r"}}, "cNo")}), "usView", 40 * day);
    repo.commit(doc, refused.commit);
    auto rows = repo.db().prepare("SELECT user_id || ' ' || cid FROM op_results ORDER BY at");
    std::vector<std::string> kept;
    while (rows.step()) kept.push_back(rows.text(0));
    EXPECT_EQ(kept, std::vector<std::string>{"usAdmin cKept"});
  }
  Repo repo(tmp.path());
  auto loaded = repo.loadEvent("evTest");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->results.size(), 1u);
  EXPECT_TRUE(loaded->results.find("usAdmin", "cKept"));
}

TEST(Store, SqlLookingTextIsStoredAsText) {
  TempDb tmp;
  Repo repo(tmp.path());
  User u = repo.createUser("x'); DROP TABLE users; --@example.org", "Robert'); DROP TABLE users;--");
  auto back = repo.userByEmail("x'); DROP TABLE users; --@example.org");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "Robert'); DROP TABLE users;--");
  EXPECT_EQ(back->id, u.id);
}

TEST(Store, DeletedEventsStayDeleted) {
  TempDb tmp;
  Repo repo(tmp.path());
  repo.createEvent(test::sampleEvent());
  repo.deleteEvent("evTest");
  EXPECT_FALSE(repo.loadEvent("evTest"));
  EXPECT_EQ(repo.deletedEventIds(), std::vector<std::string>{"evTest"});
}

}  // namespace
}  // namespace qv
