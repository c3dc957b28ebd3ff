/*
 * Checks who is notified of a change and what each notice says. Most tests take the shared
 * state(), alter preferences or roles, and hand notificationsFor an operation with the record
 * before and after it; the rest call the builders for reminders, ripples and handovers, the
 * merging of message notices, and the e-mail choice. The state passed in still holds the old task,
 * so the change is visible just through the before and after arguments.
 */
#include <gtest/gtest.h>

#include <map>

#include "fixture.hpp"

using namespace qv::rules;
using namespace qv::rules::test;

namespace {

// Has one member for each role or relation the rules tell apart: co owns the activity, own owns
// the task, and fol follows the task and belongs to the activity. The order of adding matters,
// because the expected announcement recipients are listed in it.
json state() {
  json s = emptyState({{"title", "Gala"}});
  add(s, "member", member("lead", "Ana Lima", "admin"));
  add(s, "member", member("co", "Cora", "coordinator"));
  add(s, "member", member("own", "Olu Ade", "member"));
  add(s, "member", member("fol", "Fay", "member"));
  add(s, "member", member("ven", "Vic", "vendor"));
  add(s, "member", member("gst", "Gus", "guest"));
  add(s, "activity", {{"id", "ac1"}, {"title", "Venue"}, {"ownerId", "co"}, {"memberIds", {"fol"}}});
  add(s, "task",
      {{"id", "t1"},
       {"title", "Book venue"},
       {"activityId", "ac1"},
       {"ownerId", "own"},
       {"followers", {"fol"}},
       {"status", "in_progress"}});
  return s;
}

json op(const char* verb, const char* kind, const char* id, json data = json::object()) {
  return {{"op", verb}, {"kind", kind}, {"id", id}, {"data", data}};
}

// For checks that don't depend on order. A second notice for the same person fails here, since the
// map would otherwise hide it by overwriting the first.
std::map<std::string, json> byUser(const std::vector<Notice>& notices) {
  std::map<std::string, json> out;
  for (const auto& n : notices) {
    EXPECT_FALSE(out.count(n.userId)) << "one notice per person: " << n.userId;
    out[n.userId] = n.record;
  }
  return out;
}

// Keeps order and duplicates, so comparing the result with a list also checks who comes first and
// that nobody is notified twice.
std::vector<std::string> users(const std::vector<Notice>& notices) {
  std::vector<std::string> ids;
  for (const auto& n : notices) ids.push_back(n.userId);
  return ids;
}

// Works on a copy and leaves s as it was. update replaces whole top-level fields, so a new
// memberIds list takes the place of the old one instead of being merged into it.
json taskAfter(const json& s, json change) {
  json t = s["task"]["t1"];
  t.update(change);
  return t;
}

}  // namespace

TEST(Notify, MessagesFollowEachPersonsLevel) {
  json s = state();
  s["member"]["fol"]["prefs"] = {{"messages", {{"dm", "all"}, {"task", "all"}, {"activity", "all"}, {"event", "all"}}}};
  // The mute ended one millisecond before NOW, so it no longer counts.
  s["member"]["co"]["prefs"] = {{"rooms", {{"event", {{"pref", "muted"}, {"muteUntil", NOW - 1}}}}}};
  // "@olu" has to find the member "Olu Ade": part of the name is enough, and case is ignored.
  json msg = {{"id", "me1"}, {"room", "event"}, {"text", "Hello @olu, see you"}};
  auto notices = byUser(notificationsFor(op("put", "message", "me1"), nullptr, msg, s, "lead", NOW));
  // own: mentioned; fol: all; co: expired mute -> mentions, not mentioned; ven: mentions; guests can't read "event".
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices["own"], json::parse(R"({"id":"","type":"message","title":"Ana Lima","body":"Hello @olu, see you",
    "ctx":"Event Chat","link":"chat/event?m=me1","prio":"normal","ts":1804680000000})"));
  EXPECT_TRUE(notices.count("fol"));

  json important = {{"id", "me2"}, {"room", "event"}, {"text", "x"}, {"important", true}};
  // At this level the message reaches ven through its important flag alone, as the text mentions
  // nobody. The same flag raises the priority to high.
  s["member"]["ven"]["prefs"] = {{"messages", {{"event", "important"}}}};
  auto second = byUser(notificationsFor(op("put", "message", "me2"), nullptr, important, s, "lead", NOW));
  ASSERT_TRUE(second.count("ven"));
  EXPECT_EQ(second["ven"]["prio"], "high");
}

// The colons of the room name become %3A in the link. A direct message shows the sender's name as
// context where the event room shows "Event Chat", and the 200-letter text is cut to 140.
TEST(Notify, DirectMessageLinkEncodesTheRoomAsOneSegment) {
  json s = state();
  json msg = {{"id", "me1"}, {"room", "dm:lead:own"}, {"text", std::string(200, 'a')}};
  auto notices = notificationsFor(op("put", "message", "me1"), nullptr, msg, s, "lead", NOW);
  ASSERT_EQ(users(notices), std::vector<std::string>{"own"}) << "leads never read other people's direct rooms";
  EXPECT_EQ(notices[0].record["link"], "chat/dm%3Alead%3Aown?m=me1");
  EXPECT_EQ(notices[0].record["ctx"], "Ana Lima");
  EXPECT_EQ(notices[0].record["body"].get<std::string>().size(), 140u);
}

