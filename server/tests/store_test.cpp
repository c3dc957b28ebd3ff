/*
 * Writes through one Repo, then in most tests opens another on the same database path, so what is
 * checked has come back from disk. Events change through applyOps, which alters the EventDoc in
 * memory and yields a commit for repo.commit to store; the two calls go in pairs, so the in-memory
 * document can serve as the expected value. Upgrade tests first put the old shape into the file,
 * by raw SQL or seeded records, and then open it twice: the first round shows the conversion, the
 * second that it holds.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/secrets.hpp"
#include "event/hub.hpp"
#include "event/visibility.hpp"
#include "fixture.hpp"
#include "store/repo.hpp"

namespace qv {
namespace {

// A fresh folder for each test. Declare it before any Repo on its path: locals are destroyed in
// reverse order, so the database is closed before the folder is removed.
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
    // The Repo lives in its own block so that it is closed before the second one opens the file.
    Repo repo(tmp.path());
    repo.createEvent(doc);
    // The ids are deliberately not alphabetical: a store that sorted by id would give riA, riM,
    // riZ and fail the order check below.
    for (const char* id : {"riZ", "riA", "riM"}) {
      OpsOutcome out = applyOps(doc, json::array({test::op("put", "risk", id, {{"title", id}}, std::string("c") + id)}),
                                "usAdmin", 10);
      repo.commit(doc, out.commit);
    }
    // A different person patches the oldest record. This gives its title a mark that differs from
    // the creator's, and shows that a later change does not move riZ behind riA and riM.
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
  // Marks are kept per field: the title names usCoord, its last writer, although usAdmin created
  // the record.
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
    // Both results are stored in turn, the first at millisecond 1, the second 40 days on.
    // Committing the second is what has to remove the first. The explicit int64_t fixes the pair
    // type for both entries; 40 days are 3,456,000,000 ms, too many for a 32-bit int.
    for (auto [cid, at] : {std::pair{"cOld", int64_t(1)}, {"cKept", 40 * day}}) {
      OpsOutcome out = applyOps(doc, json::array({test::op("put", "risk", cid, {{"title", "r"}}, cid)}), "usAdmin", at);
      repo.commit(doc, out.commit);
    }
    // A viewer may not put a risk. The refusal is committed like the others, yet it must leave no
    // row to be remembered.
    OpsOutcome refused =
        applyOps(doc, json::array({test::op("put", "risk", "riNo", {{"title", "r"}}, "cNo")}), "usView", 40 * day);
    repo.commit(doc, refused.commit);
    // Reads the table itself, because a reloaded document alone could not tell a deleted row from
    // one skipped while loading.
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

// Earlier versions remembered every result by cid alone in a `cids` table.
// Applied results whose record one member alone wrote move to that member;
// results nobody can be told the owner of, refusals and unreadable rows stay
// behind, and the old table goes.
TEST(Store, ResultsRememberedByCidAloneMoveToTheirOwnerAndSurviveRestarts) {
  TempDb tmp;
  EventDoc doc = test::sampleEvent();
  {
    Repo repo(tmp.path());
    repo.createEvent(doc);
    json results = json::array();
    // Of these four, only cMine qualifies to move. riBoth was put by usAdmin and patched by
    // usCoord, so neither cBoth1 nor cBoth2 has a sole writer to go to, and cRefused changed
    // nothing. With the unreadable cBroken added below, one of five old rows survives.
    for (auto [actor, o] : {
             std::pair{"usMem", test::op("put", "message", "msMine", {{"room", "event"}, {"text", "hi"}}, "cMine")},
             {"usAdmin", test::op("put", "risk", "riBoth", {{"title", "Rain"}}, "cBoth1")},
             {"usCoord", test::op("patch", "risk", "riBoth", {{"title", "Storm"}}, "cBoth2")},
             {"usView", test::op("put", "risk", "riNo", {{"title", "No"}}, "cRefused")},
         }) {
      OpsOutcome out = applyOps(doc, json::array({o}), actor, 10);
      repo.commit(doc, out.commit);
      results.push_back(out.results.at(0));
    }
    ASSERT_EQ(results[3]["ok"], false);
    // The old shape: no per-person table, every result by cid.
    repo.db().exec(
        "DELETE FROM op_results; CREATE TABLE cids(event_id TEXT NOT NULL, cid TEXT NOT NULL, result TEXT NOT NULL, "
        "PRIMARY KEY(event_id, cid)); INSERT INTO cids VALUES('evTest', 'cBroken', '{not json');");
    for (const auto& r : results)
      repo.db().prepare("INSERT INTO cids VALUES('evTest', ?, ?)").bindAll(r["cid"].get<std::string>(), r.dump()).run();
  }
  const json mine = {{"cid", "cMine"}, {"ok", true}, {"id", "msMine"}};
  // Round 0 converts the old table; round 1 finds it gone and must load the same single result
  // from the new one.
  for (int start = 0; start < 2; ++start) {
    Repo repo(tmp.path());
    EXPECT_FALSE(repo.db().prepare("SELECT 1 FROM sqlite_master WHERE name='cids'").step());
    auto loaded = repo.loadEvent("evTest");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->results.size(), 1u) << "start " << start;
    ASSERT_TRUE(loaded->results.find("usMem", "cMine"));
    EXPECT_EQ(*loaded->results.find("usMem", "cMine"), mine);
    // Resent, the message is answered from memory and not posted twice.
    const int64_t seq = loaded->seq;
    // The resent operation lacks the text of the first, but the same person and cid are enough to
    // get the remembered answer. An unchanged seq shows that nothing was applied.
    EXPECT_EQ(test::apply(*loaded, "usMem", test::op("put", "message", "msMine", {{"room", "event"}}, "cMine")), mine);
    EXPECT_EQ(loaded->seq, seq);
  }
}

// Invitations once did not record who made them, so whether their maker may
// still invite their role cannot be told: an upgrade closes them, and leads
// make new ones.
TEST(Store, InvitationsOfUnknownMakersAreClosedByTheUpgrade) {
  TempDb tmp;
  {
    // Opening a Repo creates the current tables; the invites table is then swapped for one without
    // a column for the maker.
    Repo repo(tmp.path());
    repo.db().exec(
        "DROP TABLE invites; CREATE TABLE invites(hash TEXT PRIMARY KEY, code TEXT NOT NULL, event_id TEXT NOT NULL, "
        "role TEXT NOT NULL, label TEXT NOT NULL, uses INTEGER NOT NULL, max_uses INTEGER NOT NULL, "
        "exp INTEGER NOT NULL, revoked INTEGER NOT NULL)");
    // The row is unrevoked and has none of its 5 uses spent, so a revoked flag seen later comes
    // from the upgrade. It is keyed by the code's hash, while repo.invite is asked with the plain
    // code.
    repo.db()
        .prepare("INSERT INTO invites VALUES(?, 'oldCode', 'evTest', 'coordinator', '', 0, 5, 9999999999999, 0)")
        .bindAll(sha256Hex("oldCode"))
        .run();
  }
  for (int start = 0; start < 2; ++start) {
    Repo repo(tmp.path());
    ASSERT_TRUE(repo.invite("oldCode")) << "start " << start;
    EXPECT_TRUE(repo.invite("oldCode")->revoked);
    repo.createInvite(InviteRow{"new" + std::to_string(start), "evTest", "member", "", 0, 5, 1, false, "usAdmin"});
    EXPECT_FALSE(repo.invite("new" + std::to_string(start))->revoked);
    EXPECT_EQ(repo.invite("new" + std::to_string(start))->by, "usAdmin");
    // new0 was made in round 0, after that round's upgrade. A second run that closed invitations
    // again would show here.
    if (start == 1) EXPECT_FALSE(repo.invite("new0")->revoked) << "the upgrade runs once";
  }
}

// Chat files uploaded before attachments recorded their message had no
// message id, so only their uploader saw them. At the first start each gets
// the first message of its uploader that names it, and with it that room.
TEST(Store, ChatFilesOfAnOldDatabaseGetTheirMessageAtTheFirstStart) {
  TempDb tmp;
  EventDoc doc = test::sampleEvent();
  // Puts a record into the document directly instead of through applyOps, so that the test can set
  // the author, the empty message id and the deleted flag itself.
  auto seed = [&](const std::string& kind, const std::string& id, json rec) {
    rec["id"] = id;
    seedRecord(doc, {kind, id}, std::move(rec), 5);
  };
  const json unplaced = {{"kind", "message"}, {"id", ""}};
  seed("file", "fiDm", {{"name", "plan.pdf"}, {"by", "usMem"}, {"attach", unplaced}});
  seed("file", "fiAlone", {{"name", "draft.pdf"}, {"by", "usMem"}, {"attach", unplaced}});
  seed("file", "fiGone", {{"name", "old.pdf"}, {"by", "usMem"}, {"attach", unplaced}});
  seed("file", "fiTask", {{"name", "proof.jpg"}, {"by", "usMem"}, {"attach", {{"kind", "task"}, {"id", "taX"}}}});
  // Another person's message naming the file first does not take it.
  seed("message", "msOther", {{"room", "event"}, {"by", "usMem2"}, {"files", {"fiDm"}}});
  // The first message by fiDm's own uploader, so the file goes here and not to msLater. It also
  // names fiMissing, for which no file record exists.
  seed("message", "msDm", {{"room", "dm:usMem:usMem2"}, {"by", "usMem"}, {"files", {"fiDm", "fiMissing"}}});
  seed("message", "msLater", {{"room", "event"}, {"by", "usMem"}, {"files", {"fiDm"}}});
  // A deleted message does not count, so fiGone keeps its empty id.
  seed("message", "msDeleted", {{"room", "event"}, {"by", "usMem"}, {"files", {"fiGone"}}, {"del", true}});
  // The temporary Repo is destroyed at the end of this statement, before the loop opens the file
  // again.
  Repo(tmp.path()).createEvent(doc);

  const std::vector<std::pair<const char*, json>> expected = {
      {"fiDm", "msDm"}, {"fiAlone", ""}, {"fiGone", ""}, {"fiTask", "taX"}};
  for (int start = 0; start < 2; ++start) {
    Repo repo(tmp.path());
    Hub hub(repo);
    hub.loadAll();
    // The read itself is asserted: if the event were not found, the expectations inside the
    // callback would not run and the test would pass unnoticed.
    ASSERT_TRUE(hub.read("evTest", [&](const EventDoc& d) {
      for (const auto& [file, message] : expected)
        EXPECT_EQ(d.state["file"][file]["attach"]["id"], message) << file << ", start " << start;
      const json& placed = d.state["file"]["fiDm"];
      // Once placed in msDm, the file follows that room: usMem2, the other party, sees it, and
      // usCoord does not despite the higher role. fiAlone has no room and stays hidden from
      // usMem2.
      EXPECT_TRUE(viewOf(d, "file", placed, d.member("usMem2")));
      EXPECT_FALSE(viewOf(d, "file", placed, d.member("usCoord"))) << "a direct room is its two people's";
      EXPECT_FALSE(viewOf(d, "file", d.state["file"]["fiAlone"], d.member("usMem2")));
    }));
  }
}

// Quotes and statement ends in both fields must come back unchanged, and the lookup by email must
// match the same text.
TEST(Store, SqlLookingTextIsStoredAsText) {
  TempDb tmp;
  Repo repo(tmp.path());
  User u = repo.createUser("x'); DROP TABLE users; --@example.org", "Robert'); DROP TABLE users;--");
  auto back = repo.userByEmail("x'); DROP TABLE users; --@example.org");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "Robert'); DROP TABLE users;--");
  EXPECT_EQ(back->id, u.id);
}

// The event no longer loads, but its id stays listed as deleted.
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
