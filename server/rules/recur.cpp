/*
 * Builds the next round of a repeating task from a copy of the finished one, clearing its work
 * through clearTaskProgress and moving its dates by one common shift.
 */
#include "model.hpp"
#include "plan.hpp"

namespace qv::rules {

json nextOccurrence(const json& task, int64_t nowMs, const IdMaker& makeId) {
  const json& recur = field(task, "recur");
  const double days = num(recur, "everyDays").value_or(0);
  if (days <= 0) return nullptr;
  const double shift = days * DAY_MS;

  json next = task;
  for (const char* f : {"by", "ts", "ver", "upd", "del", "pending"}) next.erase(f);
  clearTaskProgress(next);
  next["id"] = makeId("ta");
  // Counted from the old due date and not from now, so finishing early or late does not move the
  // rhythm.
  next["due"] = numberJson(num(task, "due").value_or(static_cast<double>(nowMs)) + shift);
  if (auto start = num(task, "start")) next["start"] = numberJson(*start + shift);
  for (const char* nested : {"checklist", "assignments"}) {
    if (!next.contains(nested) || !next[nested].is_array()) continue;
    for (auto& item : next[nested]) {
      if (!item.is_object()) continue;
      item["id"] = makeId(std::string(nested) == "checklist" ? "c" : "as");
      if (auto due = num(item, "due")) item["due"] = numberJson(*due + shift);
    }
  }
  return next;
}

}  // namespace qv::rules
