/*
 * Sorts one person's live tasks into overdue, today, waiting and upcoming, then picks the next
 * task and lists what awaits their approval. The buckets are filled from `all`, so that must be
 * built first. Approvals take a second pass over the state, since an approver need not be on the
 * task. The result holds pointers to records, not copies.
 */
#include <algorithm>

#include "model.hpp"
#include "zone.hpp"

namespace qv::rules {

namespace {

bool isMine(const json& task, const std::string& u) {
  if (str(task, "ownerId") == u || listHas(list(task, "memberIds"), u)) return true;
  for (const auto& item : list(task, "checklist"))
    if (str(item, "assignee") == u && !flag(item, "done")) return true;
  for (const auto& part : list(task, "assignments"))
    if (str(part, "userId") == u) return true;
  return false;
}

// Dated before undated; equal keys keep their order (stable sort / first wins).
bool dueBefore(const json* a, const json* b) {
  auto da = num(*a, "due"), db = num(*b, "due");
  if (!da) return false;
  if (!db) return true;
  return *da < *db;
}

}  // namespace

MyDay myDayBuckets(const json& state, const std::string& u, int64_t nowMs, const std::string& tz) {
  MyDay day;
  const double t = static_cast<double>(nowMs);
  const double endOfToday = static_cast<double>(endOfLocalDay(nowMs, tz));
  // A task without an owner reads as owner "", so without the empty-id test a blank user would
  // match it.
  for (const json* task : liveItems(state, "task"))
    if (!u.empty() && status(*task) != "cancelled" && isMine(*task, u)) day.all.push_back(task);

  for (const json* task : day.all) {
    if (!isOpenTask(*task)) continue;
    auto due = num(*task, "due");
    const bool overdue = due && *due < t;
    const bool today = due && *due >= t && *due <= endOfToday;
    const auto s = status(*task);
    // Waiting can overlap the dated buckets: a task due today with unmet dependencies lands in
    // both, and only upcoming shuts it out.
    const bool waiting = s == "pending" || s == "blocked" || !dependenciesMet(state, *task);
    if (overdue) day.overdue.push_back(task);
    if (today) day.today.push_back(task);
    if (waiting) day.waiting.push_back(task);
    if (!overdue && !today && !waiting) day.upcoming.push_back(task);
  }
  std::stable_sort(day.upcoming.begin(), day.upcoming.end(), dueBefore);

  // `today` is unsorted, so this scan finds the earliest due; the strict comparison keeps the
  // first of equals.
  for (const auto& list : {day.today, day.upcoming})
    for (const json* task : list)
      if (!day.next || dueBefore(task, day.next)) day.next = task;

  for (const json* task : liveItems(state, "task")) {
    if (u.empty() || status(*task) != "awaiting_approval") continue;
    // A named approver decides alone; otherwise the activity's owner does, unless they own the
    // task themselves.
    auto approver = str(*task, "approverId");
    if (!approver.empty() ? approver == u : str(*task, "ownerId") != u && [&] {
          const json* act = liveRecord(state, "activity", str(*task, "activityId"));
          return act && str(*act, "ownerId") == u;
        }())
      day.approvals.push_back(task);
  }
  return day;
}

}  // namespace qv::rules