// A merge keeps the id of the stored notice, takes the newer text and raises the count. A notice
// without a count stands for one message, so the results are 2 and then 3. The links may differ in
// the message id after "?m=", but a different room before it prevents the merge, as does a notice
// already read; null then tells the caller that nothing was merged.
TEST(Notify, MessageNoticesAggregatePerRoomUntilRead) {
  json first = {{"id", "nt1"},   {"type", "message"},          {"title", "Ana"},
                {"body", "one"}, {"link", "chat/event?m=me1"}, {"ts", 1}};
  json next = {{"id", ""},      {"type", "message"},          {"title", "Bo"},
               {"body", "two"}, {"link", "chat/event?m=me2"}, {"ts", 2}};
  json merged = aggregateMessageNotice(first, next);
  EXPECT_EQ(merged["id"], "nt1");
  EXPECT_EQ(merged["count"], 2);
  EXPECT_EQ(merged["body"], "two");
  EXPECT_EQ(aggregateMessageNotice(merged, next)["count"], 3);
  json read = first;
  read["read"] = 5;
  EXPECT_TRUE(aggregateMessageNotice(read, next).is_null());
  json otherRoom = next;
  otherRoom["link"] = "chat/guests?m=me3";
  EXPECT_TRUE(aggregateMessageNotice(first, otherRoom).is_null());
}

TEST(Notify, AnnouncementsByAudienceAndPriority) {
  struct Case {
    json audience;
    std::string priority;
    std::vector<std::string> expected;
  };
  // The lists hold the audience before own's preference is applied. "all" leaves out the guest
  // gst, who is reached by "guests" or by name. The activity audience is its owner and members, so
  // own, who just owns a task in it, is not included.
  const std::vector<Case> cases = {
      {{{"type", "all"}}, "urgent", {"co", "own", "fol", "ven"}},
      {{{"type", "guests"}}, "normal", {"co", "own", "fol", "ven", "gst"}},
      {{{"type", "people"}, {"ids", {"gst", "ven"}}}, "normal", {"ven", "gst"}},
      {{{"type", "activity"}, {"ids", {"ac1"}}}, "critical", {"co", "fol"}},
  };
  for (const auto& c : cases) {
    json s = state();
    s["member"]["own"]["prefs"] = {{"announcements", {{"normal", false}, {"urgent", true}}}};
    json ann = {
        {"id", "an1"}, {"title", "Doors"}, {"body", "Open at 6"}, {"priority", c.priority}, {"audience", c.audience}};
    auto notices = notificationsFor(op("put", "announcement", "an1"), nullptr, ann, s, "lead", NOW);
    auto expected = c.expected;
    // own has switched off normal announcements but not urgent ones, so the name is dropped from
    // the expected list for that priority alone.
    if (c.priority == "normal") std::erase(expected, "own");
    EXPECT_EQ(users(notices), expected) << c.audience.dump();
    if (!notices.empty()) {
      EXPECT_EQ(notices[0].record["link"], "announcements/an1");
      EXPECT_EQ(notices[0].record["prio"], c.priority == "urgent"     ? "high"
                                           : c.priority == "critical" ? "critical"
                                                                      : "normal");
    }
  }
}

// The operation carries no data, so the new assignments must be found by comparing before with
// after. The new owner comes first, then the added members, then the checklist assignee; co is
// missing because of the preference set below. A task notice has the activity as context, a
// checklist notice has the task.
TEST(Notify, AssignmentsAndChecklist) {
  json s = state();
  json before = s["task"]["t1"];
  json after = taskAfter(s, {{"ownerId", "fol"},
                             {"memberIds", {"ven", "co"}},
                             {"critical", true},
                             {"checklist",
                              {{{"id", "c1"},
                                {
                                    "text",
                                    "Call",
                                },
                                {"assignee", "own"}}}}});
  s["member"]["co"]["prefs"] = {{"tasks", {{"assigned", false}}}};
  auto notices = notificationsFor(op("patch", "task", "t1"), before, after, s, "lead", NOW);
  ASSERT_EQ(users(notices), (std::vector<std::string>{"fol", "ven", "own"}));
  EXPECT_EQ(notices[0].record["body"], "Ana Lima gave you this task.");
  EXPECT_EQ(notices[0].record["ctx"], "Venue");
  EXPECT_EQ(notices[0].record["prio"], "high");
  EXPECT_EQ(notices[2].record["type"], "checklist");
  EXPECT_EQ(notices[2].record["title"], "Call");
  EXPECT_EQ(notices[2].record["ctx"], "Book venue");
  // The same lists again notify nobody.
  EXPECT_TRUE(notificationsFor(op("patch", "task", "t1"), after, after, s, "lead", NOW).empty());
}

