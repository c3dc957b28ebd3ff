/*
 * Checks the event card that overviewFigures builds for one member, and the phase that eventPhase
 * derives from the clock. The card tests share planned(), where each task stands for one counting
 * rule, so a task added there can change several expected figures at once. Figures under "mine"
 * depend on the member and a time zone, while "counts" covers the whole event.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

using namespace qv::rules;
using namespace qv::rules::test;

namespace {

json planned() {
  json s = emptyState({{"id", "ev1"},
                       {"title", "Gala"},
                       {"type", "Custom"},
                       {"start", NOW + 30 * DAY},
                       {"end", NOW + 30 * DAY + 5 * HOUR},
                       {"tz", "America/New_York"},
                       {"color", "#E2C27C"}});
  add(s, "member", member("me", "Ana Lima", "member"));
  add(s, "member", member("lead", "Bo", "coordinator"));
  add(s, "member", member("ven", "Vee", "vendor"));
  add(s, "activity", {{"id", "ac1"}, {"title", "Venue"}, {"ownerId", "me"}});
  add(s, "task", {{"id", "late"}, {"title", "Late one"}, {"ownerId", "me"}, {"due", NOW - HOUR}});
  // 12:00 UTC is 07:00 in New York, so 23:00 UTC is still today there, 06:00 UTC tomorrow is not.
  add(s, "task", {{"id", "tonight"}, {"title", "Tonight"}, {"memberIds", {"me"}}, {"due", NOW + 11 * HOUR}});
  add(s, "task", {{"id", "early"}, {"title", "Early"}, {"ownerId", "me"}, {"due", NOW + 8 * HOUR}});
  add(s, "task", {{"id", "tomorrow"}, {"title", "Tomorrow"}, {"ownerId", "me"}, {"due", NOW + 18 * HOUR}});
  // The member's one checklist item is done, so this task must not show up among the open work.
  add(s, "task",
      {{"id", "ticked"}, {"title", "Ticked"}, {"checklist", {{{"id", "c"}, {"assignee", "me"}, {"done", true}}}}});
  add(s, "task", {{"id", "blocked"}, {"title", "Blocked"}, {"status", "blocked"}, {"ownerId", "lead"}});
  // Owned by lead, but it lies in the activity that "me" owns, which makes it an approval for
  // "me".
  add(s, "task",
      {{"id", "appr"},
       {"title", "Approve me"},
       {"status", "awaiting_approval"},
       {"ownerId", "lead"},
       {"activityId", "ac1"}});
  add(s, "task", {{"id", "sub"}, {"title", "Sub"}, {"parentId", "blocked"}, {"status", "blocked"}});
  return s;
}

}  // namespace

TEST(Overview, CardForATeamMember) {
  json card = overviewFigures(planned(), "me", NOW);
  EXPECT_EQ(card["id"], "ev1");
  EXPECT_EQ(card["title"], "Gala");
  EXPECT_EQ(card["color"], "#E2C27C");
  EXPECT_EQ(card["role"], "member");
  EXPECT_EQ(card["phase"], "plan");
  ASSERT_TRUE(card.contains("readiness"));
  EXPECT_EQ(card["readiness"].size(), 3u);
  EXPECT_EQ(card["readiness"]["state"], computeReadiness(planned(), NOW)["state"]);
  EXPECT_EQ(card["counts"], json::parse(R"({"overdue":1,"blocked":1})")) << "subtasks do not count";
  EXPECT_EQ(card["mine"]["overdue"], 1);
  // Early and Tonight; the overdue task is not counted again here.
  EXPECT_EQ(card["mine"]["today"], 2) << "end of today in the event's zone";
  EXPECT_EQ(card["mine"]["approvals"], 1);
  // The overdue task has the earlier due time but is passed over: next looks ahead from NOW, and
  // NOW + 8 h is 1804708800000.
  EXPECT_EQ(card["mine"]["next"], json::parse(R"({"title":"Early","due":1804708800000})"));
}

// Midnight in Tokyo is 15:00 UTC, three hours after NOW, while the earliest upcoming task is due
// eight hours after it.
TEST(Overview, AccountZoneDecidesToday) {
  // In Tokyo it is already 21:00: none of the tasks falls before midnight there.
  json card = overviewFigures(planned(), "me", NOW, "Asia/Tokyo");
  EXPECT_EQ(card["mine"]["today"], 0);
  json utc = overviewFigures(planned(), "me", NOW, "Not/AZone");
  EXPECT_EQ(utc["mine"]["today"], 2) << "an unknown account zone falls back to the event's";
}

TEST(Overview, VendorsGetNoReadinessAndNothingAssignedHasNoNext) {
  json card = overviewFigures(planned(), "ven", NOW);
  EXPECT_FALSE(card.contains("readiness"));
  // Comparing the whole object also proves that there is no "next" key.
  EXPECT_EQ(card["mine"], json::parse(R"({"overdue":0,"today":0,"approvals":0})"));
}

// The day phase runs from 6 hours before the start to 3 hours after the end, both limits included:
// with the end at NOW + 8 h, NOW + 11 h is still "day" and one millisecond later is "wrap". An
// override wins over the clock, which would give "plan" a day earlier.
TEST(Overview, Phase) {
  json s = emptyState({{"start", NOW + 6 * HOUR}, {"end", NOW + 8 * HOUR}});
  EXPECT_EQ(eventPhase(s, NOW), "day");
  EXPECT_EQ(eventPhase(s, NOW - 1), "plan");
  EXPECT_EQ(eventPhase(s, NOW + 11 * HOUR), "day");
  EXPECT_EQ(eventPhase(s, NOW + 11 * HOUR + 1), "wrap");
  s["meta"]["phaseOverride"] = "wrap";
  EXPECT_EQ(eventPhase(s, NOW - DAY), "wrap");
}
