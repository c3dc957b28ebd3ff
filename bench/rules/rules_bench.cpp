// The service's planning rules on synthetic events of 1,000 and 10,000 tasks:
// median time per call and the growth ratio (10x the tasks should cost about
// 10x, not 100x).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "rules.hpp"

using qv::rules::json;

namespace {

// Both are in milliseconds. A fixed now gives the rules the same input on every run, whatever the
// date.
constexpr int64_t NOW = 1'804'680'000'000;
constexpr int64_t HOUR = 3'600'000;

// Tasks in chains of five (each waits on the one before), every tenth a
// subtask, checklists on half; one schedule item per ten tasks, each running
// after the one before it, linked to a task.
json syntheticEvent(int tasks) {
  json s = {
      {"meta", {{"title", "Bench"}, {"start", NOW + 20 * 24 * HOUR}, {"end", NOW + 21 * 24 * HOUR}, {"tz", "UTC"}}}};
  for (const char* kind : {"task", "activity", "member", "schedule", "vendor", "budget", "risk", "decision", "guest",
                           "contact", "file", "message", "comment", "announcement", "feedback"})
    s[kind] = json::object();
  for (int m = 0; m < 20; ++m)
    s["member"]["us" + std::to_string(m)] = {
        {"userId", "us" + std::to_string(m)}, {"name", "P"}, {"role", m ? "member" : "admin"}};
  for (int i = 0; i < tasks; ++i) {
    std::string id = "ta" + std::to_string(i);
    // Due times run from 10 hours before NOW to 39 after, so ten in every fifty tasks are past
    // due. ta0 and every seventh task after it are completed, even where the task they wait on is
    // not.
    json t = {{"id", id},
              {"title", "Task " + id},
              {"ownerId", "us" + std::to_string(i % 20)},
              {"due", NOW + (i % 50 - 10) * HOUR},
              {"estMins", 30 + i % 90},
              {"status", i % 7 ? "in_progress" : "completed"}};
    // ta5 starts a chain and waits on nothing; ta6 to ta9 each wait on the one before.
    if (i % 5) t["deps"] = json::array({"ta" + std::to_string(i - 1)});
    // ta9 becomes a subtask of ta8, which it also waits on.
    if (i % 10 == 9) t["parentId"] = "ta" + std::to_string(i - 1);
    // The second entry has no "done" field, so the rules also meet a checklist item without one.
    if (i % 2)
      t["checklist"] = json::array({{{"id", "c1"}, {"text", "a"}, {"done", true}}, {{"id", "c2"}, {"text", "b"}}});
    s["task"][id] = t;
  }
  for (int i = 0; i < tasks / 10; ++i) {
    std::string id = "sc" + std::to_string(i);
    json item = {{"id", id},
                 {"title", "Item"},
                 {"start", NOW + i * 60'000},
                 {"status", "planned"},
                 {"taskId", "ta" + std::to_string(i * 10)}};
    // Only sc0 has no "after", so the schedule is one long chain (100 items for 1,000 tasks) and
    // the delay main puts on sc0 starts at its head.
    if (i) item["after"] = "sc" + std::to_string(i - 1);
    s["schedule"][id] = item;
  }
  return s;
}

// Sorts the times and takes the middle one, times[4] of 9, so a single slow run does not move the
// figure. `runs` must be at least 1, as an element is read at the end.
double medianMs(const std::function<void()>& work, int runs) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    auto begin = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  // Built once, outside the timing, and passed as const, so all runs of a rule read the same
  // event.
  const json small = syntheticEvent(1'000), large = syntheticEvent(10'000);
  struct Rule {
    const char* name;
    std::function<void(const json&)> run;
  };
  const std::vector<Rule> rules = {
      {"computeReadiness", [](const json& s) { qv::rules::computeReadiness(s, NOW); }},
      {"overviewFigures", [](const json& s) { qv::rules::overviewFigures(s, "us3", NOW); }},
      {"criticalPath", [](const json& s) { qv::rules::criticalPath(s, NOW); }},
      {"cascadeScheduleDelay", [](const json& s) { qv::rules::cascadeScheduleDelay(s, "sc0", 15); }},
      {"timedWork", [](const json& s) { qv::rules::timedWork(s, NOW - 30'000, NOW); }},
  };
  std::printf("%-22s %12s %12s %8s\n", "rule", "1k tasks ms", "10k tasks ms", "growth");
  for (const auto& rule : rules) {
    double a = medianMs([&] { rule.run(small); }, 9);
    double b = medianMs([&] { rule.run(large); }, 5);
    std::printf("%-22s %12.2f %12.2f %7.1fx\n", rule.name, a, b, b / a);
  }
}
