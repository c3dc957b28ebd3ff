/*
 * Works out what else slips when one schedule item is delayed. delayWalk follows two kinds of tie
 * outward from the item, schedule items that run after it and items of tasks that depend on its
 * task, and both public functions shift exactly the items it returns. cascadeScheduleDelay turns
 * them into a short preview with the people who own them, rippleItems into full changed copies.
 * Neither writes to the state.
 */
#include <deque>
#include <map>
#include <set>

#include "model.hpp"

namespace qv::rules {

namespace {

using Index = std::map<std::string, std::vector<const json*>>;

Index groupBy(const std::vector<const json*>& records, const char* field) {
  Index groups;
  for (const json* rec : records) {
    // Records without a value in the field are left out, so no lookup can join items through an
    // empty key.
    auto key = str(*rec, field);
    if (!key.empty()) groups[key].push_back(rec);
  }
  return groups;
}

// The items a delay of `itemId` moves, in the order the walk takes them.
// Links are indexed once, so each item and task is looked at a bounded
// number of times.
std::vector<const json*> delayWalk(const json& state, const std::string& itemId) {
  const auto items = liveItems(state, "schedule");
  const Index runningAfter = groupBy(items, "after");
  const Index byTask = groupBy(items, "taskId");
  const DependentsIndex dependents(state);

  std::vector<const json*> moved;
  // The delayed item counts as taken from the start, so a loop of links cannot move it twice.
  std::set<std::string> taken{itemId};
  std::deque<std::string> queue{itemId};
  auto enqueue = [&](const Index& index, const std::string& key) {
    auto it = index.find(key);
    if (it == index.end()) return;
    for (const json* item : it->second)
      if (taken.insert(str(*item, "id")).second) queue.push_back(str(*item, "id"));
  };
  while (!queue.empty()) {
    auto id = queue.front();
    queue.pop_front();
    const json* item = liveRecord(state, "schedule", id);
    if (!item) continue;
    moved.push_back(item);
    enqueue(runningAfter, id);
    auto taskId = str(*item, "taskId");
    if (taskId.empty()) continue;
    // Takes dependents at every depth, because a task between two others may have no schedule item
    // to carry the delay on.
    for (const auto& dependent : dependents.walk(taskId)) enqueue(byTask, dependent);
  }
  return moved;
}

}  // namespace

json cascadeScheduleDelay(const json& state, const std::string& itemId, int delayMins) {
  json moved = json::array(), people = json::array();
  const double shift = delayMins * MINUTE_MS;
  for (const json* item : delayWalk(state, itemId)) {
    json entry = {{"id", str(*item, "id")}, {"title", str(*item, "title")}};
    auto start = num(*item, "start");
    // Without a start the client's preview has no `from` and a `to` of NaN (null).
    if (start) entry["from"] = numberJson(*start);
    entry["to"] = start ? numberJson(*start + shift) : json();
    auto owner = str(*item, "ownerId");
    if (item->contains("ownerId")) entry["ownerId"] = (*item)["ownerId"];
    moved.push_back(std::move(entry));
    if (!owner.empty() && !listHas(people, owner)) people.push_back(owner);
  }
  return {{"moved", moved}, {"people", people}};
}

std::vector<json> rippleItems(const json& state, const std::string& itemId, int delayMins, int64_t nowMs) {
  std::vector<json> out;
  const double shift = delayMins * MINUTE_MS;
  for (const json* item : delayWalk(state, itemId)) {
    json next = *item;
    double start = num(next, "start").value_or(0) + shift;
    next["start"] = numberJson(start);
    if (auto end = num(next, "end")) next["end"] = numberJson(*end + shift);
    // Delays add up over repeated ripples: 10 stored and 15 new give 25.
    next["delayMins"] = numberJson(num(next, "delayMins").value_or(0) + delayMins);
    // A late item goes back to planned once its new start is no further in the past than the grace
    // period; other statuses stay.
    if (status(next) == "late" && start >= static_cast<double>(nowMs) - LATE_GRACE_MS) next["status"] = "planned";
    out.push_back(std::move(next));
  }
  return out;
}

}  // namespace qv::rules
