/*
 * Checks the report that computeReadiness builds from an event's state and a fixed clock, NOW.
 * Each test fills its own in-memory state, asks for the report, then looks at the score, the state
 * word and the list of factors, where a factor carries a label, a signed effect and sometimes a
 * detail text or the ids behind it. Factors are found by their exact label, counts included, so
 * rewording one in the rules breaks these tests. The expected figures pin where penalties stop, on
 * which side of a time limit a record falls, and how progress is weighted.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

using namespace qv::rules;
using namespace qv::rules::test;

namespace {

// The defaults describe an owned, undated, unstarted task, which triggers none of the task
// penalties below. update then lets extra replace a default, so a case names only the fields that
// matter to it.
json task(const std::string& id, json extra = json::object()) {
  json t = {{"id", id}, {"title", "Task " + id}, {"status", "not_started"}, {"ownerId", "u1"}};
  t.update(extra);
  return t;
}

// The result points into report, so the report has to outlive it. Null means that no factor
// carries exactly this label.
const json* factorNamed(const json& report, const std::string& label) {
  for (const auto& f : report["factors"])
    if (f["label"] == label) return &f;
  return nullptr;
}

// Ninety days out keeps the event clear of the two-week vendor window, so vendor costs and
// nearness don't disturb the factor being tested.
json farEvent() {
  return emptyState({{"title", "Gala"}, {"start", NOW + 90 * DAY}, {"end", NOW + 91 * DAY}});
}

}  // namespace

TEST(Readiness, NoCountedTasksMeansNoTasksYet) {
  for (json extra : {json{{"status", "cancelled"}}, json{{"parentId", "p"}}}) {
    json s = farEvent();
    add(s, "task", task("a", extra));
    json r = computeReadiness(s, NOW);
    EXPECT_EQ(r["score"], 0);
    EXPECT_EQ(r["state"], "needs_attention");
    ASSERT_EQ(r["factors"].size(), 1u);
    EXPECT_EQ(r["factors"][0]["label"], "No tasks yet");
  }
}

TEST(Readiness, PenaltiesAreCapped) {
  struct Case {
    const char* name;
    int count;
    json extra;
    std::string label;
    int effect;
  };
  // Two overdue tasks cost 6, so 3 each; ten would cost 30 but stop at 25. At that rate five would
  // cost only 15, so the -25 for five critical ones shows that critical work weighs more and meets
  // the same ceiling.
  const std::vector<Case> cases = {
      {"ten overdue", 10, {{"due", NOW - HOUR}}, "10 overdue", -25},
      {"five critical overdue", 5, {{"due", NOW - HOUR}, {"critical", true}}, "5 overdue", -25},
      {"two overdue", 2, {{"due", NOW - HOUR}}, "2 overdue", -6},
      {"five blocked", 5, {{"status", "blocked"}}, "5 blocked", -15},
      {"six due soon", 6, {{"due", NOW + HOUR}}, "6 due within 48 hours, under half done", -10},
      {"four awaiting", 4, {{"status", "awaiting_approval"}}, "4 awaiting approval", -6},
      {"ten unowned", 10, {{"ownerId", nullptr}}, "10 without an owner", -8},
  };
  for (const auto& c : cases) {
    json s = farEvent();
    for (int i = 0; i < c.count; ++i) {
      json t = task("t" + std::to_string(i), c.extra);
      // update can replace a default but not remove it, so a null owner in a case stands for a
      // task without the field.
      if (t["ownerId"].is_null()) t.erase("ownerId");
      add(s, "task", t);
    }
    json r = computeReadiness(s, NOW);
    const json* f = factorNamed(r, c.label);
    ASSERT_TRUE(f) << c.name << ": " << r.dump();
    EXPECT_EQ((*f)["effect"], c.effect) << c.name;
    // The cap limits the cost, not the list: ten overdue tasks cost 25 points and still report ten
    // ids.
    EXPECT_EQ((*f)["ids"].size(), static_cast<size_t>(c.count)) << c.name;
  }
}

// The window includes its start and excludes its end: a task due exactly at NOW is due soon rather
// than overdue, and one due exactly 48 hours later is not yet counted.
TEST(Readiness, DueSoonWindowEdges) {
  json s = farEvent();
  add(s, "task", task("now", {{"due", NOW}}));
  add(s, "task", task("edge", {{"due", NOW + 48 * HOUR}}));
  json r = computeReadiness(s, NOW);
  EXPECT_FALSE(factorNamed(r, "1 overdue"));
  const json* soon = factorNamed(r, "1 due within 48 hours, under half done");
  ASSERT_TRUE(soon);
  EXPECT_EQ((*soon)["ids"], json::array({"now"}));
}

TEST(Readiness, VendorsCountOnlyInTheLastTwoWeeks) {
  auto run = [](int64_t start) {
    json s = emptyState({{"start", start}, {"end", start + HOUR}});
    add(s, "task", task("a"));
    add(s, "vendor", {{"id", "v1"}, {"name", "Bloom"}, {"status", "booked"}});
    add(s, "vendor", {{"id", "v2"}, {"name", "Keys"}, {"status", "considering"}});
    add(s, "vendor", {{"id", "v3"}, {"name", "Done"}, {"status", "confirmed"}});
    return computeReadiness(s, NOW);
  };
  EXPECT_FALSE(factorNamed(run(NOW + 14 * DAY), "2 vendors not confirmed"));
  // One millisecond under 14 days is inside the window, while exactly 14 days is outside. The
  // report gets a name here because f points into it and is read afterwards.
  const json near = run(NOW + 14 * DAY - 1);
  const json* f = factorNamed(near, "2 vendors not confirmed");
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)["detail"], "Bloom, Keys");
  EXPECT_EQ((*f)["effect"], -4);
  EXPECT_FALSE(f->contains("ids"));
  EXPECT_TRUE(factorNamed(run(NOW - DAY), "2 vendors not confirmed")) << "keeps costing once begun";
}

TEST(Readiness, RisksHaveNoCapAndScoreStopsAtZero) {
  for (int n : {4, 40}) {
    json s = farEvent();
    // The completed task brings progress to 100, so the score shows the risk cost alone: 100 - 4 *
    // 3 = 88, while 40 risks cost 120 and the score stops at 0 although the factor still says
    // -120.
    add(s, "task", task("a", {{"status", "completed"}}));
    for (int i = 0; i < n; ++i)
      add(s, "risk",
          {{"id", "r" + std::to_string(i)},
           {"title", "R"},
           {"status", "monitoring"},
           {"impact", "high"},
           {"probability", "medium"}});
    // Its mitigation keeps this risk out of the count, even though its probability is higher than
    // that of the others.
    add(s, "risk",
        {{"id", "planned"},
         {"title", "P"},
         {"status", "monitoring"},
         {"impact", "high"},
         {"probability", "high"},
         {"mitigation", "Plan B"}});
    json r = computeReadiness(s, NOW);
    const json* f = factorNamed(r, std::to_string(n) + " high risk without a plan B");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)["effect"], -3 * n);
    EXPECT_EQ(r["score"], n == 4 ? 88 : 0);
  }
}

TEST(Readiness, LateCriticalPathCostsOnePointPerStartedHour) {
  struct Case {
    int64_t dueB;
    int effect;
  };
  // The chain ends at NOW + 2 hours. Against the first due time it is 90 minutes late, which
  // counts as 2 started hours; against the second it is 30 hours late, and the cost stops at 12.
  for (auto c : {Case{NOW + 30 * MIN, -2}, Case{NOW - 28 * HOUR, -12}}) {
    json s = farEvent();
    add(s, "task", task("a", {{"estMins", 60}}));
    add(s, "task", task("b", {{"estMins", 60}, {"deps", {"a"}}, {"due", c.dueB}}));
    json r = computeReadiness(s, NOW);
    const json* f = factorNamed(r, "Critical path runs late");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)["effect"], c.effect);
    EXPECT_EQ((*f)["ids"], json::array({"a", "b"}));
    EXPECT_EQ(r["state"], "at_risk");
  }
}

TEST(Readiness, StateNearTheEvent) {
  struct Case {
    int progress;
    const char* state;
  };
  // One day before the start, 80 is the lowest score that is on track. Progress passes straight
  // into the score because this single task has no penalty to subtract.
  for (auto c : {Case{79, "at_risk"}, Case{80, "on_track"}}) {
    json s = emptyState({{"start", NOW + DAY}, {"end", NOW + DAY + HOUR}});
    add(s, "task", task("a", {{"progress", c.progress}}));
    json r = computeReadiness(s, NOW);
    EXPECT_EQ(r["score"], c.progress);
    EXPECT_EQ(r["state"], c.state);
    EXPECT_FALSE(factorNamed(r, "Against plan")) << "no dated work";
    EXPECT_EQ(r["factors"].back()["label"], "Nothing overdue or blocked");
  }
}

TEST(Readiness, AgainstPlanAndOneOverdueTask) {
  json s = farEvent();
  add(s, "task", task("a", {{"due", NOW - HOUR}}));
  add(s, "task", task("b", {{"due", NOW + 10 * DAY}, {"status", "completed"}}));
  json r = computeReadiness(s, NOW);
  // W = 50 (one of two equal tasks done), E = 50: keeping pace.
  const json* plan = factorNamed(r, "Against plan");
  ASSERT_TRUE(plan);
  EXPECT_EQ((*plan)["detail"], "About 50% of tasks were due by now; you are keeping pace.");
  // Keeping pace with the plan is not enough for a better state here, with half the work done and
  // one task overdue.
  EXPECT_EQ(r["state"], "needs_attention");
  EXPECT_EQ(r["expected"], 50);
  EXPECT_FALSE(factorNamed(r, "Nothing overdue or blocked"));
}

// s1 and s2 name each other as parent, so a roll-up that followed parents without a guard would
// not end. Neither counts as a top-level task, which is why only p and q appear in the weighted
// figure.
TEST(Readiness, ProgressBlendsSubtasksChecklistsAndWeights) {
  json s = farEvent();
  add(s, "task",
      task("p", {{"priority", "urgent"},
                 {"critical", true},
                 {"checklist", {{{"id", "c1"}, {"done", true}}, {{"id", "c2"}, {"done", true}}}}}));
  add(s, "task", task("q", {{"priority", "low"}}));
  // Subtasks that point at each other still give a finite figure.
  add(s, "task", task("s1", {{"parentId", "s2"}, {"status", "in_progress"}}));
  add(s, "task", task("s2", {{"parentId", "s1"}, {"status", "in_progress"}}));
  json r = computeReadiness(s, NOW);
  // p: 99 (open, all ticked) weight 6; q: 0 weight 0.6 -> 594 / 6.6 = 90.
  EXPECT_EQ(r["factors"][0]["detail"], "90% of weighted work is done (critical and urgent tasks count more).");
}
