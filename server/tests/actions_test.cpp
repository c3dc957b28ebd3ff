/*
 * Sends "act" operations to a sample event and checks both the answer and what changed in the
 * document. Each test builds a fresh event, adds its records mostly through ordinary "put"
 * operations, then calls act, which wraps the named action and passes it to test::apply. The actor
 * given decides whose rights are tried, and the time given decides the stamps expected. Refusals
 * are compared by their exact text, so rewording a message breaks these tests.
 */
#include <gtest/gtest.h>

#include "event/ops.hpp"
#include "fixture.hpp"

namespace qv {
namespace {

using test::apply;
using test::op;

// The kind is "meta" whatever record the id belongs to; the "name" inside data picks the action. A
// test that resends an operation must pass the same cid both times, as the ripple test does.
json act(EventDoc& doc, const std::string& actor, const std::string& id, json data, int64_t now = 1000,
         const std::string& cid = "") {
  return apply(doc, actor, op("act", "meta", id, std::move(data), cid), now);
}

TEST(Actions, AckKeepsTheFirstTimeAndLogsNothing) {
  EventDoc doc = test::sampleEvent();
  apply(doc, "usAdmin", op("put", "announcement", "an1", {{"title", "Hi"}, {"audience", {{"type", "all"}}}}));
  // Taken after the put, so that only entries added by the two acks could change the size.
  const size_t feed = doc.feed.size();
  EXPECT_TRUE(act(doc, "usGuest", "an1", {{"name", "ack"}}, 2000)["ok"]);
  EXPECT_TRUE(act(doc, "usGuest", "an1", {{"name", "ack"}}, 3000)["ok"]);
  EXPECT_EQ(doc.state["announcement"]["an1"]["acks"]["usGuest"], 2000);
  EXPECT_EQ(doc.feed.size(), feed);
  EXPECT_EQ(act(doc, "usGuest", "nope", {{"name", "ack"}})["error"], "This item no longer exists.");
}

TEST(Actions, CheckinFindsTheGuestByTokenOrIdAndReportsTheParty) {
  EventDoc doc = test::sampleEvent();
  apply(doc, "usAdmin", op("put", "guest", "gA", {{"name", "Ann"}, {"adults", 2}, {"children", 2}, {"table", "T1"}}));
  apply(doc, "usAdmin", op("put", "guest", "gB", {{"name", "Ben"}, {"rsvp", "declined"}}));
  apply(doc, "usAdmin", op("put", "guest", "gGone", {{"name", "Gone"}}));
  apply(doc, "usAdmin", op("del", "guest", "gGone"));
  const std::string token = doc.state["guest"]["gA"]["token"];
  const std::string goneToken = doc.state["guest"]["gGone"]["token"];

  // The id "me1" belongs to no guest here: the token alone finds Ann, and the answer still carries
  // the id that was sent.
  json first = act(doc, "usMem", "me1", {{"name", "checkin"}, {"token", token}}, 5000);
  // The party is 2 adults and 2 children, so 4. The test chose no cid, so the expected one is
  // copied from the answer.
  EXPECT_EQ(first, json({{"cid", first["cid"]},
                         {"ok", true},
                         {"id", "me1"},
                         {"already", false},
                         {"guest", "Ann"},
                         {"party", 4},
                         {"table", "T1"}}));
  EXPECT_EQ(doc.state["guest"]["gA"]["checkedIn"], 5000);
  // A second scan under another id still succeeds, but says so with "already" and leaves the
  // arrival at 5000, not 6000.
  EXPECT_EQ(act(doc, "usMem", "me2", {{"name", "checkin"}, {"token", token}}, 6000)["already"], true);
  EXPECT_EQ(doc.state["guest"]["gA"]["checkedIn"], 5000);

  // With an empty token the guest is looked up by the operation's id instead.
  json byId = act(doc, "usMem", "gB", {{"name", "checkin"}, {"token", ""}});
  EXPECT_EQ(byId["party"], 1);  // one adult when not given; a declined guest is checked in all the same
  EXPECT_EQ(byId["table"], "");

  // A deleted guest is found neither by its old token nor by its id, and a wrong token is refused
  // even beside the valid id gA: the id counts only when the token is empty.
  struct Case {
    const char* actor;
    std::string id, token, error;
  } cases[] = {{"usAdmin", "me3", goneToken, "Not found"},
               {"usAdmin", "gGone", "", "Not found"},
               {"usAdmin", "gA", "wrong", "Not found"},
               {"usVend", "gB", "", "You are not allowed to do this."},  // the door is the team's
               {"usVend", "me4", token, "You are not allowed to do this."},
               {"usGuest", "gB", "", "You are not allowed to do this."},
               {"usView", "gB", "", "You are not allowed to do this."}};
  for (const auto& c : cases) {
    json r = act(doc, c.actor, c.id, {{"name", "checkin"}, {"token", c.token}});
    EXPECT_EQ(r["ok"], false) << c.id;
    EXPECT_EQ(r["error"], c.error) << c.id;
  }
}

TEST(Actions, RippleChecksItsRangeAndAResentOpMovesOnce) {
  EventDoc doc = test::sampleEvent();
  apply(doc, "usAdmin", op("put", "schedule", "s1", {{"title", "Doors"}, {"start", 600000}, {"status", "planned"}}));
  apply(doc, "usAdmin", op("put", "schedule", "s2", {{"title", "Dinner"}, {"start", 600000}, {"after", "s1"}}));
  // The limit is seven days in minutes, 7 * 1440 = 10080, so these are zero, one step outside each
  // end, and values that are not whole numbers.
  for (json mins : {json(0), json(10081), json(-10081), json(1.5), json("5"), json(nullptr)})
    EXPECT_EQ(act(doc, "usAdmin", "s1", {{"name", "ripple"}, {"mins", mins}})["error"],
              "Enter a whole number of minutes between -10080 and 10080, other than 0.")
        << mins;
  EXPECT_EQ(act(doc, "usMem", "s1", {{"name", "ripple"}, {"mins", 5}})["error"], "Only coordinators can do this.");

  // Ten minutes are 600000 ms. Both items move: s1 itself and s2, which follows it through
  // "after".
  json r = act(doc, "usAdmin", "s1", {{"name", "ripple"}, {"mins", 10}}, 1000, "rippleOnce");
  EXPECT_EQ(r["moved"], 2);
  json again = act(doc, "usAdmin", "s1", {{"name", "ripple"}, {"mins", 10}}, 1000, "rippleOnce");
  EXPECT_EQ(again, r);
  // Had the resent operation run again, s2 would start at 1800000 with a delay of 20.
  EXPECT_EQ(doc.state["schedule"]["s2"]["start"], 600000 + 600000);
  EXPECT_EQ(doc.state["schedule"]["s2"]["delayMins"], 10);
}

TEST(Actions, LateItemsRippledIntoTheFutureArePlannedAgain) {
  EventDoc doc = test::sampleEvent();
  apply(doc, "usAdmin", op("put", "schedule", "s1", {{"title", "Doors"}, {"start", 0}, {"status", "planned"}}));
  doc.state["schedule"]["s1"]["status"] = "late";
  // The start goes from 0 to 3600000, which is after the current time of 1000000, so "late" no
  // longer holds.
  act(doc, "usAdmin", "s1", {{"name", "ripple"}, {"mins", 60}}, 1'000'000);
  EXPECT_EQ(doc.state["schedule"]["s1"]["status"], "planned");
}

TEST(Actions, HandoverNeedsATeamTakerAndCountsOwnedTasks) {
  EventDoc doc = test::sampleEvent();
  apply(doc, "usAdmin", op("put", "task", "t1", {{"title", "A"}, {"status", "not_started"}, {"ownerId", "usMem"}}));
  // This task has no owner, only members, so it shows what happens to shared work.
  apply(doc, "usAdmin",
        op("put", "task", "t2", {{"title", "B"}, {"status", "not_started"}, {"memberIds", {"usMem", "usMem2"}}}));
  apply(doc, "usAdmin", op("put", "task", "t3", {{"title", "C"}, {"status", "completed"}, {"ownerId", "usMem"}}));
  // Only a live member of team level or above takes work over: vendors, guests, viewers, a removed
  // member, the giver and nobody are refused, and nothing moves.
  doc.state["member"]["usGone"] = test::member("usGone", "member", "Gone");
  doc.state["member"]["usGone"]["del"] = true;
  for (const char* to : {"usVend", "usGuest", "usView", "usGone", "usMem", "usNobody", ""})
    EXPECT_EQ(act(doc, "usAdmin", "usMem", {{"name", "handover"}, {"to", to}})["error"],
              "Pick a team member to take over.")
        << to;
  EXPECT_EQ(doc.state["task"]["t1"]["ownerId"], "usMem");
  EXPECT_EQ(act(doc, "usMem2", "usMem", {{"name", "handover"}, {"to", "usMem2"}})["error"],
            "Only coordinators can do this.");
  json r = act(doc, "usCoord", "usMem", {{"name", "handover"}, {"to", "usMem2"}});
  // Only t1 counts as moved: in t2 the taker merely replaces the giver among the members, without
  // a duplicate, and the completed t3 keeps its owner.
  EXPECT_EQ(r["moved"], 1);
  EXPECT_EQ(doc.state["task"]["t1"]["ownerId"], "usMem2");
  EXPECT_EQ(doc.state["task"]["t2"]["memberIds"], json({"usMem2"}));
  EXPECT_EQ(doc.state["task"]["t3"]["ownerId"], "usMem");
  // Stops the test here when nothing was sent, since front() on an empty list is undefined.
  ASSERT_FALSE(doc.notifs["usMem2"].empty());
  EXPECT_EQ(doc.notifs["usMem2"].front()["link"], "myday");
}

TEST(Actions, PhaseAndRemind) {
  EventDoc doc = test::sampleEvent();
  EXPECT_EQ(act(doc, "usAdmin", "main", {{"name", "phase"}, {"phase", "later"}})["error"], "Unknown phase.");
  EXPECT_TRUE(act(doc, "usAdmin", "main", {{"name", "phase"}, {"phase", "wrap"}})["ok"]);
  EXPECT_EQ(doc.meta()["phaseOverride"], "wrap");
  EXPECT_EQ(doc.feed.back()["summary"], "Ada set the event mode to Close And Review");
  // An empty phase removes the override key altogether instead of storing an empty string.
  EXPECT_TRUE(act(doc, "usAdmin", "main", {{"name", "phase"}, {"phase", ""}})["ok"]);
  EXPECT_FALSE(doc.meta().contains("phaseOverride"));

  apply(doc, "usAdmin", op("put", "task", "t1", {{"title", "A"}, {"status", "not_started"}, {"ownerId", "usMem"}}));
  apply(doc, "usAdmin", op("put", "task", "t2", {{"title", "B"}, {"status", "not_started"}}));
  // Compared as a difference, so notices usMem already has do not matter.
  const size_t before = doc.notifs["usMem"].size();
  EXPECT_TRUE(act(doc, "usAdmin", "t1", {{"name", "remind"}})["ok"]);
  EXPECT_EQ(doc.notifs["usMem"].size(), before + 1);
  EXPECT_EQ(act(doc, "usAdmin", "t2", {{"name", "remind"}})["error"], "This task has no owner.");
  // Owning the task gives no right to send its reminder.
  EXPECT_EQ(act(doc, "usMem", "t1", {{"name", "remind"}})["error"], "Only coordinators can do this.");
}

}  // namespace
}  // namespace qv
