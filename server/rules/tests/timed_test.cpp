/*
 * Checks timedWork against small hand-built events: reminders before a due time, escalations after
 * it, and planned schedule items past their start. Each test starts from state(), adds its records
 * and sweeps a window ending at a chosen moment. users() turns the notices into strings, so one
 * comparison covers recipient, order and wording.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

using namespace qv::rules;
using namespace qv::rules::test;

namespace {

// Task owner, activity owner and admin are different people, so a notice sent to the wrong one
// shows up in the ids.
json state() {
  json s = emptyState({{"title", "Gala"}});
  add(s, "member", member("lead", "Ana", "admin"));
  add(s, "member", member("act", "Cora", "member"));
  add(s, "member", member("own", "Olu", "member"));
  add(s, "member", member("tm", "Tam", "member"));
  add(s, "activity", {{"id", "ac1"}, {"title", "Venue"}, {"ownerId", "act"}});
  return s;
}

std::vector<std::string> users(const TimedWork& w) {
  std::vector<std::string> ids;
  for (const auto& n : w.notices) ids.push_back(n.userId + ":" + n.record["body"].get<std::string>());
  return ids;
}

}  // namespace

TEST(Timed, RemindersFireOnceInTheirWindow) {
  json s = state();
  add(s, "task",
      {{"id", "t1"},
       {"title", "Book venue"},
       {"ownerId", "own"},
       {"memberIds", {"tm"}},
       {"activityId", "ac1"},
       {"due", NOW + 2 * HOUR}});
  // Default reminders: a day and two hours before due.
  EXPECT_EQ(users(timedWork(s, NOW - 30'000, NOW)), (std::vector<std::string>{"own:Due in 2 h.", "tm:Due in 2 h."}));
  EXPECT_TRUE(timedWork(s, NOW, NOW + 30'000).notices.empty()) << "not again in the next sweep";
  // A 30 minute reminder falls at NOW + 90 min, so the sweep at NOW finds nothing and the
  // one-millisecond sweep below catches it for owner and member.
  s["task"]["t1"]["reminders"] = json::array({30});
  EXPECT_TRUE(timedWork(s, NOW - 30'000, NOW).notices.empty()) << "own reminders replace the defaults";
  EXPECT_EQ(timedWork(s, NOW + 90 * MIN - 1, NOW + 90 * MIN).notices.size(), 2u);
  s["task"]["t1"]["status"] = "completed";
  EXPECT_TRUE(timedWork(s, NOW + 90 * MIN - 1, NOW + 90 * MIN).notices.empty());
}

TEST(Timed, OverdueEscalatesToActivityOwnerThenLeads) {
  json s = state();
  // With no default reminders, the notices here come from escalation alone.
  s["meta"]["policy"] = {{"escalateAfterMins", {30, 90}}, {"defaultReminders", json::array()}};
  add(s, "task", {{"id", "t1"}, {"title", "Book venue"}, {"ownerId", "own"}, {"activityId", "ac1"}, {"due", NOW}});
  auto first = timedWork(s, NOW + 29 * MIN, NOW + 30 * MIN);
  ASSERT_EQ(users(first), std::vector<std::string>{"act:Overdue by 30 min."});
  EXPECT_EQ(first.notices[0].record["prio"], "high");
  EXPECT_EQ(first.notices[0].record["link"], "task/t1");
  EXPECT_EQ(users(timedWork(s, NOW + 89 * MIN, NOW + 90 * MIN)),
            std::vector<std::string>{"lead:Overdue by 1 h 30 min."});
  s["member"]["lead"]["prefs"] = {{"tasks", {{"overdue", false}}}};
  EXPECT_TRUE(timedWork(s, NOW + 89 * MIN, NOW + 90 * MIN).notices.empty());
}

TEST(Timed, PlannedItemsPastTheirStartTurnLate) {
  json s = state();
  // The grace is five minutes and the comparison strict: a is one millisecond past it and counts,
  // b sits exactly on it and does not.
  add(s, "schedule", {{"id", "a"}, {"status", "planned"}, {"start", NOW - 5 * MIN - 1}});
  add(s, "schedule", {{"id", "b"}, {"status", "planned"}, {"start", NOW - 5 * MIN}});
  add(s, "schedule", {{"id", "c"}, {"status", "live"}, {"start", NOW - HOUR}});
  add(s, "schedule", {{"id", "d"}, {"status", "planned"}, {"start", NOW - HOUR}, {"del", true}});
  EXPECT_EQ(timedWork(s, NOW - 30'000, NOW).lateIds, std::vector<std::string>{"a"});
}
