/*
 * Checks how operations change an event, from the lowest write up to the rules on who may do what.
 * The first tests call writeRecord directly; the others send operations through applyOps, mostly
 * one at a time with the apply helper, which returns that operation's result. Each operation
 * carries a cid, under which its result is remembered, and the actor and time come from the caller
 * rather than from the record. What a change leaves behind is read from the document (state, seq,
 * marks, feed, results) and from the OpsOutcome, which tells what must be stored and sent on.
 * Tables of cases use a fresh document per case unless the cases build on one another.
 */
#include <gtest/gtest.h>

#include "event/ops.hpp"
#include "fixture.hpp"

namespace qv {
namespace {

using test::apply;
using test::op;

// Every writer (operations, actions, sweep, uploads, guest replies, joining)
// goes through writeRecord: these are the books all of them rely on.
TEST(WriteRecord, StampsTheVersionAndNotesTheChange) {
  // `fields` is what the caller says it changed and `marked` is what must end up marked. The two
  // differ when no live record existed: then every field of the new record is marked, service
  // fields included, though the caller named only title or nothing.
  struct Case {
    const char* name;
    std::string kind, id;
    json stored;  // null: no record yet
    std::vector<std::string> fields;
    json logOp;
    // One more than the stored version, and 1 when nothing was stored. A tombstone's version
    // counts too (7 becomes 8), so a record that comes back never repeats a version number.
    int64_t ver;
    std::vector<std::string> marked;
    // Decides what writeRecord returns: the previous record if it was live, null for a new record
    // or a tombstone.
    bool wasLive;
  } cases[] = {
      {"a live record",
       "risk",
       "riA",
       {{"id", "riA"}, {"title", "Rain"}, {"ver", 4}, {"upd", 1}},
       {"title"},
       json{{"op", "patch"}, {"kind", "risk"}, {"id", "riA"}, {"data", {{"title", "Snow"}}}},
       5,
       {"title"},
       true},
      {"unlogged",
       "risk",
       "riA",
       {{"id", "riA"}, {"title", "Rain"}, {"ver", 4}, {"upd", 1}},
       {"title"},
       json(),
       5,
       {"title"},
       true},
      {"a new record",
       "risk",
       "riN",
       json(),
       {},
       json{{"op", "put"}, {"kind", "risk"}, {"id", "riN"}},
       1,
       {"id", "title", "ver", "upd"},
       false},
      {"a tombstone come back",
       "risk",
       "riT",
       {{"id", "riT"}, {"del", true}, {"ver", 7}, {"upd", 1}},
       {"title"},
       json{{"op", "put"}, {"kind", "risk"}, {"id", "riT"}},
       8,
       {"id", "title", "ver", "upd"},
       false},
      {"the meta record",
       "meta",
       "main",
       json{{"title", "Gala"}, {"ver", 2}},
       {"title"},
       json{{"op", "patch"}, {"kind", "meta"}, {"id", "main"}, {"data", {{"title", "Snow"}}}},
       3,
       {"title"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventDoc doc = test::sampleEvent();
    // The stored record is placed directly in the document, past writeRecord, so it brings no
    // field marks and the marks counted below come from the one write under test.
    if (c.kind == "meta")
      doc.meta() = c.stored;
    else if (!c.stored.is_null())
      doc.state[c.kind][c.id] = c.stored;
    const int64_t seq = doc.seq;
    const size_t feed = doc.feed.size();
    OpsOutcome out;
    // Starts from the stored record, so `next` still holds the old ver and upd; writeRecord must
    // replace both. Removing del is what brings the tombstone back.
    json next = c.stored.is_object() ? c.stored : json{{"id", c.id}};
    next.erase("del");
    next["title"] = "Snow";
    const json before = writeRecord(doc, out, c.kind, next, c.fields, c.logOp, "usAdmin", 4242);

    const json& rec = doc.record({c.kind, c.id});
    EXPECT_EQ(rec["title"], "Snow");
    EXPECT_EQ(rec["ver"], c.ver);
    EXPECT_EQ(rec["upd"], 4242);
    EXPECT_EQ(before, c.wasLive ? c.stored : json());
    EXPECT_EQ(doc.seq, seq + 1);
    const FieldMarks& marks = doc.marksOf({c.kind, c.id});
    EXPECT_EQ(marks.size(), c.marked.size());
    for (const auto& f : c.marked) {
      ASSERT_TRUE(marks.count(f)) << f;
      // A mark holds the document's sequence number after the write and the person who wrote;
      // conflict detection compares both with what a sender had seen.
      EXPECT_EQ(marks.at(f).seq, seq + 1);
      EXPECT_EQ(marks.at(f).by, "usAdmin");
    }
    // The same key must appear in the list of changes and in the commit, or a change would be sent
    // on without being stored, or the reverse.
    EXPECT_EQ(out.changed, std::vector<RecordKey>{RecordKey({c.kind, c.id})});
    EXPECT_EQ(out.commit.records, out.changed);
    // A null logOp writes the record without a feed entry, in the document as well as in the
    // commit.
    EXPECT_EQ(doc.feed.size(), feed + (c.logOp.is_null() ? 0 : 1));
    EXPECT_EQ(out.commit.feed.size(), c.logOp.is_null() ? 0u : 1u);
  }
}

TEST(WriteRecord, ARecordWrittenTwiceInOneOutcomeIsListedOnceAtItsLastPlace) {
  EventDoc doc = test::sampleEvent();
  OpsOutcome out;
  // The records passed in carry no ver, yet riA reaches 2, so the version is counted from the
  // stored record. The second write of riA moves its key behind riB instead of adding it again.
  for (const char* id : {"riA", "riB", "riA"})
    writeRecord(doc, out, "risk", {{"id", id}, {"title", id}}, {"title"}, json(), "usAdmin", 1);
  EXPECT_EQ(out.changed, (std::vector<RecordKey>{{"risk", "riB"}, {"risk", "riA"}}));
  EXPECT_EQ(doc.state["risk"]["riA"]["ver"], 2);
}

TEST(Ops, PutCreatesWithServiceFieldsAndDropsClientCopiesOfThem) {
  EventDoc doc = test::sampleEvent();
  const int64_t seq = doc.seq;
  // Apart from title and status, the client sends fields that the service sets itself (by, ver,
  // history, doneAt) or does not keep here (progress, pending). None of these values may reach the
  // record.
  json r = apply(doc, "usMem",
                 op("put", "task", "taA",
                    {{"title", "Book venue"},
                     {"status", "in_progress"},
                     {"progress", 80},
                     {"by", "usAdmin"},
                     {"ver", 9},
                     {"pending", true},
                     {"history", json::array({1})},
                     {"doneAt", 5}}),
                 1234);
  ASSERT_TRUE(r["ok"]) << r.dump();
  EXPECT_EQ(r["status"], "in_progress");
  const json& t = doc.state["task"]["taA"];
  EXPECT_EQ(t["by"], "usMem");
  EXPECT_EQ(t["ver"], 1);
  EXPECT_EQ(t["created"], 1234);
  EXPECT_EQ(t["createdBy"], "usMem");
  EXPECT_EQ(t["history"], json::array());
  // Created already in progress, so the task's actual start is the time of the operation, 1234.
  EXPECT_EQ(t["actualStart"], 1234);
  EXPECT_FALSE(t.contains("progress"));
  EXPECT_FALSE(t.contains("pending"));
  EXPECT_FALSE(t.contains("doneAt"));
  // One put advances the sequence by one, however many service fields were filled in.
  EXPECT_EQ(doc.seq, seq + 1);
}

TEST(Ops, ADecisionsAuthorIsTheSenderWhateverTheClientClaims) {
  EventDoc doc = test::sampleEvent();
  // The claimed author is replaced rather than refused: the put succeeds and both approvedBy and
  // by name the sender.
  json r = apply(doc, "usAdmin",
                 op("put", "decision", "deA", {{"title", "Menu"}, {"approvedBy", "usMem"}, {"by", "usMem"}}));
  ASSERT_TRUE(r["ok"]) << r.dump();
  EXPECT_EQ(doc.state["decision"]["deA"]["approvedBy"], "usAdmin");
  EXPECT_EQ(doc.state["decision"]["deA"]["by"], "usAdmin");
  r = apply(doc, "usAdmin", op("patch", "decision", "deA", {{"approvedBy", "usMem"}}));
  EXPECT_FALSE(r["ok"]) << "a recorded decision is not rewritten";
  EXPECT_EQ(doc.state["decision"]["deA"]["approvedBy"], "usAdmin");
}

TEST(Ops, PatchMergesShallowlyClearsWithNullAndSkipsEqualValues) {
  EventDoc doc = test::sampleEvent();
  apply(doc, "usAdmin",
        op("put", "risk", "riA", {{"title", "Rain"}, {"owner", "x"}, {"nested", {{"a", 1}, {"b", 2}}}}));
  const int64_t seq = doc.seq;
  // Null removes the field, so owner is gone afterwards rather than stored as null. The new nested
  // object has no b, and b must not survive from the old one.
  json r = apply(doc, "usAdmin", op("patch", "risk", "riA", {{"owner", nullptr}, {"nested", {{"a", 3}}}}));
  ASSERT_TRUE(r["ok"]);
  const json& rec = doc.state["risk"]["riA"];
  EXPECT_FALSE(rec.contains("owner"));
  EXPECT_EQ(rec["nested"], (json{{"a", 3}})) << "nested values are replaced whole";
  EXPECT_EQ(rec["title"], "Rain");
  EXPECT_EQ(rec["ver"], 2);
  EXPECT_EQ(doc.seq, seq + 1);

  // The title is already Rain: the operation is answered as ok, but there is nothing to store or
  // send on.
  OpsOutcome same = applyOps(doc, json::array({op("patch", "risk", "riA", {{"title", "Rain"}})}), "usAdmin", 1);
  EXPECT_TRUE(same.results[0]["ok"]);
  EXPECT_FALSE(same.anyChange());
}

TEST(Ops, DeleteLeavesATombstoneThatRefusesPutAndPatch) {
  EventDoc doc = test::sampleEvent();
  apply(doc, "usAdmin", op("put", "risk", "riA", {{"title", "Rain"}}));
  EXPECT_TRUE(apply(doc, "usAdmin", op("del", "risk", "riA"))["ok"]);
  EXPECT_TRUE(doc.state["risk"]["riA"]["del"]);
  // The tombstone keeps only id, del, ver and upd; the title is gone. The version goes on
  // counting, 1 for the put and 2 for the deletion, so the deletion is newer than the record it
  // replaces.
  EXPECT_EQ(changeFor(doc, {"risk", "riA"})["data"], (json{{"id", "riA"}, {"del", true}, {"ver", 2}, {"upd", 1000}}));
  // Put and patch are both refused on a tombstone, each with its own message.
  EXPECT_EQ(apply(doc, "usAdmin", op("put", "risk", "riA", {{"title", "x"}}))["error"], "This item was deleted.");
  EXPECT_EQ(apply(doc, "usAdmin", op("patch", "risk", "riA", {{"title", "x"}}))["error"],
            "This item no longer exists.");
  EXPECT_TRUE(apply(doc, "usAdmin", op("del", "risk", "riA"))["ok"]) << "deleting twice is fine";
}

TEST(Ops, RememberedCidIsAnsweredAgainAndNotApplied) {
  EventDoc doc = test::sampleEvent();
  json first = apply(doc, "usAdmin", op("put", "risk", "riA", {{"title", "One"}}, "cSame"));
  const int64_t seq = doc.seq;
  // The remembered cid alone decides: neither the different operation nor the different data
  // matters, and both are answered with the first result. Within one message the repeated cid is
  // handled the same way.
  OpsOutcome again = applyOps(
      doc,
      json::array({op("patch", "risk", "riA", {{"title", "Two"}}, "cSame"), op("put", "risk", "riA", {}, "cSame")}),
      "usAdmin", 5);
  EXPECT_EQ(again.results, json::array({first, first}));
  EXPECT_EQ(doc.state["risk"]["riA"]["title"], "One");
  // An unchanged sequence shows that the repeats wrote nothing, not even a record with equal
  // content.
  EXPECT_EQ(doc.seq, seq);
}

// A flood of refused operations must leave nothing behind, and one person's
// cid must never answer for another's operation.
TEST(Ops, OnlyAppliedResultsAreRememberedAndEachPersonHasTheirOwn) {
  EventDoc doc = test::sampleEvent();
  EXPECT_EQ(apply(doc, "usMem", op("put", "risk", "riA", {{"title", "Mine"}}, "cX"))["error"],
            "Only coordinators can do this.");
  EXPECT_EQ(doc.results.size(), 0u) << "a refusal is not remembered";
  // The role is set directly in the state, so no other operation adds a remembered result to the
  // count at the end.
  doc.state["member"]["usMem"]["role"] = "coordinator";
  EXPECT_TRUE(apply(doc, "usMem", op("put", "risk", "riA", {{"title", "Mine"}}, "cX"))["ok"])
      << "resent after the right came, it is applied";
  json theirs = apply(doc, "usAdmin", op("patch", "risk", "riA", {{"title", "Theirs"}}, "cX"));
  EXPECT_EQ(theirs, (json{{"cid", "cX"}, {"ok", true}, {"id", "riA"}})) << "another person's cid is their own";
  EXPECT_EQ(doc.state["risk"]["riA"]["title"], "Theirs");
  // Two entries share the cid cX, one per person, since results are kept by person and cid
  // together.
  EXPECT_EQ(doc.results.size(), 2u);
}

TEST(Ops, AMessageIsAnsweredForItsFirstThousandOperationsOnly) {
  EventDoc doc = test::sampleEvent();
  json ops = json::array();
  // Five more than the thousand named by the test. The surplus must get no result and have no
  // effect, so that its sender can tell it was not handled and send it again.
  for (int i = 0; i < 1005; ++i) ops.push_back(op("put", "risk", "ri" + std::to_string(i), {{"title", "r"}}));
  OpsOutcome out = applyOps(doc, ops, "usAdmin", 1);
  EXPECT_EQ(out.results.size(), kMaxOpsPerMessage);
  EXPECT_EQ(doc.state["risk"].size(), kMaxOpsPerMessage) << "the rest stay in the sender's outbox for later";
}

TEST(Ops, RememberedResultsExpireByAgeAndByCountPerPerson) {
  EventDoc doc = test::sampleEvent();
  const int64_t day = 24LL * 3600 * 1000;
  apply(doc, "usAdmin", op("put", "risk", "riOld", {{"title", "old"}}, "cOld"), 1000);
  // Any later message clears old results: 31 days on, cOld has passed the time limit and goes
  // while cNew is being added.
  OpsOutcome later =
      applyOps(doc, json::array({op("put", "risk", "riNew", {{"title", "n"}}, "cNew")}), "usAdmin", 1000 + 31 * day);
  EXPECT_FALSE(doc.results.find("usAdmin", "cOld")) << "a month old";
  EXPECT_TRUE(doc.results.find("usAdmin", "cNew"));
  // The same cut-off, the current time minus kKeepMs, is passed to the commit so that stored
  // results expire together with those in memory.
  EXPECT_EQ(later.commit.resultsExpireBefore, 1000 + 31 * day - OpResults::kKeepMs);

  json ops = json::array();
  // Fills the whole quota of usAdmin, who already holds cNew, so there is exactly one result too
  // many. The titles alternate between t0 and t1, so each patch differs from the one before it and
  // is not skipped as equal.
  for (size_t i = 0; i < OpResults::kKeepPerUser; ++i)
    ops.push_back(op("patch", "member", "usCoord", {{"title", "t" + std::to_string(i % 2)}}, "n" + std::to_string(i)));
  OpsOutcome flood;
  // Sent in parts, because operations beyond kMaxOpsPerMessage in one call get no answer. All
  // parts add to the same outcome, so `flood` lists what was dropped over the whole run.
  for (size_t from = 0; from < ops.size(); from += kMaxOpsPerMessage) {
    json part(ops.begin() + from, ops.begin() + std::min(ops.size(), from + kMaxOpsPerMessage));
    applyOps(doc, part, "usAdmin", 2000 + 31 * day, flood);
  }
  EXPECT_EQ(doc.results.size(), OpResults::kKeepPerUser);
  EXPECT_FALSE(doc.results.find("usAdmin", "cNew")) << "the oldest falls out first";
  ASSERT_EQ(flood.commit.resultsDropped.size(), 1u);
  EXPECT_EQ(flood.commit.resultsDropped[0], (std::pair<std::string, std::string>{"usAdmin", "cNew"}));
}

TEST(Ops, ConflictsOnlyWithSomeoneElsesNewerChange) {
  EventDoc doc = test::sampleEvent();
  apply(doc, "usAdmin", op("put", "task", "taA", {{"title", "A"}, {"ownerId", "usMem"}}));
  // The sequence after the put. The patch below gets since + 1, which makes it newer than anything
  // a sender with this `since` had seen.
  const int64_t since = doc.seq;
  ASSERT_TRUE(apply(doc, "usMem", op("patch", "task", "taA", {{"title", "B"}}))["ok"]);

  // The cases run in this order on one document, so each meets what the earlier ones left;
  // reordering them can change who last wrote the title.
  struct Case {
    const char* actor;
    int64_t since;
    json data;
    bool conflict;
  } cases[] = {
      {"usAdmin", since, {{"title", "C"}}, true},         // someone else changed it after since
      {"usMem", since, {{"title", "D"}}, false},          // my own earlier change
      {"usAdmin", since + 5, {{"title", "E"}}, false},    // I had seen that change
      {"usAdmin", since, {{"description", "x"}}, false},  // another field
  };
  for (const auto& c : cases) {
    json o = op("patch", "task", "taA", c.data);
    o["since"] = c.since;
    json r = apply(doc, c.actor, o);
    EXPECT_EQ(r.contains("conflicts"), c.conflict) << r.dump();
    if (c.conflict) {
      // The conflict gives the other person's display name and the field. It is not an error: the
      // operation is answered, not refused.
      EXPECT_EQ(r["conflicts"], (json::array({{{"by", "Mia"}, {"field", "title"}}})));
      EXPECT_FALSE(r.contains("error"));
    }
  }
}

TEST(Ops, CompletingATaskThatNeedsApprovalWaitsForTheApprover) {
  EventDoc doc = test::sampleEvent();
  apply(doc, "usAdmin",
        op("put", "task", "taA",
           {{"title", "A"}, {"ownerId", "usMem"}, {"needsApproval", true}, {"approverId", "usMem2"}}));
  // The owner asks for completed and gets awaiting_approval: the result carries the status really
  // stored, so the client can correct its own copy. The statusNote goes into the history entry as
  // its note.
  json done = apply(doc, "usMem", op("patch", "task", "taA", {{"status", "completed"}, {"statusNote", "Done"}}), 50);
  EXPECT_EQ(done["status"], "awaiting_approval");
  const json& t = doc.state["task"]["taA"];
  EXPECT_EQ(t["history"].back(), (json{{"s", "awaiting_approval"}, {"ts", 50}, {"by", "usMem"}, {"note", "Done"}}));
  // The time of completion is set when the approver decides (60 below), not when the owner reports
  // the work done (50), and is removed again when the task is reopened.
  EXPECT_FALSE(t.contains("doneAt"));

  EXPECT_EQ(apply(doc, "usMem", op("patch", "task", "taA", {{"status", "completed"}}))["error"],
            "Only the approver or a coordinator can decide on this task.");
  json approved = apply(doc, "usMem2", op("patch", "task", "taA", {{"status", "completed"}}), 60);
  EXPECT_EQ(approved["status"], "completed");
  EXPECT_EQ(doc.state["task"]["taA"]["doneAt"], 60);
  apply(doc, "usAdmin", op("patch", "task", "taA", {{"status", "in_progress"}}), 70);
  EXPECT_FALSE(doc.state["task"]["taA"].contains("doneAt"));
}

TEST(Ops, ChecklistTicksAreStampedByTheService) {
  EventDoc doc = test::sampleEvent();
  apply(
      doc, "usAdmin",
      op("put", "task", "taA",
         {{"title", "A"}, {"memberIds", {"usMem"}}, {"checklist", {{{"id", "c1"}, {"text", "x"}, {"done", false}}}}}));
  // Claims an earlier time and another person for the tick; both are replaced by the operation's
  // time, 77, and its sender.
  json tick = {{"checklist", {{{"id", "c1"}, {"text", "x"}, {"done", true}, {"doneAt", 1}, {"doneBy", "usGuest"}}}}};
  ASSERT_TRUE(apply(doc, "usMem", op("patch", "task", "taA", tick), 77)["ok"]) << "a team member may tick";
  EXPECT_EQ(doc.state["task"]["taA"]["checklist"][0]["doneAt"], 77);
  EXPECT_EQ(doc.state["task"]["taA"]["checklist"][0]["doneBy"], "usMem");
  // Being in memberIds allows ticking and no more: the item is already done, so the changed text
  // is what gets this refused.
  json rename = {{"checklist", {{{"id", "c1"}, {"text", "y"}, {"done", true}}}}};
  EXPECT_EQ(apply(doc, "usMem", op("patch", "task", "taA", rename))["error"], "You cannot change this task.");
}

// Feedback is one person's own: the service names its author and time from the
// sender, whatever the record claims, and nobody else may change it.
TEST(Ops, FeedbackBelongsToItsSender) {
  EventDoc doc = test::sampleEvent();
  json forged = {{"rating", 1}, {"by", "usMem"}, {"ts", 5}, {"went_well", "nothing"}};
  EXPECT_EQ(apply(doc, "usMem2", op("put", "feedback", "feForged", forged), 7000)["ok"], true);
  // Looks the record up again on every call and returns a copy, so each check sees the state after
  // the latest operation.
  auto stored = [&] { return *doc.live("feedback", "feForged"); };
  EXPECT_EQ(stored()["by"], "usMem2");
  EXPECT_EQ(stored()["ts"], 7000);

  EXPECT_EQ(apply(doc, "usMem", op("patch", "feedback", "feForged", {{"rating", 5}}))["error"],
            "You are not allowed to do this.");
  // A put over an existing record is held to the same right as a patch; otherwise it would be a
  // way to overwrite someone else's feedback.
  EXPECT_EQ(apply(doc, "usMem", op("put", "feedback", "feForged", {{"rating", 5}}))["error"],
            "You are not allowed to do this.");
  // The author's own patch passes as a whole: the claimed by and ts are ignored and the rating is
  // taken.
  EXPECT_EQ(
      apply(doc, "usMem2", op("patch", "feedback", "feForged", {{"by", "usMem"}, {"ts", 1}, {"rating", 4}}))["ok"],
      true);
  EXPECT_EQ(stored()["by"], "usMem2");
  EXPECT_EQ(stored()["ts"], 7000);
  EXPECT_EQ(stored()["rating"], 4);

  // 0 and 6 lie just outside the scale, 3.5 is not a whole number, and "5" is a string although it
  // reads like a valid rating.
  for (json rating : {json(0), json(6), json(3.5), json("5")})
    EXPECT_EQ(apply(doc, "usMem2", op("patch", "feedback", "feForged", {{"rating", rating}}))["error"],
              "Invalid value for rating.")
        << rating;
  EXPECT_EQ(stored()["rating"], 4);
}

// A message stays in the room it was posted to: moving it would put its
// text into a conversation its author may not even read.
TEST(Ops, AMessageCannotMoveToAnotherRoom) {
  struct Case {
    const char* author;
    json room;
    const char* to;
  } cases[] = {
      {"usView", "event", "dm:usAdmin:usCoord"},
      {"usGuest", "guests", "event"},
      {"usAdmin", "event", "guests"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.to);
    EventDoc doc = test::sampleEvent();
    ASSERT_TRUE(apply(doc, c.author, op("put", "message", "meA", {{"room", c.room}, {"text", "hi"}}))["ok"]);
    // Put is tried as well as patch, since a put on an existing message would otherwise be a
    // second way to move it.
    for (const char* name : {"patch", "put"})
      EXPECT_EQ(apply(doc, c.author, op(name, "message", "meA", {{"room", c.to}}))["error"], "Invalid value for room.");
    EXPECT_EQ(doc.state["message"]["meA"]["room"], c.room);
    EXPECT_TRUE(apply(doc, c.author, op("patch", "message", "meA", {{"room", c.room}, {"text", "hello"}}))["ok"])
        << "naming the same room is no move";
  }
}

// Where a task hangs decides who may manage it, so its parent is set when the
// task is made: moving a task of one's own under a task one may not manage
// would pass the right check that creating it there is refused by.
TEST(Ops, ATasksParentIsFixedWhenItIsMade) {
  EventDoc doc = test::sampleEvent();
  ASSERT_TRUE(apply(doc, "usCoord", op("put", "task", "taLead", {{"title", "Lead's"}}))["ok"]);
  ASSERT_TRUE(apply(doc, "usMem", op("put", "task", "taMine", {{"title", "Mine"}, {"ownerId", "usMem"}}))["ok"]);
  ASSERT_TRUE(apply(doc, "usCoord", op("put", "task", "taSub", {{"title", "Sub"}, {"parentId", "taLead"}}))["ok"]);
  EXPECT_EQ(apply(doc, "usMem", op("put", "task", "taNew", {{"title", "x"}, {"parentId", "taLead"}}))["error"],
            "You cannot change this task.");
  // `stays` is the parent expected afterwards, with null for none. The cases try to add, to clear
  // and to swap a parent, by patch and by put, and include usCoord, who created taSub under its
  // parent.
  struct Case {
    const char *actor, *name, *id;
    json parentId, stays;
  } cases[] = {
      {"usMem", "patch", "taMine", "taLead", nullptr},
      {"usMem", "put", "taMine", "taLead", nullptr},
      {"usCoord", "patch", "taSub", nullptr, "taLead"},
      {"usCoord", "put", "taSub", "taMine", "taLead"},
  };
  for (const auto& c : cases) {
    // A title of its own for each case shows that this very operation was applied and only its
    // parentId left out.
    const std::string title = std::string(c.name) + " by " + c.actor;
    json r = apply(doc, c.actor, op(c.name, "task", c.id, {{"parentId", c.parentId}, {"title", title}}));
    EXPECT_TRUE(r["ok"]) << r.dump();
    // A task without a parent has no such field; the null default makes that comparable with
    // `stays`.
    EXPECT_EQ(doc.state["task"][c.id].value("parentId", json()), c.stays) << title;
    EXPECT_EQ(doc.state["task"][c.id]["title"], title) << "the rest of the change is kept";
  }
}

TEST(Ops, RightsFollowTheRoleTable) {
  // Each row is one operation by one person, with the exact refusal expected. Near pairs show
  // where a right ends: usCoord may make usMem a vendor but not an administrator, and usGuest may
  // post in the guests room but not in the event room.
  struct Case {
    const char* actor;
    json o;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"usMem", op("put", "task", "taM", {{"title", "t"}}), nullptr},
      {"usVend", op("put", "task", "taV", {{"title", "t"}}), "You cannot change this task."},
      {"usMem", op("put", "budget", "buA", {{"label", "x"}}), "Only coordinators can do this."},
      {"usCoord", op("put", "budget", "buB", {{"label", "x"}}), nullptr},
      {"usMem", op("put", "member", "usNew", {{"role", "admin"}}), "People join through invitations."},
      {"usAdmin", op("put", "file", "fiA", {{"name", "x"}}), "Files are added by uploading them."},
      {"usMem", op("patch", "member", "usMem", {{"role", "admin"}}), "Only coordinators can do this."},
      {"usCoord", op("patch", "member", "usCoord", {{"role", "admin"}}), "You cannot change your own role."},
      {"usCoord", op("patch", "member", "usMem", {{"role", "admin"}}),
       "Only administrators can grant or change the administrator role."},
      {"usCoord", op("patch", "member", "usMem", {{"role", "vendor"}}), nullptr},
      {"usAdmin", op("patch", "member", "usMem", {{"away", {{"from", 1}, {"to", 2}}}}),
       "You can only change your own settings."},
      {"usMem2", op("patch", "member", "usMem2", {{"prefs", json::object()}, {"userId", "usAdmin"}}), nullptr},
      {"usAdmin", op("patch", "member", "usAdmin", {{"role", "member"}}), "You cannot change your own role."},
      {"usAdmin", op("del", "member", "usAdmin"), "An event needs at least one administrator."},
      {"usCoord", op("del", "member", "usAdmin"), "Only administrators can grant or change the administrator role."},
      {"usGuest", op("put", "message", "meA", {{"room", "event"}, {"text", "hi"}}),
       "You cannot post in this conversation."},
      {"usGuest", op("put", "message", "meB", {{"room", "guests"}, {"text", "hi"}}), nullptr},
      {"usAdmin", op("put", "message", "meC", {{"room", "dm:usMem:usMem2"}, {"text", "hi"}}),
       "You cannot post in this conversation."},
      {"usView", op("put", "feedback", "feA", {{"rating", 5}}), "You are not allowed to do this."},
      {"usMem", op("patch", "meta", "main", {{"title", "x"}}), "Only coordinators can do this."},
      {"usAdmin", op("patch", "meta", "main", {{"tz", "Mars/Olympus"}}),
       "Enter a time-zone name such as Europe/Paris."},
      {"usAdmin", op("del", "meta", "main"), "Use Delete Event."},
      {"usAdmin", op("act", "meta", "main", {{"name", "explode"}}), "Unknown action."},
      {"usStranger", op("put", "risk", "riA", {{"title", "x"}}), "You are not allowed to do this."},
  };
  for (auto& c : cases) {
    // A new document for every row, so an accepted change of role or record cannot affect the rows
    // after it.
    EventDoc doc = test::sampleEvent();
    json r = apply(doc, c.actor, c.o);
    if (c.error)
      EXPECT_EQ(r.value("error", ""), c.error) << c.actor << " " << c.o.dump();
    else
      EXPECT_TRUE(r["ok"]) << c.actor << " " << c.o.dump() << " " << r.dump();
  }
}

TEST(Ops, MalformedOperationsAreAnsweredOrSkipped) {
  EventDoc doc = test::sampleEvent();
  // Nine entries bring six results. The string and the two records without a usable cid are
  // skipped, since there is no cid to answer under; the other malformed ones have a cid and are
  // told what is wrong.
  json ops = json::array({
      "not a record",
      {{"op", "put"}, {"kind", "task"}, {"id", "taA"}},                  // no cid: skipped
      {{"op", "put"}, {"kind", "task"}, {"id", "taA"}, {"cid", "a b"}},  // bad cid: skipped
      op("put", "task", "ta/..", {{"title", "x"}}),
      op("put", "task", "constructor", {{"title", "x"}}),
      op("put", "task", "007", {{"title", "x"}}),
      op("put", "task", "taOk", json("text")),
      op("put", "wat", "waA", json::object()),
      op("put", "task", "taBig", {{"title", std::string(10001, 'x')}}),
  });
  OpsOutcome out = applyOps(doc, ops, "usAdmin", 1);
  std::vector<std::string> errors;
  // Results without an error are listed as ok, so the order of answers is compared as well as
  // their text.
  for (auto& r : out.results) errors.push_back(r.value("error", "ok"));
  EXPECT_EQ(errors,
            (std::vector<std::string>{"Malformed operation.", "Malformed operation.", "ok", "Malformed operation.",
                                      "Unknown collection.", "Invalid value for title."}));
  EXPECT_TRUE(doc.state["task"].contains("007")) << "a zero-led id is not a canonical integer";
}

}  // namespace
}  // namespace qv