TEST(Notify, CompletionFollowsThePolicy) {
  json s = state();
  // Without a policy, the activity's owner co and the follower fol hear of it.
  json done = taskAfter(s, {{"status", "completed"}});
  auto notices = notificationsFor(op("patch", "task", "t1"), s["task"]["t1"], done, s, "own", NOW);
  EXPECT_EQ(users(notices), (std::vector<std::string>{"co", "fol"})) << "owner is the actor";

  // The policy and the critical flag are set together, so the expected list is their joint result:
  // lead and co are told, and the follower fol no longer is.
  s["meta"]["policy"] = {{"completionNotify", {"coordinator"}}};
  done["critical"] = true;
  notices = notificationsFor(op("patch", "task", "t1"), s["task"]["t1"], done, s, "own", NOW);
  EXPECT_EQ(users(notices), (std::vector<std::string>{"lead", "co"}));
}

TEST(Notify, ApprovalAndChangesRequested) {
  json s = state();
  json waiting = taskAfter(s, {{"status", "awaiting_approval"}});
  auto notices =
      notificationsFor(op("patch", "task", "t1", {{"status", "completed"}}), s["task"]["t1"], waiting, s, "own", NOW);
  ASSERT_EQ(users(notices), std::vector<std::string>{"co"}) << "activity owner approves";
  EXPECT_EQ(notices[0].record["type"], "approval");
  EXPECT_EQ(notices[0].record["link"], "approvals/t1");
  EXPECT_EQ(notices[0].record["prio"], "high");

  // An approver named on the task takes precedence over the activity's owner.
  json withApprover = waiting;
  withApprover["approverId"] = "fol";
  EXPECT_EQ(users(notificationsFor(op("patch", "task", "t1"), s["task"]["t1"], withApprover, s, "own", NOW)),
            std::vector<std::string>{"fol"});
  // The person who asks for approval can't also grant it, so the request passes to the admin and
  // the coordinator.
  s["activity"]["ac1"]["ownerId"] = "own";
  EXPECT_EQ(users(notificationsFor(op("patch", "task", "t1"), s["task"]["t1"], waiting, s, "own", NOW)),
            (std::vector<std::string>{"lead", "co"}))
      << "owner owns the activity too: leads decide";

  json back = taskAfter(s, {{"status", "in_progress"}});
  // The note is not part of the back record, so the body has to take it from the operation's data.
  auto changes = notificationsFor(op("patch", "task", "t1", {{"status", "in_progress"}, {"statusNote", "Add photos"}}),
                                  waiting, back, s, "co", NOW);
  ASSERT_EQ(users(changes), std::vector<std::string>{"own"});
  EXPECT_EQ(changes[0].record["body"], "Cora asked for changes: Add photos");
}

TEST(Notify, Actions) {
  json s = state();
  auto remind = remindNotice(s, "t1", "lead", NOW);
  ASSERT_EQ(users(remind), std::vector<std::string>{"own"});
  EXPECT_EQ(remind[0].record["body"], "Ana Lima sent you a reminder about this task.");

  // Two items moved, so the body names the first and counts the other 2 - 1 = 1 as linked. lead is
  // among the people affected but made the move, and so gets no notice.
  json preview = {{"moved", {{{"id", "a"}, {"title", "Toasts"}}, {{"id", "b"}, {"title", "Cake"}}}},
                  {"people", {"own", "lead"}}};
  auto ripple = rippleNotices(s, preview, -10, "lead", NOW);
  ASSERT_EQ(users(ripple), std::vector<std::string>{"own"});
  EXPECT_EQ(ripple[0].record["body"], "\"Toasts\" and 1 linked item(s) moved by -10 min.");
  EXPECT_EQ(ripple[0].record["link"], "schedule");

  // Moves work from fol to own; just the receiver is told.
  auto handover = handoverNotice(s, "fol", "own", 3, "lead", NOW);
  ASSERT_EQ(users(handover), std::vector<std::string>{"own"});
  EXPECT_EQ(handover[0].record["body"], "Ana Lima moved 3 task(s) of Fay to you.");
  EXPECT_EQ(handover[0].record["link"], "myday");
}

TEST(Notify, EmailCopiesOnlyForHighPriorityWhenAskedFor) {
  json s = state();
  const json high = {{"prio", "high"}}, critical = {{"prio", "critical"}}, normal = {{"prio", "normal"}};
  EXPECT_FALSE(wantsEmailCopy(s, "own", high)) << "e-mail is off by default";
  // Opting in is not enough by itself: the notice must also be high or critical. An id without a
  // member record gets no copy.
  s["member"]["own"]["prefs"] = {{"delivery", {{"inApp", true}, {"push", false}, {"email", true}}}};
  EXPECT_TRUE(wantsEmailCopy(s, "own", high));
  EXPECT_TRUE(wantsEmailCopy(s, "own", critical));
  EXPECT_FALSE(wantsEmailCopy(s, "own", normal));
  EXPECT_FALSE(wantsEmailCopy(s, "nobody", high));
}
