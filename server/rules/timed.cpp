/*
 * Works out what a periodic sweep has to do: notices for open tasks near or past their due time,
 * and the ids of planned items that are late. timedWork hands each open task with a due time to
 * reminders and then escalations, which append to the same TimedWork. Nothing is remembered
 * between calls, so consecutive windows must meet end to start: a gap loses notices and an overlap
 * repeats them.
 */
#include "notify.hpp"

namespace qv::rules {

namespace {

// Open at the start and closed at the end, so a moment on the border of two sweeps belongs to the
// earlier one.
bool inWindow(double at, int64_t sinceMs, int64_t nowMs) {
  return at > static_cast<double>(sinceMs) && at <= static_cast<double>(nowMs);
}

std::vector<double> minutesList(const json& values) {
  std::vector<double> out;
  for (const auto& v : values)
    if (v.is_number()) out.push_back(v.get<double>());
  return out;
}

void reminders(TimedWork& work, const json& state, const json& task, const json& policy, double due, int64_t sinceMs,
               int64_t nowMs) {
  // An array on the task wins even when empty, which turns its reminders off.
  auto mins =
      minutesList(field(task, "reminders").is_array() ? list(task, "reminders") : list(policy, "defaultReminders"));
  std::vector<std::string> users{str(task, "ownerId")};
  for (const auto& m : list(task, "memberIds"))
    if (m.is_string()) users.push_back(m.get<std::string>());
  for (double before : mins) {
    if (!inWindow(due - before * MINUTE_MS, sinceMs, nowMs)) continue;
    addNotices(work.notices, state, users, "",
               noticeRecord("task", str(task, "title"), "Due in " + formatDuration(before * MINUTE_MS) + ".",
                            taskContext(state, task), "task/" + str(task, "id"), "high", nowMs));
  }
}

// First step to the activity owner, second to the coordinators.
void escalations(TimedWork& work, const json& state, const json& task, const json& policy, double due, int64_t sinceMs,
                 int64_t nowMs) {
  // Values that are not numbers are dropped first, so the position counts the numbers left: with
  // "x" and 30, 30 is the first step.
  auto steps = minutesList(list(policy, "escalateAfterMins"));
  for (size_t i = 0; i < steps.size() && i < 2; ++i) {
    if (!inWindow(due + steps[i] * MINUTE_MS, sinceMs, nowMs)) continue;
    std::vector<std::string> users;
    if (i == 0) {
      // Without a live activity nobody is listed, and the step is not passed on to the leads.
      const json* act = liveRecord(state, "activity", str(task, "activityId"));
      if (act) users.push_back(str(*act, "ownerId"));
    } else {
      users = leadIds(state);
    }
    std::erase_if(users, [&](const std::string& u) { return !wants(state, u, "tasks", "overdue"); });
    addNotices(work.notices, state, users, "",
               noticeRecord("task", str(task, "title"), "Overdue by " + formatDuration(steps[i] * MINUTE_MS) + ".",
                            taskContext(state, task), "task/" + str(task, "id"), "high", nowMs));
  }
}

}  // namespace

TimedWork timedWork(const json& state, int64_t sinceMs, int64_t nowMs) {
  TimedWork work;
  const json policy = effectivePolicy(state);
  for (const json* task : liveItems(state, "task")) {
    auto due = num(*task, "due");
    if (!due || !isOpenTask(*task)) continue;
    reminders(work, state, *task, policy, *due, sinceMs, nowMs);
    escalations(work, state, *task, policy, *due, sinceMs, nowMs);
  }
  // The window's start plays no part here: a late item is listed again by each sweep while it
  // stays planned with the same start.
  for (const json* item : liveItems(state, "schedule")) {
    auto start = num(*item, "start");
    if (status(*item) == "planned" && start && *start < static_cast<double>(nowMs) - LATE_GRACE_MS)
      work.lateIds.push_back(str(*item, "id"));
  }
  return work;
}

}  // namespace qv::rules
